// The sizes and scale factors a host may hand the plug-in's editor view: every size and factor a
// screen can show works as it always has, and none beyond takes the host down. Each case opens
// the editor in a real X window under the raw host, in a process of its own.

// GoogleTest first: Xlib's macros would break its headers.
#include <gtest/gtest.h>

#include "EditorHost.h"
#include "editor/EditorLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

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
using Steinberg::ViewRect;

constexpr int editorWidth = 1000;
constexpr int editorHeight = 480;
constexpr int largest = EditorLimits::largestSide;

std::string describe (const ViewRect& rect)
{
    return std::to_string (rect.getWidth()) + " x " + std::to_string (rect.getHeight());
}

/** The host with the plug-in's editor open in its window, as each case finds them. */
struct OpenEditor
{
    PluginInstance& plugin;
    PluginView& view;
    HostWindow& window;
    HostRunLoop& loop;
    ChildReport& report;
};

/** Runs `check` in a process of its own, with the plug-in's editor open in the host's window at
    the editor's own size; then closes everything and reports the host's faults. */
echovane::rawhost::IsolatedOutcome withOpenEditor (const std::function<void (OpenEditor&)>& check, unsigned watchdogSeconds = 60)
{
    return echovane::rawhost::runIsolated ([&check] (ChildReport& report)
                                           {
        const HostDisplay display;
        HostApplication application ("Raw host sizing the editor");
        HostRunLoop loop ("the run loop");

        {
            const Vst3Module module (echovane::rawhost::builtBinary());
            PluginInstance plugin (module, &application);
            HostWindow window (display, &loop, 0, 0, editorWidth, editorHeight);
            PluginView view (plugin.controller());

            report.step ("opening the editor");
            view.open (window);

            if (! echovane::rawhost::waitForEditorPicture ({ &loop }, window))
            {
                report.problem ("the editor never drew its picture");
                return;
            }

            OpenEditor editor { plugin, view, window, loop, report };
            check (editor);

            report.step ("closing the editor");
            view.close();
        }

        echovane::rawhost::reportHostFaults ({ &loop }, report); },
                                           watchdogSeconds);
}

//==============================================================================
/** A size a host proposes through checkSizeConstraint, and what the view must hand back. */
struct SizeProposal
{
    const char* name;
    int width;
    int height;
    int answeredWidth;
    int answeredHeight;
};

const SizeProposal proposals[] = {
    // Every size up to the largest passes unchanged, width and height each on their own.
    { "Flat", 1600, 90, 1600, 90 },
    { "Tall", 120, 900, 120, 900 },
    { "Tiny", 10, 10, 10, 10 },
    { "EightKScreen", 7680, 4320, 7680, 4320 },
    { "EightKScreenUpright", 4320, 7680, 4320, 7680 },
    { "TheLargest", largest, largest, largest, largest },
    // Beyond it, only the side that is too long is brought back.
    { "OnePixelWider", largest + 1, editorHeight, largest, editorHeight },
    { "HundredThousandWide", 100000, editorHeight, largest, editorHeight },
    { "HundredThousandTall", editorWidth, 100000, editorWidth, largest },
    { "HundredThousandSquare", 100000, 100000, largest, largest },
    { "LargestInteger", INT_MAX, INT_MAX, largest, largest },
};

[[maybe_unused]] void PrintTo (const SizeProposal& proposal, std::ostream* stream)
{
    *stream << proposal.name;
}

class RawHostEditorSizeProposal : public ::testing::TestWithParam<SizeProposal>
{
};

TEST_P (RawHostEditorSizeProposal, IsAnsweredWithinTheLargestSize)
{
    const auto proposal = GetParam();

    const auto outcome = withOpenEditor ([&proposal] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("checkSizeConstraint");
                ViewRect rect { 0, 0, proposal.width, proposal.height };

                if (view->checkSizeConstraint (&rect) != Steinberg::kResultTrue)
                    report.problem ("checkSizeConstraint was refused");

                if (rect.left != 0 || rect.top != 0 || rect.getWidth() != proposal.answeredWidth || rect.getHeight() != proposal.answeredHeight)
                    report.problem ("answered " + describe (rect) + " at " + std::to_string (rect.left) + ", " + std::to_string (rect.top)); });

    echovane::rawhost::expectCleanOutcome (outcome, proposal.name);
}

INSTANTIATE_TEST_SUITE_P (Sizes, RawHostEditorSizeProposal, ::testing::ValuesIn (proposals),
                          [] (const ::testing::TestParamInfo<SizeProposal>& param)
                          { return std::string (param.param.name); });

//==============================================================================
/** A size a host sets with onSize, without asking first. */
struct SetSize
{
    const char* name;
    int width;
    int height;
};

const SetSize setSizes[] = {
    // JUCE's renderer overflows its image from here on.
    { "AtTheRenderersOverflow", 23170, 23170 },
    // X itself takes no window this large.
    { "BeyondX", 40000, 40000 },
    { "OnlyTooWide", 30000, editorHeight },
};

