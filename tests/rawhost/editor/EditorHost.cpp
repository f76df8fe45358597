/*
 * Drives a plug-in editor embedded in an X window and checks that it keeps drawing and answering.
 * PluginView takes the controller's editor view, which must support X11 embedding, and hands it to
 * a HostWindow through open; close detaches it again. The helper checks pump every HostRunLoop in
 * the list through HostRunLoop::runUntil until a capture of the window meets a condition, each
 * within answerBoundMs, and record a problem when none does. reportHostFaults then gathers the
 * calls and X errors that the run loops and HostDisplay collected.
 */
#include "EditorHost.h"

namespace echovane::rawhost
{
using namespace Steinberg;

namespace
{
// What a window passed over the editor shows: a colour none of the editor's pictures holds.
constexpr std::uint32_t coverColour = 0xff00ff;

// An editor's picture holds hundreds of colours; a window it has not drawn into, one.
constexpr int fewestEditorColours = 64;
} // namespace

// Throws if the controller has no editor or the view cannot embed in an X window, so a constructed
// view can always be opened.
PluginView::PluginView (Vst::IEditController& controller)
{
    view = controller.createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        throw HostError ("the controller gives no editor view");

    if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        throw HostError ("the view cannot be embedded in an X window");
}

PluginView::~PluginView()
{
    release();
}

// The window gets the view before setFrame and attached, and attached parents the view to the
// window's parentForView.
void PluginView::open (HostWindow& window)
{
    window.setView (view);

    if (view->setFrame (&window) != kResultTrue)
        throw HostError ("setFrame was refused");

    if (view->attached (window.parentForView(), kPlatformTypeX11EmbedWindowID) != kResultTrue)
        throw HostError ("attached was refused");
}

// Detaches before releasing, and the null check makes a second call do nothing; the destructor
// only releases.
void PluginView::close()
{
    if (view == nullptr)
        return;

    view->removed();
    view->setFrame (nullptr);
    release();
}

void PluginView::release()
{
    if (view == nullptr)
        return;

    view->release();
    view = nullptr;
}

ViewRect PluginView::size() const
{
    ViewRect rect{};

    if (view->getSize (&rect) != kResultTrue)
        throw HostError ("getSize was refused");

    return rect;
}

IPlugViewContentScaleSupport& PluginView::scaleSupport() const
{
    void* object = nullptr;

    if (view->queryInterface (IPlugViewContentScaleSupport::iid, &object) != kResultOk || object == nullptr)
        throw HostError ("the view has no IPlugViewContentScaleSupport");

    // The view's own reference is the one the test holds.
    auto* support = static_cast<IPlugViewContentScaleSupport*> (object);
    support->release();
    return *support;
}

// The editor counts as drawn once a capture holds at least 64 distinct colours.
bool waitForEditorPicture (const std::vector<HostRunLoop*>& loops, const HostWindow& window)
{
    const auto drawn = [&window]
    {
        return window.capture().colourCount() >= fewestEditorColours;
    };

    return HostRunLoop::runUntil (loops, drawn, answerBoundMs);
}

void expectEditorRedraws (const std::vector<HostRunLoop*>& loops, const HostWindow& window, ChildReport& report, const std::string& which)
{
    report.step (which + ": a window passes over the editor");
    window.passAWindowOver (coverColour);

    // The view's window keeps what lay over it until the editor draws its own picture again.
    const auto drawnAgain = [&window]
    {
        const auto picture = window.capture();
        return picture.count (coverColour) == 0 && picture.colourCount() >= fewestEditorColours;
    };

    // A capture passes only when no cover colour is left and the editor's many colours are back.
    if (! HostRunLoop::runUntil (loops, drawnAgain, answerBoundMs))
        report.problem (which + ": a window passed over the editor left its picture behind: no X events reach the editor, or it no longer draws");
}

void expectEditorAnswers (const std::vector<HostRunLoop*>& loops, const HostWindow& window, PluginInstance& plugin, ChildReport& report, const std::string& which)
{
    expectEditorRedraws (loops, window, report, which);

    report.step (which + ": the host automates Feedback");
    const auto before = window.capture();
    const auto feedback = plugin.parameterId ("Feedback");
    // The new value always lies across 0.5 from the current one: 0.3 becomes 0.9 and 0.7 becomes
    // 0.1, so the editor has a change to show.
    plugin.setParameter (feedback, plugin.controller().getParamNormalized (feedback) < 0.5 ? 0.9 : 0.1);

    const auto changed = [&window, &before]
    {
        // Any difference from the capture taken before the change counts as the editor showing it.
        return window.capture() != before;
    };

    if (! HostRunLoop::runUntil (loops, changed, answerBoundMs))
        report.problem (which + ": the host's automation of Feedback never showed in the editor: its timers no longer run");
}

// Every fault is reported, not only the first: calls made after a loop's retirement, then errors
// on the plug-in's X connection, then errors on the test's own X connection.
void reportHostFaults (const std::vector<const HostRunLoop*>& loops, ChildReport& report)
{
    for (const auto* loop : loops)
        for (const auto& call : loop->callsAfterRetirement())
            report.problem ("the plug-in called " + call);

    for (const auto& error : HostDisplay::pluginErrors())
        report.problem ("the plug-in's X connection drew " + error);

    for (const auto& error : HostDisplay::hostErrors())
        report.problem ("the test's own X connection drew " + error);
}
} // namespace echovane::rawhost
