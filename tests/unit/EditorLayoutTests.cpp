/*
 * Tests where the editor places its children and how it behaves when opened, resized, scaled and
 * drawn. `EditorLayout::forSize` turns a width, a height and the plate's aspect into one rectangle
 * per child, and the tests compare that result with `expectedLayoutAt` at three size steps and at
 * extreme sizes. They then check that an opened editor puts its real children at those same
 * rectangles. Further tests pin down the editor's opening size, the back-to-front order and
 * visibility of its children, its constrainer and scale-factor limits, and the decoration inside
 * the two glow bars. The last tests check that opening, resizing and drawing never write a
 * parameter, and that no editor stays registered afterwards.
 */
#include "editor/DownGLowBarComponent.h"
#include "editor/EditorLimits.h"
#include "editor/UpperGlowBarComponent.h"
#include "support/EditorProbe.h"
#include "support/ExpectedLayouts.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using echovane::testing::findChild;
using echovane::testing::openEditor;
using echovane::testing::ParameterWatch;

using echovane::testing::ExpectedLayout;
using echovane::testing::expectedLayoutAt;

using Bounds = juce::Rectangle<int>;

// The size-changer plate is 140 x 80 pixels.
constexpr float plateAspect = 80.0f / 140.0f;

// The pixel results at the three size steps, where single against double precision and the
// point of truncation each show.
const ExpectedLayout stepLayouts[] = { expectedLayoutAt (1000, 480), expectedLayoutAt (800, 384), expectedLayoutAt (1500, 720) };

// The fixture has no members of its own; each instance gets one `ExpectedLayout` from
// `stepLayouts`, which holds a size and every rectangle expected at that size.
class EditorLayoutAtSteps : public ::testing::TestWithParam<ExpectedLayout>
{
};

TEST_P (EditorLayoutAtSteps, ComputesEveryChildsPlace)
{
    const auto& expected = GetParam();
    // Checks the layout computation alone, without building any component; the aspect passed in is
    // the plate's height over its width, 80 / 140, which is about 0.571.
    const auto layout = EditorLayout::forSize (expected.width, expected.height, plateAspect);

    EXPECT_EQ (layout.downGlowBar, expected.downGlowBar);
    EXPECT_EQ (layout.upperGlowBar, expected.upperGlowBar);
    EXPECT_EQ (layout.controlRow, expected.controlRow);
    EXPECT_EQ (layout.updateNotice, expected.updateNotice);
    EXPECT_EQ (layout.infoHotspot, expected.infoHotspot);
    EXPECT_EQ (layout.sizeChanger, expected.sizeChanger);
}

TEST_P (EditorLayoutAtSteps, PlacesTheChildrenItOwns)
{
    const auto& expected = GetParam();
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);
    // `setSize` runs the editor's resize, which must place each child at the rectangles `forSize`
    // produced. The ASSERTs stop the test if the size was not taken, since every later comparison
    // would then be made against the wrong step.
    editor->setSize (expected.width, expected.height);

    ASSERT_EQ (editor->getWidth(), expected.width);
    ASSERT_EQ (editor->getHeight(), expected.height);
    EXPECT_EQ (findChild<DownGLowBarComponent> (*editor)->getBounds(), expected.downGlowBar);
    EXPECT_EQ (findChild<UpperGlowBarComponent> (*editor)->getBounds(), expected.upperGlowBar);
    EXPECT_EQ (findChild<WindowSizeChangerComponent> (*editor)->getBounds(), expected.sizeChanger);
    EXPECT_EQ (findChild<UpdateContainer> (*editor)->getBounds(), expected.updateNotice);
    EXPECT_EQ (findChild<PopuppWindowComponent> (*editor)->getBounds(), expected.infoHotspot);

    // The row fills its holder, so the controls stand where the row's own layout puts them.
    const auto* rowWrapper = findChild<DelayRowWrapper> (*editor);
    EXPECT_EQ (rowWrapper->getBounds(), expected.controlRow);
    // The wrapper's bounds are in editor coordinates and the row's bounds are in the wrapper's
    // coordinates. `withZeroOrigin` keeps the width and height and moves the origin to 0,0, so a
    // holder at (x, y, w, h) expects its row at (0, 0, w, h).
    EXPECT_EQ (rowWrapper->getRow().getBounds(), expected.controlRow.withZeroOrigin());
}

// Each case is named after its size, for example 1000x480, so a failing case shows which step
// broke.
INSTANTIATE_TEST_SUITE_P (Steps, EditorLayoutAtSteps, ::testing::ValuesIn (stepLayouts), [] (const auto& testCase)
                          { return std::to_string (testCase.param.width) + "x" + std::to_string (testCase.param.height); });

