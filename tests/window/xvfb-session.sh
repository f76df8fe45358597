#!/usr/bin/env bash
# Runs a command on a private virtual X display: xvfb-session.sh COMMAND [ARGS...]
#
# The X server picks its own display number (-displayfd): it takes the first number whose lock
# it can create exclusively and reports it, so servers started at the same moment, by this test
# run or by any other on the machine, never share a display. (xvfb-run -a looks for a free number
# first and starts the server after, and two runs can pick the same one.)
#
# A bare X server has no window manager, and so none of the atoms a window manager would have
# created; JUCE's X11 code takes WM_PROTOCOLS and WM_STATE for granted and fails without them.
# They are created here once, and -noreset keeps them when those first clients disconnect.
set -euo pipefail

for tool in Xvfb xprop; do
    if ! command -v "$tool" > /dev/null; then
        echo "xvfb-session: '$tool' is missing; scripts/setup.sh installs it (packages xvfb, x11-utils)" >&2
        exit 1
    fi
done

session=$(mktemp -d "${TMPDIR:-/tmp}/echovane-xvfb-XXXXXX")
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null || true
        wait "$server" 2> /dev/null || true
    fi
    rm -rf "$session"
}
trap cleanup EXIT
trap "exit 143" TERM INT HUP

# The server writes its display number to the pipe once it accepts clients; if it fails to start
# it ends, the pipe closes and the read returns with nothing.
mkfifo "$session/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3> "$session/display" 2> "$session/server.log" &
server=$!
number=""
read -r -t 120 number < "$session/display" || true
if [ -z "$number" ]; then
    echo "xvfb-session: the X server did not start:" >&2
    cat "$session/server.log" >&2
    exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
    _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" "echovane"
done

# JUCE opens the X client libraries itself and closes them again at shut-down, so when a
# sanitizer build looks for leaks at exit, whatever those libraries still cached looks
# unreachable. Kept loaded from the start, they stay visible to LeakSanitizer, which then
# sees through them to anything that really leaked.
libraries=""
for library in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2; do
    # awk reads to the end: leaving early would kill ldconfig with SIGPIPE, fatal under pipefail.
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && ! found { print $NF; found = 1 }')
    if [ -n "$path" ]; then
        libraries="${libraries:+$libraries:}$path"
    fi
done

# The command runs as a child, not in place of this shell, so the server is taken down after it.
status=0
LD_PRELOAD="$libraries${LD_PRELOAD:+:$LD_PRELOAD}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$@" || status=$?
exit "$status"
