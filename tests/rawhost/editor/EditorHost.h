#pragma once

#include "HostRunLoop.h"
#include "HostWindow.h"
#include "IsolatedRun.h"
#include "RawVst3Host.h"

#include <string>
#include <vector>

namespace echovane::rawhost
{
/** The plug-in's editor view as a host holds it: made by the controller, handed a frame, attached
    to a window, removed, and let go, each step by its own call, so that a test can play any order
    a host plays. */
class PluginView
{
public:
    /** createView ("editor"); throws HostError when the controller gives none or it cannot be
        embedded in an X window. */
    explicit PluginView (Steinberg::Vst::IEditController& controller);
    /** Lets go of the view if the test has not. */
    ~PluginView();

    PluginView (const PluginView&) = delete;
    PluginView& operator= (const PluginView&) = delete;

    Steinberg::IPlugView& operator*() const { return *view; }
    Steinberg::IPlugView* operator->() const { return view; }

    /** setFrame, then attached to the window, as every host opens a view; throws HostError when
        the view refuses. */
    void open (HostWindow& window);

    /** removed, setFrame (nullptr), release: the order the SDK asks for; nothing once the view
        has been let go. */
    void close();

    /** The last reference goes; nothing else is called (the host may have freed the frame). */
    void release();

    /** The view's answer to getSize. */
    Steinberg::ViewRect size() const;

    /** The view's IPlugViewContentScaleSupport; throws HostError when it has none. */
    Steinberg::IPlugViewContentScaleSupport& scaleSupport() const;

private:
    Steinberg::IPlugView* view = nullptr;
};

/** Serves `loops` until the editor's picture stands in `window` (it has drawn into it); false
    when it has not within the bound. */
bool waitForEditorPicture (const std::vector<HostRunLoop*>& loops, const HostWindow& window);

/** Whether the editor in `window` still draws, reported under `which` when not: where a window
    passed over it, it draws its picture back, so X events reach it and it paints. */
void expectEditorRedraws (const std::vector<HostRunLoop*>& loops, const HostWindow& window, ChildReport& report, const std::string& which);

/** Whether the editor in `window` still answers its host, each failure reported under `which`:
    it draws (expectEditorRedraws), and the host's automation of "Feedback" (from the test's
    thread, the host's GUI thread) shows in its picture: the control follows, and the repaint runs
    on the plug-in's timers. The editor must show its FEED knob in the window. */
void expectEditorAnswers (const std::vector<HostRunLoop*>& loops, const HostWindow& window, PluginInstance& plugin, ChildReport& report, const std::string& which);

/** Reports every call into a retired loop, and every X error on the plug-in's connection or the
    test's own. */
void reportHostFaults (const std::vector<const HostRunLoop*>& loops, ChildReport& report);

/** The bound on anything the editor must do at once (draw, follow a change) on a loaded machine
    or in a sanitizer build. */
constexpr int answerBoundMs = 20000;
} // namespace echovane::rawhost