[[maybe_unused]] void PrintTo (const SetSize& size, std::ostream* stream)
{
    *stream << size.name;
}

class RawHostEditorSetSize : public ::testing::TestWithParam<SetSize>
{
};

TEST_P (RawHostEditorSetSize, IsDrawnWithinTheLargestSizeAndComesBack)
{
    const auto size = GetParam();

    const auto outcome = withOpenEditor ([&size] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("onSize " + std::to_string (size.width) + " x " + std::to_string (size.height));
                ViewRect huge { 0, 0, size.width, size.height };

                if (view->onSize (&huge) != Steinberg::kResultTrue)
                    report.problem ("onSize was refused");

                const auto drawn = view.size();

                if (drawn.getWidth() != std::min (size.width, largest) || drawn.getHeight() != std::min (size.height, largest))
                    report.problem ("the editor stands at " + describe (drawn));

                // The host's window shows the editor's top left corner; the editor must go on
                // drawing there.
                echovane::rawhost::expectEditorRedraws ({ &loop }, window, report, "the editor after onSize");

                report.step ("onSize back to 1000 x 480");
                ViewRect usual { 0, 0, editorWidth, editorHeight };
                view->onSize (&usual);

                if (view.size().getWidth() != editorWidth || view.size().getHeight() != editorHeight)
                    report.problem ("back at 1000 x 480 the editor stands at " + describe (view.size()));

                echovane::rawhost::expectEditorAnswers ({ &loop }, window, plugin, report, "the editor back at its size"); },
                                         120);

    echovane::rawhost::expectCleanOutcome (outcome, size.name);
}

INSTANTIATE_TEST_SUITE_P (Sizes, RawHostEditorSetSize, ::testing::ValuesIn (setSizes),
                          [] (const ::testing::TestParamInfo<SetSize>& param)
                          { return std::string (param.param.name); });

//==============================================================================
/** A content scale factor a host sets (IPlugViewContentScaleSupport). */
struct ScaleFactor
{
    const char* name;
    float factor;
};

[[maybe_unused]] void PrintTo (const ScaleFactor& scale, std::ostream* stream)
{
    *stream << scale.name;
}

std::string factorName (const ::testing::TestParamInfo<ScaleFactor>& param)
{
    return param.param.name;
}

/** The factor as the host hands it over, and the view's answer. */
Steinberg::tresult setScale (const PluginView& view, float factor)
{
    return view.scaleSupport().setContentScaleFactor (factor);
}

/** Whether the view stands, and the host's window with it, at the editor's own size times `factor`. */
void expectScaledSize (const PluginView& view, const HostWindow& window, float factor, ChildReport& report, const std::string& when)
{
    const auto width = static_cast<int> (std::lround (editorWidth * factor));
    const auto height = static_cast<int> (std::lround (editorHeight * factor));
    const auto size = view.size();

    if (size.getWidth() != width || size.getHeight() != height)
        report.problem (when + ": the view stands at " + describe (size) + " instead of " + std::to_string (width) + " x " + std::to_string (height));

    if (window.size() != std::pair{ width, height })
        report.problem (when + ": the host's window is " + std::to_string (window.size().first) + " x " + std::to_string (window.size().second));
}

const ScaleFactor desktopFactors[] = {
    { "One", 1.0f },
    { "OneAndAHalf", 1.5f },
    { "Two", 2.0f },
    { "Three", 3.0f },
};

class RawHostEditorDesktopScale : public ::testing::TestWithParam<ScaleFactor>
{
};

// The factors desktops use scale the editor exactly, now and in the next editor of the instance.
TEST_P (RawHostEditorDesktopScale, ScalesTheEditorExactly)
{
    const auto scale = GetParam();

    const auto outcome = withOpenEditor ([&scale] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("setContentScaleFactor");

                if (setScale (view, scale.factor) != Steinberg::kResultTrue)
                    report.problem ("the factor was refused");

                expectScaledSize (view, window, scale.factor, report, "scaled");
                echovane::rawhost::expectEditorAnswers ({ &loop }, window, plugin, report, "the scaled editor");

                report.step ("the editor closed and opened again");
                view.close();
                PluginView reopened (plugin.controller());
                reopened.open (window);

                if (! echovane::rawhost::waitForEditorPicture ({ &loop }, window))
                    report.problem ("the reopened editor never drew its picture");

                expectScaledSize (reopened, window, scale.factor, report, "reopened");
                reopened.close(); });

    echovane::rawhost::expectCleanOutcome (outcome, scale.name);
}

INSTANTIATE_TEST_SUITE_P (Factors, RawHostEditorDesktopScale, ::testing::ValuesIn (desktopFactors), factorName);