// Without any `setSize`, the editor must open at 1000 x 480 and register itself as the processor's
// active editor.
TEST (Editor, OpensAt1000By480WithItsChildrenBackToFront)
{
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);

    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 480);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
    EXPECT_TRUE (editor->isResizable());
    // The host's proposals pass the constrainer untouched up to the largest size, each side on
    // its own: no lower limit, no aspect.
    const auto* constrainer = editor->getConstrainer();
    // This is an ASSERT because every following line dereferences the constrainer.
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 0);
    EXPECT_EQ (constrainer->getMinimumHeight(), 0);
    EXPECT_EQ (constrainer->getMaximumWidth(), EditorLimits::largestSide);
    EXPECT_EQ (constrainer->getMaximumHeight(), EditorLimits::largestSide);
    // A fixed aspect of 0.0 means no ratio is enforced, so the host can change width and height
    // independently.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
    // The editor reports itself as not opaque, so whatever lies behind it is painted before it.
    EXPECT_FALSE (editor->isOpaque());

    // The control row back-most, the glow bars over it, the size changer above them, the update
    // notice, then the info panels with the hotspot between the click-catcher and the menu.
    ASSERT_EQ (editor->getNumChildComponents(), 9);
    // Child indices follow JUCE's z-order: index 0 is painted first and lies back-most, and index
    // 8 is painted last, on top. The count is asserted just above, so these casts run only when
    // all nine children exist.
    EXPECT_NE (dynamic_cast<DelayRowWrapper*> (editor->getChildComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<DownGLowBarComponent*> (editor->getChildComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<UpperGlowBarComponent*> (editor->getChildComponent (2)), nullptr);
    EXPECT_NE (dynamic_cast<WindowSizeChangerComponent*> (editor->getChildComponent (3)), nullptr);
    EXPECT_NE (dynamic_cast<UpdateContainer*> (editor->getChildComponent (4)), nullptr);
    EXPECT_NE (dynamic_cast<AboutProgramComponent*> (editor->getChildComponent (5)), nullptr);
    EXPECT_NE (dynamic_cast<FakeWindowComponent*> (editor->getChildComponent (6)), nullptr);
    EXPECT_NE (dynamic_cast<PopuppWindowComponent*> (editor->getChildComponent (7)), nullptr);
    EXPECT_NE (dynamic_cast<MenuComponent*> (editor->getChildComponent (8)), nullptr);

    // The info panels were added visible; the first layout hid them.
    for (int i = 0; i < editor->getNumChildComponents(); ++i)
        EXPECT_EQ (editor->getChildComponent (i)->isVisible(), i < 5 || i == 7) << "child " << i;
}

// One extreme size; its name becomes the suffix of the test case.
struct OddSize
{
    const char* name;
    int width, height;
};

// Each size pushes the layout to an edge: aspect ratios far from the usual one, a single pixel,
// zero on both sides, a very short wide editor and a very large one.
const OddSize oddSizes[] = {
    { "flat", 2000, 60 },
    { "tall", 60, 2000 },
    { "onePixel", 1, 1 },
    { "empty", 0, 0 },
    { "wideAndShort", 1000, 20 },
    { "huge", 9000, 6000 },
};

class EditorAtOddSizes : public ::testing::TestWithParam<OddSize>
{
};

TEST_P (EditorAtOddSizes, GivesNoChildANegativeSizeAndStillDraws)
{
    const auto& size = GetParam();
    // The expectation comes from the same `expectedLayoutAt` helper as the size steps, so
    // `forSize` must agree with it even when the sides are tiny or zero.
    const auto expected = expectedLayoutAt (size.width, size.height);
    const auto layout = EditorLayout::forSize (size.width, size.height, plateAspect);

    EXPECT_EQ (layout.downGlowBar, expected.downGlowBar);
    EXPECT_EQ (layout.upperGlowBar, expected.upperGlowBar);
    EXPECT_EQ (layout.controlRow, expected.controlRow);
    EXPECT_EQ (layout.updateNotice, expected.updateNotice);
    EXPECT_EQ (layout.infoHotspot, expected.infoHotspot);
    EXPECT_EQ (layout.sizeChanger, expected.sizeChanger);

    // Beyond matching the expected values, no child may get a negative width or height or start
    // left of the editor; the streamed text prints the rectangle that failed.
    for (const auto& bounds : { layout.downGlowBar, layout.upperGlowBar, layout.controlRow, layout.updateNotice, layout.infoHotspot, layout.sizeChanger })
    {
        EXPECT_GE (bounds.getWidth(), 0) << bounds.toString();
        EXPECT_GE (bounds.getHeight(), 0) << bounds.toString();
        EXPECT_GE (bounds.getX(), 0) << bounds.toString();
    }

    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);
    editor->setSize (size.width, size.height);

    // The editor must take each of these sizes exactly, including 0 x 0 and 9000 x 6000.
    EXPECT_EQ (editor->getWidth(), size.width);
    EXPECT_EQ (editor->getHeight(), size.height);
    EXPECT_EQ (findChild<DownGLowBarComponent> (*editor)->getBounds(), expected.downGlowBar);
    EXPECT_EQ (findChild<UpperGlowBarComponent> (*editor)->getBounds(), expected.upperGlowBar);
    EXPECT_EQ (findChild<WindowSizeChangerComponent> (*editor)->getBounds(), expected.sizeChanger);

    // Drawing at the size must not fault, whatever the aspect (huge sizes only in part).
    const auto area = editor->getLocalBounds().withSize (juce::jmin (size.width, 1200), juce::jmin (size.height, 900));

    // The snapshot area is capped at 1200 x 900, so the 9000 x 6000 case draws only its top-left
    // part. An area with a zero side, as in the 0 x 0 case, is skipped because there is nothing to
    // draw.
    if (! area.isEmpty())
    {
        // The snapshot is clipped to the component at scale 1; a valid image shows that painting
        // at this size completed.
        EXPECT_TRUE (editor->createComponentSnapshot (area, true, 1.0f).isValid());
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorAtOddSizes, ::testing::ValuesIn (oddSizes), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

// A host's scale factor scales the editor within the limits, and the largest size in the
// editor's own units follows it, so that on screen it stays the same.
TEST (Editor, HoldsAHostsScaleFactorAndItsLargestSizeWithinTheLimits)
{
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    // One requested factor paired with the factor the editor is expected to end up using.
    struct Step
    {
        float requested;
        float taken;
    };

    // NaN and 0 are no factors: the one in force stays.
    for (const auto& step : { Step{ 2.0f, 2.0f }, { 1.0e9f, EditorLimits::largestScale }, { std::numeric_limits<float>::quiet_NaN(), EditorLimits::largestScale }, { 0.0f, EditorLimits::largestScale }, { 1.0e-9f, EditorLimits::smallestScale }, { 1.5f, 1.5f }, { 1.0f, 1.0f } })
    {
        // Adds the requested factor to any failure message raised in this iteration.
        SCOPED_TRACE (step.requested);
        editor->setScaleFactor (step.requested);

        // The factor actually used shows up as a uniform scale transform. Requests above
        // `largestScale` or below `smallestScale` are clamped. NaN and 0 keep the factor already
        // in force; because they follow the 1e9 step, that factor is `largestScale`, so the order
        // of the steps matters.
        EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (step.taken));
        // In editor units, the largest side is `largestSide` divided by the factor, with the
        // fraction dropped by the int cast: a factor of 2 halves the limit, and at 1.5 any
        // fractional part is cut off.
        EXPECT_EQ (constrainer->getMaximumWidth(), static_cast<int> (static_cast<float> (EditorLimits::largestSide) / step.taken));
        EXPECT_EQ (constrainer->getMaximumHeight(), constrainer->getMaximumWidth());
        // Because the cast rounds down, the limit multiplied by the factor never exceeds
        // `largestSide` on screen.
        EXPECT_LE (static_cast<float> (constrainer->getMaximumWidth()) * step.taken, static_cast<float> (EditorLimits::largestSide));
        EXPECT_EQ (constrainer->getMinimumWidth(), 0);
        EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
        // The editor keeps its size in its own units.
        EXPECT_EQ (editor->getWidth(), 1000);
        // Scaling changes only the transform; in its own units the editor stays 1000 x 480 at
        // every step.
        EXPECT_EQ (editor->getHeight(), 480);
    }
}

TEST (Editor, AFlatEditorHasAnEmptyControlRow)
{
    // H - 1.8 x bar goes below zero once the bars are tall against the height.
    const auto layout = EditorLayout::forSize (2000, 60, plateAspect);
    // At 2000 x 60 the row starts at y 100, which is below the editor's bottom edge, and its
    // height is held at 0 instead of going negative.
    EXPECT_EQ (layout.controlRow, Bounds (0, 100, 2000, 0));
}

TEST (Decoration, LogoAndLetteringSitInTheGlowsGaps)
{
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);

    const auto* bottom = findChild<DownGLowBarComponent> (*editor);
    const auto* top = findChild<UpperGlowBarComponent> (*editor);

    // 57 pixels tall in a 50-pixel bar: the bar clips its lowest rows.
    EXPECT_EQ (bottom->getProductLogo().getBounds(), Bounds (633, 1, 216, 57));
    // The bottom bar has exactly one child, the logo.
    EXPECT_EQ (bottom->getNumChildComponents(), 1);

    // Inside the top bar's component, the glow fills a 960 x 50 area from its origin.
    EXPECT_EQ (top->getGlowBar().getBounds(), Bounds (0, 0, 960, 50));
    EXPECT_EQ (top->getMakerLettering().getBounds(), Bounds (115, 18, 169, 14));
    // `getLocalArea` converts from the top bar's coordinates to the editor's: the lettering at
    // (115, 18) inside the bar lands at (135, 20), which puts the bar at (20, 2) in the editor.
    EXPECT_EQ (editor->getLocalArea (top, top->getMakerLettering().getBounds()), Bounds (135, 20, 169, 14));

    // The lettering lies above the glow.
    ASSERT_EQ (top->getNumChildComponents(), 2);
    // Child 0 is painted first, so the lettering at index 1 is drawn over the glow.
    EXPECT_EQ (top->getChildComponent (0), &top->getGlowBar());
    EXPECT_EQ (top->getChildComponent (1), &top->getMakerLettering());
}

