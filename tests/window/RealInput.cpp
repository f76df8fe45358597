/*
 * Drives the X display through the xdotool, xwininfo and import command-line tools. Each tool runs
 * as a child process through run while the message loop keeps pumping. The pointer and key helpers
 * build xdotool argument lists and report only whether the tool succeeded. The query helpers parse
 * the tools' text output for window ids, sizes and map state. capture writes a screenshot into a
 * private folder and loads it back as an image.
 */
#include "RealInput.h"

#include "support/MessagePump.h"
#include "support/PrivateFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace echovane::testing::realInput
{
namespace
{
/** Runs a tool to its end with the message loop running; its output, or nothing when it could
    not run, failed or took longer than a minute. */
std::optional<juce::String> run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    // Only stdout is piped; whatever a tool writes to stderr is not read here.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        // A missing tool fails the test here, so it is named even when the caller only checks the
        // returned value.
        ADD_FAILURE() << command[0] << " is needed; scripts/setup.sh installs it";
        return std::nullopt;
    }

    // Every tool here says little, well within a pipe's buffer: it is read once it has ended.
    if (! pumpUntil ([&process]
                     { return ! process.isRunning(); },
                     60000))
    {
        // A tool still running after a minute is killed, so it does not outlive the test.
        process.kill();
        return std::nullopt;
    }

    const auto output = process.readAllProcessOutput();

    // A non-zero exit discards the output, so callers cannot tell a failing tool from one that
    // never ran.
    if (process.getExitCode() != 0)
        return std::nullopt;

    return output;
}

// Axis 0 picks x; any other value picks y.
juce::String text (juce::Point<int> point, int axis)
{
    return juce::String (axis == 0 ? point.x : point.y);
}
} // namespace

bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command{ "xdotool" };
    command.addArray (arguments);
    return run (command).has_value();
}

bool click (const juce::String& window, juce::Point<int> point)
{
    return xdotool ({ "mousemove", "--window", window, text (point, 0), text (point, 1), "click", "1" });
}

bool dragUp (const juce::String& window, juce::Point<int> from, int pixelsUp)
{
    juce::StringArray arguments{ "mousemove", "--window", window, text (from, 0), text (from, 1), "mousedown", "1" };

    // One mousemove per pixel with x fixed: for from.y 200 and pixelsUp 40 the pointer visits y
    // 199 down to 160 before the release, all in one xdotool run.
    for (int step = 1; step <= pixelsUp; ++step)
        arguments.addArray ({ "mousemove", "--window", window, text (from, 0), juce::String (from.y - step) });

    arguments.addArray ({ "mouseup", "1" });
    return xdotool (arguments);
}

bool type (const juce::String& textToType)
{
    // Keys are sent 50 ms apart.
    return xdotool ({ "type", "--delay", "50", textToType });
}

bool key (const juce::String& keyName)
{
    return xdotool ({ "key", keyName });
}

void pause (int milliseconds)
{
    // The deadline is fixed when the lambda is made, and the strict comparison means the full time
    // has passed before this returns.
    pumpUntil ([until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds)]
               { return juce::Time::getMillisecondCounter() > until; });
}

juce::String findWindow (const juce::String& title)
{
    // timeout bounds the --sync wait for a match. The title is used as a pattern anchored at both
    // ends, so only an exact title matches. With several matches the first listed id is taken.
    const auto found = run ({ "timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$" });
    return found.has_value() ? juce::StringArray::fromLines (found->trim())[0] : juce::String();
}

juce::Point<int> windowSize (const juce::String& window)
{
    const auto shell = run ({ "xdotool", "getwindowgeometry", "--shell", window });

    if (! shell.has_value())
        return {};

    // A missing WIDTH or HEIGHT line leaves that coordinate 0, as a failed query does for both.
    juce::Point<int> size;

    for (const auto& line : juce::StringArray::fromLines (*shell))
    {
        if (line.startsWith ("WIDTH="))
            size.x = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        else if (line.startsWith ("HEIGHT="))
            size.y = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    }

    return size;
}

juce::Array<juce::Point<int>> embeddedWindowSizes (const juce::String& window)
{
    // xwininfo's tree lists each child as: 0x... "name": ("class" "class")  WxH+X+Y  +X+Y
    const auto tree = run ({ "xwininfo", "-tree", "-id", window });
    juce::Array<juce::Point<int>> sizes;

    if (! tree.has_value())
        return sizes;

    for (const auto& line : juce::StringArray::fromLines (*tree))
    {
        // Only child-window lines start with an id; header lines are skipped.
        if (! line.trimStart().startsWith ("0x"))
            continue;

        for (const auto& word : juce::StringArray::fromTokens (line, " ", "\""))
        {
            // The geometry word is the first one holding both 'x' and '+' that is not the id:
            // 1000x480+0+0 gives 1000 by 480. The break keeps the later +X+Y word from being read.
            if (! word.containsChar ('x') || ! word.containsChar ('+') || word.startsWith ("0x"))
                continue;

            const auto size = word.upToFirstOccurrenceOf ("+", false, false);
            const juce::Point<int> parsed (size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                           size.fromFirstOccurrenceOf ("x", false, false).getIntValue());

            // 1x1 windows are left out, so the helper window does not count among the sizes.
            if (parsed != juce::Point<int> (1, 1))
                sizes.add (parsed);

            break;
        }
    }

    return sizes;
}

bool isViewableThroughout (const juce::String& window)
{
    const auto tree = run ({ "xwininfo", "-tree", "-id", window });

    if (! tree.has_value())
        return false;

    // The top window itself is checked as well as its children.
    juce::StringArray windows{ window };

    // Children reported at 1x1 are not checked; the id is the first word of each trimmed child
    // line.
    for (const auto& line : juce::StringArray::fromLines (*tree))
        if (line.trimStart().startsWith ("0x") && ! line.contains (" 1x1+"))
            windows.add (line.trimStart().upToFirstOccurrenceOf (" ", false, false));

    for (const auto& each : windows)
    {
        const auto info = run ({ "xwininfo", "-id", each });

        // One window that cannot be queried or is not viewable makes the whole answer false; each
        // window costs a separate xwininfo run.
        if (! info.has_value() || ! info->contains ("Map State: IsViewable"))
            return false;
    }

    return true;
}

juce::Image capture (const juce::String& window)
{
    const PrivateFolder folder ("echovane-capture");
    const auto file = folder.getFile().getChildFile ("window.png");

    // A failed import returns a null image, which callers see as invalid.
    if (! run ({ "import", "-silent", "-window", window, file.getFullPathName() }).has_value())
        return {};

    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace echovane::testing::realInput