const ScaleFactor meaninglessFactors[] = {
    { "Zero", 0.0f },
    { "NotANumber", std::numeric_limits<float>::quiet_NaN() },
    { "Infinity", std::numeric_limits<float>::infinity() },
    { "MinusInfinity", -std::numeric_limits<float>::infinity() },
    { "Negative", -1.5f },
};

class RawHostEditorMeaninglessScale : public ::testing::TestWithParam<ScaleFactor>
{
};

// A factor that is no finite positive number scales nothing: it is refused, and neither this
// editor nor the next one of the instance takes it.
TEST_P (RawHostEditorMeaninglessScale, IsRefusedAndChangesNothing)
{
    const auto scale = GetParam();

    const auto outcome = withOpenEditor ([&scale] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("setContentScaleFactor");

                if (setScale (view, scale.factor) == Steinberg::kResultTrue)
                    report.problem ("the factor was taken");

                expectScaledSize (view, window, 1.0f, report, "after the factor");
                echovane::rawhost::expectEditorAnswers ({ &loop }, window, plugin, report, "the editor");

                if (setScale (view, 1.0f) != Steinberg::kResultTrue)
                    report.problem ("1 was refused after it");

                expectScaledSize (view, window, 1.0f, report, "at 1 again");

                report.step ("the editor closed and opened again");
                view.close();
                PluginView reopened (plugin.controller());
                reopened.open (window);

                if (! echovane::rawhost::waitForEditorPicture ({ &loop }, window))
                    report.problem ("the reopened editor never drew its picture");

                expectScaledSize (reopened, window, 1.0f, report, "reopened");
                reopened.close(); });

    echovane::rawhost::expectCleanOutcome (outcome, scale.name);
}

INSTANTIATE_TEST_SUITE_P (Factors, RawHostEditorMeaninglessScale, ::testing::ValuesIn (meaninglessFactors), factorName);

const ScaleFactor extremeFactors[] = {
    { "Billion", 1.0e9f },
    { "Hundred", 100.0f },
    { "Billionth", 1.0e-9f },
    { "Thousandth", 0.001f },
};

class RawHostEditorExtremeScale : public ::testing::TestWithParam<ScaleFactor>
{
};

// Factors beyond what any desktop uses are held within the limits: the editor is drawn no larger
// than the largest size and no smaller than it can come back from, and 1 brings it back exactly.
TEST_P (RawHostEditorExtremeScale, IsHeldWithinTheLimits)
{
    const auto scale = GetParam();

    const auto outcome = withOpenEditor ([&scale] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("setContentScaleFactor");

                if (setScale (view, scale.factor) != Steinberg::kResultTrue)
                    report.problem ("the factor was refused");

                const auto held = std::clamp (scale.factor, EditorLimits::smallestScale, EditorLimits::largestScale);
                expectScaledSize (view, window, held, report, "held");
                echovane::rawhost::expectEditorAnswers ({ &loop }, window, plugin, report, "the held editor");

                if (setScale (view, 1.0f) != Steinberg::kResultTrue)
                    report.problem ("1 was refused after it");

                expectScaledSize (view, window, 1.0f, report, "at 1 again"); });

    echovane::rawhost::expectCleanOutcome (outcome, scale.name);
}

INSTANTIATE_TEST_SUITE_P (Factors, RawHostEditorExtremeScale, ::testing::ValuesIn (extremeFactors), factorName);
} // namespace

namespace
{
// At a scale factor the largest size stays what it is on screen: a scaled editor is answered and
// sized no larger than an unscaled one.
TEST (RawHostEditorScaledSize, StaysWithinTheLargestSizeOnScreen)
{
    const auto outcome = withOpenEditor ([] (OpenEditor& editor)
                                         {
                [[maybe_unused]] auto& [plugin, view, window, loop, report] = editor;

                report.step ("setContentScaleFactor 3");

                if (setScale (view, 3.0f) != Steinberg::kResultTrue)
                    report.problem ("3 was refused");

                // Whole editor units of a third of the largest size.
                const auto largestScaled = largest / 3 * 3;

                report.step ("checkSizeConstraint");
                ViewRect proposed { 0, 0, 100000, 100000 };
                view->checkSizeConstraint (&proposed);

                if (proposed.getWidth() != largestScaled || proposed.getHeight() != largestScaled)
                    report.problem ("a proposal of 100000 x 100000 was answered with " + describe (proposed));

                report.step ("onSize");
                ViewRect huge { 0, 0, 30000, 30000 };
                view->onSize (&huge);

                if (view.size().getWidth() > largest || view.size().getHeight() > largest)
                    report.problem ("set to 30000 x 30000 the view stands at " + describe (view.size()));

                echovane::rawhost::expectEditorRedraws ({ &loop }, window, report, "the scaled editor at its largest"); },
                                         120);

    echovane::rawhost::expectCleanOutcome (outcome, "scaled editor's largest size");
}
} // namespace
