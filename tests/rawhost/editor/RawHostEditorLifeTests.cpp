// The plug-in's editor under the raw host, the way Linux hosts open, share, and close it: a view
// attached to a real X window (framed by a window manager), the host's run loop served by the
// test's own thread, each case in a process of its own with a watchdog.

// GoogleTest first: Xlib's macros would break its headers.
#include <gtest/gtest.h>

#include "EditorHost.h"

#include <malloc.h>
#include <optional>

namespace
{
using echovane::rawhost::ChildReport;
using echovane::rawhost::HostApplication;
using echovane::rawhost::HostDisplay;
using echovane::rawhost::HostRunLoop;
using echovane::rawhost::HostWindow;
using echovane::rawhost::PluginInstance;
using echovane::rawhost::PluginView;
using echovane::rawhost::Vst3Module;

constexpr int editorWidth = 1000;
constexpr int editorHeight = 480;

/** Opens `view` in `window` and waits for its picture; false (reported) when it never comes. */
bool openAndWait (PluginView& view, HostWindow& window, const std::vector<HostRunLoop*>& loops, ChildReport& report, const std::string& which)
{
    report.step ("opening " + which);
    view.open (window);

    if (echovane::rawhost::waitForEditorPicture (loops, window))
        return true;

    report.problem (which + " never drew its picture");
    return false;
}

// Hosts such as Ardour hand every plug-in view the same run loop. Two instances, both editors
// open; the first plug-in is deleted: the second editor must go on receiving its X events,
// repaints and timers, and once it closes too nothing of the plug-in is left on the loop.
TEST (RawHostEditor, ClosingOneOfTwoEditorsOnASharedRunLoopLeavesTheOtherAnswering)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const HostDisplay display;
        HostApplication application ("Raw host sharing one run loop");
        HostRunLoop loop ("the shared run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            std::optional<PluginInstance> first (std::in_place, module, &application);
            PluginInstance second (module, &application);
            HostWindow firstWindow (display, &loop, 0, 0, editorWidth, editorHeight);
            HostWindow secondWindow (display, &loop, 0, editorHeight + 100, editorWidth, editorHeight);
            std::optional<PluginView> firstView (std::in_place, first->controller());
            PluginView secondView (second.controller());

            if (! openAndWait (*firstView, firstWindow, { &loop }, report, "the first editor")
                || ! openAndWait (secondView, secondWindow, { &loop }, report, "the second editor"))
                return;

            report.step ("the first plug-in is deleted");
            firstView->close();
            firstView.reset();
            firstWindow.destroy();
            first.reset();

            if (loop.descriptorCount() == 0)
                report.problem ("the plug-in left no file descriptor registered on the shared run loop while its second editor is open");

            echovane::rawhost::expectEditorAnswers ({ &loop }, secondWindow, second, report, "the second editor");

            report.step ("the second editor closes");
            secondView.close();

            if (loop.descriptorCount() != 0 || loop.timerCount() != 0)
                report.problem ("with both editors closed the plug-in still has " + std::to_string (loop.descriptorCount()) + " descriptors and "
                                + std::to_string (loop.timerCount()) + " timers on the run loop");
        }

        echovane::rawhost::reportHostFaults ({ &loop }, report); });

    echovane::rawhost::expectCleanOutcome (outcome, "two editors on one run loop");
}

