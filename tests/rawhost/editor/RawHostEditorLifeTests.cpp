// The plug-in's editor under the raw host, the way Linux hosts open, share, and close it: a view
// attached to a real X window (framed by a window manager), the host's run loop served by the
// test's own thread, each case in a process of its own with a watchdog.

// GoogleTest first: Xlib's macros would break its headers.
#include <gtest/gtest.h>

#include "EditorHost.h"

#include <malloc.h>
#include <optional>
#include <ostream>
#include <string>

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
            echovane::rawhost::expectEditorRedraws ({ &loop }, window, report, "the orphaned editor");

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

namespace
{
/** One instance with its host window on the host's run loop, for the orders below. */
struct OneEditorHost
{
    const HostDisplay& display;
    const Vst3Module& module;
    PluginInstance& plugin;
    HostWindow& window;
    HostRunLoop& loop;
    ChildReport& report;
};

/** An order of view calls some host plays, which the plug-in has always survived, and must. */
struct ViewCallOrder
{
    const char* name;
    void (*play) (OneEditorHost&);
    /** JUCE's own assertions reject this host (a Debug build compiles them in): it survives it,
        which only a build without them can show. */
    bool juceAssertsOnTheHost = false;
};

void removedBeforeAttached (OneEditorHost& host)
{
    PluginView view (host.plugin.controller());
    host.window.setView (&*view);
    view->setFrame (&host.window);
    view->removed();

    if (openAndWait (view, host.window, { &host.loop }, host.report, "the editor"))
        echovane::rawhost::expectEditorAnswers ({ &host.loop }, host.window, host.plugin, host.report, "the editor");

    view.close();
}

void removedTwice (OneEditorHost& host)
{
    PluginView view (host.plugin.controller());

    if (openAndWait (view, host.window, { &host.loop }, host.report, "the editor"))
        view->removed();

    view.close();
}

void attachedTwice (OneEditorHost& host)
{
    // Beside another instance's editor on a loop of its own, which stays open: a view that joined
    // its loop twice and left it once would have the plug-in serve that loop after the host freed it.
    HostRunLoop otherLoop ("the other editor's run loop");
    PluginInstance other (host.module);
    HostWindow otherWindow (host.display, &otherLoop, 0, editorHeight + 100, editorWidth, editorHeight);
    PluginView otherView (other.controller());
    const std::vector<HostRunLoop*> loops{ &host.loop, &otherLoop };

    if (! openAndWait (otherView, otherWindow, loops, host.report, "the other editor"))
        return;

    {
        PluginView view (host.plugin.controller());

        if (openAndWait (view, host.window, loops, host.report, "the editor"))
        {
            if (view->attached (host.window.parentForView(), Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
                host.report.problem ("the second attached was refused");

            echovane::rawhost::expectEditorAnswers (loops, host.window, host.plugin, host.report, "the editor attached twice");
        }

        view.close();
    }

    host.report.step ("the host frees the closed editor's run loop");
    host.loop.retire();
    echovane::rawhost::expectEditorAnswers ({ &otherLoop }, otherWindow, other, host.report, "the other editor");
    otherView.close();
}

void secondViewWhileOneIsOpen (OneEditorHost& host)
{
    PluginView view (host.plugin.controller());

    if (openAndWait (view, host.window, { &host.loop }, host.report, "the editor"))
    {
        host.report.step ("a second createView");

        if (auto* second = host.plugin.controller().createView (Steinberg::Vst::ViewType::kEditor))
        {
            host.report.problem ("a second view was made while the first is open");
            second->release();
        }

        echovane::rawhost::expectEditorAnswers ({ &host.loop }, host.window, host.plugin, host.report, "the first editor");
    }

    view.close();
}

void frameWithoutRunLoop (OneEditorHost& host)
{
    // The plug-in serves itself then, on a thread of its own.
    HostWindow bareWindow (host.display, nullptr, 0, editorHeight + 100, editorWidth, editorHeight);
    PluginView view (host.plugin.controller());
    openAndWait (view, bareWindow, {}, host.report, "the editor without a run loop");
    view.close();
}

void manyOpeningsBesideAnotherEditor (OneEditorHost& host)
{
    // A second instance's editor stays open on the same loop throughout.
    PluginInstance other (host.module);
    HostWindow otherWindow (host.display, &host.loop, 0, editorHeight + 100, editorWidth, editorHeight);
    PluginView otherView (other.controller());

    if (! openAndWait (otherView, otherWindow, { &host.loop }, host.report, "the other editor"))
        return;

    const auto descriptors = host.loop.descriptorCount();

    for (int opening = 0; opening < 50 && ! host.report.anyProblem(); ++opening)
    {
        PluginView view (host.plugin.controller());

        if (! openAndWait (view, host.window, { &host.loop }, host.report, "opening " + std::to_string (opening)))
            break;

        view.close();

        if (host.loop.descriptorCount() != descriptors || host.loop.timerCount() != 0)
            host.report.problem ("after opening " + std::to_string (opening) + " the run loop holds " + std::to_string (host.loop.descriptorCount())
                                 + " descriptors and " + std::to_string (host.loop.timerCount()) + " timers, not " + std::to_string (descriptors) + " and none");
    }

    echovane::rawhost::expectEditorAnswers ({ &host.loop }, otherWindow, other, host.report, "the other editor");
    otherView.close();
}

const ViewCallOrder viewCallOrders[] = {
    { "RemovedBeforeAttached", removedBeforeAttached },
    { "RemovedTwice", removedTwice },
    { "AttachedTwice", attachedTwice },
    { "SecondViewWhileOneIsOpen", secondViewWhileOneIsOpen },
    // Without the host's loop JUCE serves its messages on a thread of its own, and asserts that the
    // host's calls come from that thread (and first, that the frame hands a run loop).
    { "FrameWithoutRunLoop", frameWithoutRunLoop, true },
    { "FiftyOpeningsBesideAnotherEditor", manyOpeningsBesideAnotherEditor },
};

[[maybe_unused]] void PrintTo (const ViewCallOrder& order, std::ostream* stream)
{
    *stream << order.name;
}

class RawHostEditorCallOrder : public ::testing::TestWithParam<ViewCallOrder>
{
};

// Whatever the order, nothing is left on the host's run loop once every view is closed, and
// nothing calls into it or draws an X error.
TEST_P (RawHostEditorCallOrder, LeavesNothingBehind)
{
    const auto order = GetParam();

#ifndef NDEBUG
    if (order.juceAssertsOnTheHost)
        GTEST_SKIP() << "JUCE's assertions reject this host; the builds without them show that it survives it";
#endif

    const auto outcome = echovane::rawhost::runIsolated ([&order] (ChildReport& report)
                                                         {
        const HostDisplay display;
        HostApplication application ("Raw host with odd orders");
        HostRunLoop loop ("the run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            PluginInstance plugin (module, &application);
            HostWindow window (display, &loop, 0, 0, editorWidth, editorHeight);
            OneEditorHost host { display, module, plugin, window, loop, report };
            order.play (host);

            if (loop.descriptorCount() != 0 || loop.timerCount() != 0)
                report.problem ("with every view closed the plug-in still has " + std::to_string (loop.descriptorCount()) + " descriptors and "
                                + std::to_string (loop.timerCount()) + " timers on the run loop");
        }

        echovane::rawhost::reportHostFaults ({ &loop }, report); },
                                                         120);

    echovane::rawhost::expectCleanOutcome (outcome, order.name);
}

INSTANTIATE_TEST_SUITE_P (Orders, RawHostEditorCallOrder, ::testing::ValuesIn (viewCallOrders),
                          [] (const ::testing::TestParamInfo<ViewCallOrder>& param)
                          { return std::string (param.param.name); });
} // namespace