TEST (Decoration, TheLogosHeightFollowsTheBarsWidthAlone)
{
    DownGLowBarComponent bar;
    // Only the height changes between the two sizes, 50 and then 200; the width stays 960.
    bar.setSize (960, 50);
    const auto logoAtFifty = bar.getProductLogo().getBounds();

    bar.setSize (960, 200);
    const auto logoAtTwoHundred = bar.getProductLogo().getBounds();

    // The logo keeps its width and height when only the bar's height grows; just its vertical
    // position changes, to y 6 at height 200.
    EXPECT_EQ (logoAtFifty.getHeight(), logoAtTwoHundred.getHeight());
    EXPECT_EQ (logoAtFifty.getWidth(), logoAtTwoHundred.getWidth());
    EXPECT_EQ (logoAtTwoHundred.getY(), 6);

    bar.setSize (0, 0);
    // A 0 x 0 bar gives an empty logo rectangle rather than a negative one.
    EXPECT_TRUE (bar.getProductLogo().getBounds().isEmpty());
}

TEST (Editor, NeverWritesAParameterOnItsOwn)
{
    OvelanAudioProcessor processor;
    std::vector<float> before;

    // Records every parameter's normalised value before any editor exists, in the processor's
    // parameter order.
    for (auto* parameter : processor.getParameters())
        before.push_back (parameter->getValue());

    {
        // The watch counts value changes and gestures while it lives; the inner block ends it
        // before the values are compared below.
        ParameterWatch watch (processor);

        // Three full cycles of open, resize, draw and close; each editor is destroyed at the end
        // of its iteration.
        for (int i = 0; i < 3; ++i)
        {
            auto editor = openEditor (processor);

            // Steps through every odd size, including 0 x 0, and then returns to the default size
            // before drawing.
            for (const auto& size : oddSizes)
                editor->setSize (size.width, size.height);

            editor->setSize (1000, 480);
            editor->createComponentSnapshot (editor->getLocalBounds());
        }

        // Neither a value change nor a gesture may have come from the editor.
        EXPECT_EQ (watch.valueChanges, 0);
        EXPECT_EQ (watch.gestures, 0);
    }

    // Each parameter must hold exactly the float it had before, compared index by index against
    // the recorded list.
    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (processor.getParameters()[i]->getValue(), before[static_cast<size_t> (i)]);

    // The processor's `sizeChanger` still reads 1.0 even though the editor was resized many times.
    EXPECT_EQ (processor.sizeChanger->get(), 1.0f);
}

TEST (Editor, TwoHundredOpeningsLeaveNothingBehind)
{
    OvelanAudioProcessor processor;

    for (int i = 0; i < 200; ++i)
    {
        // Each of the 200 iterations opens a fresh editor on the same processor.
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        // Every new editor again has exactly nine children, so nothing piles up from earlier
        // openings.
        ASSERT_EQ (editor->getNumChildComponents(), 9);
        editor.reset();
        // After `reset` destroys the editor, the processor must no longer report an active editor.
        // The ASSERTs stop at the first failure instead of repeating it 200 times.
        ASSERT_EQ (processor.getActiveEditor(), nullptr);
    }
}
} // namespace