// Carla closes a view by taking its frame away first (setFrame (nullptr), then removed()), and then
// frees the frame with the run loop it handed out, while another instance's editor is open. The
// plug-in must never call into that freed loop, and the other editor must go on answering.
TEST (RawHostEditor, AViewClosedFrameFirstNeverCallsItsFreedRunLoop)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const HostDisplay display;
        HostApplication application ("Raw host closing frame first");
        HostRunLoop firstLoop ("the first view's run loop");
        HostRunLoop secondLoop ("the second view's run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            PluginInstance first (module, &application);
            PluginInstance second (module, &application);
            std::optional<HostWindow> firstWindow (std::in_place, display, &firstLoop, 0, 0, editorWidth, editorHeight);
            HostWindow secondWindow (display, &secondLoop, 0, editorHeight + 100, editorWidth, editorHeight);
            PluginView firstView (first.controller());
            PluginView secondView (second.controller());
            const std::vector<HostRunLoop*> loops { &firstLoop, &secondLoop };

            if (! openAndWait (firstView, *firstWindow, loops, report, "the first editor")
                || ! openAndWait (secondView, secondWindow, loops, report, "the second editor"))
                return;

            report.step ("the first view is closed frame first, and its frame and run loop freed");
            firstView->setFrame (nullptr);
            firstView->removed();
            firstWindow.reset();
            firstLoop.retire();
            firstView.release();

            echovane::rawhost::expectEditorAnswers (loops, secondWindow, second, report, "the second editor");

            report.step ("the second view is closed frame first, and its frame and run loop freed");
            secondView->setFrame (nullptr);
            secondView->removed();
            secondLoop.retire();
            secondView.release();
        }

        echovane::rawhost::reportHostFaults ({ &firstLoop, &secondLoop }, report); });

    echovane::rawhost::expectCleanOutcome (outcome, "views closed frame first");
}

// A careless host terminates and releases the plug-in (component and controller) while its
// editor is still attached, and goes on serving the editor's window before it closes the view.
// Memory the allocator frees is filled with garbage here, so that an editor reading what was
// freed under it fails at once instead of by chance.
TEST (RawHostEditor, APluginReleasedUnderItsOpenEditorLeavesTheEditorWorking)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        ::mallopt (M_PERTURB, 0xa5);
        const HostDisplay display;
        HostApplication application ("Raw host releasing the plug-in first");
        HostRunLoop loop ("the run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            std::optional<PluginInstance> plugin (std::in_place, module, &application);
            HostWindow window (display, &loop, 0, 0, editorWidth, editorHeight);
            PluginView view (plugin->controller());

            if (! openAndWait (view, window, { &loop }, report, "the editor"))
                return;

            report.step ("the plug-in is terminated and released under its open editor");
            plugin.reset();

            // The editor's own timers and paints run on; each must find what it reads.
            report.step ("a window passes over the orphaned editor");
            window.passAWindowOver (0x00ff00);

            if (! HostRunLoop::runUntil ({ &loop }, [&window]
                                         { return window.capture().count (0x00ff00) == 0; },
                                         echovane::rawhost::answerBoundMs))
                report.problem ("the orphaned editor did not draw its picture again");

            report.step ("the host resizes the orphaned editor");
            Steinberg::ViewRect smaller{ 0, 0, 800, 384 };

            if (view->onSize (&smaller) != Steinberg::kResultTrue)
                report.problem ("onSize was refused");

            const auto before = window.capture();

            if (! HostRunLoop::runUntil ({ &loop }, [&window, &before]
                                         { return window.capture() != before; },
                                         echovane::rawhost::answerBoundMs))
                report.problem ("the orphaned editor did not follow its new size");

            report.step ("the view is closed");
            view.close();
        }

        echovane::rawhost::reportHostFaults ({ &loop }, report); });

    echovane::rawhost::expectCleanOutcome (outcome, "plug-in released under its editor");
}

// A careless host destroys its window before it tells the view (removed()); the plug-in's own X
// window goes with it. Whatever the plug-in still asks of the X server about its window must not
// draw an X error: GTK hosts, and any host keeping Xlib's default handler, exit on the first.
TEST (RawHostEditor, TheHostsWindowDestroyedBeforeRemovedDrawsNoXError)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const HostDisplay display;
        HostApplication application ("Raw host destroying its window first");
        HostRunLoop loop ("the run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            PluginInstance plugin (module, &application);
            HostWindow window (display, &loop, 0, 0, editorWidth, editorHeight);
            PluginView view (plugin.controller());

            if (! openAndWait (view, window, { &loop }, report, "the editor"))
                return;

            report.step ("the host's window is destroyed, then the view removed");
            window.destroy();
            view.close();
        }

        // Unloading the module closes the plug-in's X connection, which reads every error still
        // on its way.
        echovane::rawhost::reportHostFaults ({ &loop }, report); });

    echovane::rawhost::expectCleanOutcome (outcome, "host window destroyed first");
}
} // namespace
