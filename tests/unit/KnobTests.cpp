/*
 * Exercises the plug-in editor's knobs in two forms: the six small captioned knobs reached through
 * the SmallKnobs fixture, and lone KnobWrapper objects built straight onto a parameter. Mouse
 * gestures go in through MouseGesture. ProtocolRecorder captures what the parameter hears, as a
 * shape string of begin, value and end marks plus the values written. Each test checks the ring
 * (getUpperKnob) and the cap (getKnobButton().getCap()) against angles worked out from the value,
 * the sweep and the cap's half sweep. Concurrency tests send values from other threads and flush
 * them with ParameterFollower::deliverAllPending or a message pump before checking.
 */
#include "support/ConcurrencyTests.h"
#include "support/EditorProbe.h"
#include "support/KnobProbe.h"
#include "support/MessagePump.h"
#include "support/MouseGesture.h"
#include "support/RepaintRecorder.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using echovane::testing::centreOf;
using echovane::testing::findSmallKnob;
using echovane::testing::MouseGesture;
using echovane::testing::openEditor;
using echovane::testing::ProtocolRecorder;
using echovane::testing::pumpFor;
using echovane::testing::pumpUntil;

// Single-precision pi, shared by the sweeps below and by degrees(), so every angle in these tests
// is converted with the same constant.
constexpr float pi = 3.1415927f;

// The ring sweeps whole degrees: 312 for the small knobs, 297 for BALANCE, 360 for the big ones.
constexpr float smallSweep = 312.0f / 180.0f * pi;
// Comes to about 5.184 rad, against about 5.445 rad for smallSweep; the drag and angle cases
// divide radians by these to get parameter values.
constexpr float balanceSweep = 297.0f / 180.0f * pi;
// A full turn, about 6.283 rad, for knobs built big.
constexpr float bigSweep = 360.0f / 180.0f * pi;

// Turns radians into degrees so cap angles can be compared with degree figures; smallSweep, for
// example, gives back 312.
float degrees (float radians)
{
    return radians * 180.0f / pi;
}

// Dereferences the pointer the processor keeps at that index, so the index must name an existing
// float parameter.
FloatParameter& parameterFor (OvelanAudioProcessor& processor, ParameterIndex::Float index)
{
    return *processor.floatParameters->at (index);
}

/** An editor with its six small knobs, and a way to reach each knob and its parameter. */
class SmallKnobs : public ::testing::Test
{
protected:
    // Declared before editor, so it is built first and destroyed last; the editor is opened on it
    // and must go first.
    OvelanAudioProcessor processor;
    echovane::host::OwnedEditor editor = openEditor (processor);

    // Looks the knob up by caption on every call; a missing caption throws, so the test fails with
    // the caption named instead of dereferencing a null group.
    KnobWrapper& knob (const char* caption)
    {
        auto* group = findSmallKnob (*editor, caption);

        if (group == nullptr)
            throw std::runtime_error (std::string ("no knob captioned ") + caption);

        return group->getCompass().getKnob();
    }

    // The knob's centre in editor coordinates, where gestures and clicks press.
    juce::Point<int> centre (const char* caption) { return centreOf (*editor, knob (caption)); }

    /** Sets a value the way another control would: on the message thread, heard at once. */
    void setFromElsewhere (KnobWrapper& k, float value) { k.getParameter()->setValueNotifyingHost (value); }

    /** A single click (press and release) on the knob, with no movement, pressed at `when`. */
    void click (const char* caption, juce::Time when = juce::Time::getCurrentTime()) { MouseGesture (*editor, centre (caption), when).release(); }
};

// One drag case: the knob to press, the value set before the press, the mouse movement, that
// knob's ring sweep in radians, and the value the last write should hold.
struct DragCase
{
    const char* name;
    const char* knob;
    float startValue;
    // In pixels; a negative y is upward and raises the value.
    juce::Point<int> movement;
    float sweep;
    // Worked from 0.03 rad per pixel of vertical movement: ten pixels up from zero on a small knob
    // gives 0.3 / 5.445, about 0.0551.
    float expectedValue;
};

// Each pixel of upward movement adds 0.03 rad of the sweep; horizontal movement adds nothing.
const DragCase dragCases[] = {
    { "TenPixelsUpFromZero", "FEED", 0.0f, { 0, -10 }, smallSweep, 0.3f / smallSweep },
    { "TenPixelsDownFromTheMiddle", "DARK", 0.5f, { 0, 10 }, smallSweep, 0.5f - 0.3f / smallSweep },
    { "OverTravelUpStopsAtOne", "WIDTH", 0.9f, { 0, -400 }, smallSweep, 1.0f },
    { "OverTravelDownStopsAtZero", "BRIGHT", 0.2f, { 0, 400 }, smallSweep, 0.0f },
    { "HorizontalChangesNothing", "DRIVE", 0.4f, { 120, 0 }, smallSweep, 0.4f },
    { "BalanceTwentyUp", "BALANCE", 0.5f, { 0, -20 }, balanceSweep, 0.5f + 0.6f / balanceSweep },
    { "DiagonalCountsOnlyTheVertical", "FEED", 0.3f, { -30, -15 }, smallSweep, 0.3f + 0.45f / smallSweep },
};

// Runs each DragCase on the small-knob fixture, so every case gets a fresh processor and editor.
class KnobDrag : public SmallKnobs
    , public ::testing::WithParamInterface<DragCase>
{
};

// Worked cases: DiagonalCountsOnlyTheVertical moves 15 px up, adding 0.45 rad, so 0.3 becomes
// about 0.383, and the 30 px sideways count only toward the step count. BalanceTwentyUp moves 20
// px, adding 0.6 rad, which gives 0.5 + 0.6 / 5.184, about 0.616.
TEST_P (KnobDrag, WritesEveryStepInsideOneGestureAndTurnsRingAndCap)
{
    const auto& test = GetParam();
    auto& k = knob (test.knob);
    // Set before the recorder exists, so this write is not part of the recorded gesture.
    setFromElsewhere (k, test.startValue);

    // The cap angle at the start value; the expected end angle of the cap is worked from this, not
    // from zero.
    const auto capBefore = k.getKnobButton().getCap().getAngle();
    // One write is expected per pixel along the longer axis: 120 px sideways still gives 121 'v'
    // marks, the press included, although the value never changes.
    const auto pixels = juce::jmax (std::abs (test.movement.x), std::abs (test.movement.y));

    // Listens from here on, so it records only the press, the drag and the release.
    ProtocolRecorder recorder (*k.getParameter());
    {
        // The gesture lives in this scope; leaving the scope releases the mouse, and that release
        // is when isDragging must turn false.
        MouseGesture gesture (*editor, centre (test.knob));
        ASSERT_EQ (gesture.getTarget(), &k.getUpperKnob()) << "the ring takes the mouse";
        EXPECT_TRUE (k.getUpperKnob().isDragging());
        gesture.dragBy (test.movement);
        EXPECT_TRUE (k.getUpperKnob().isDragging());
    }
    EXPECT_FALSE (k.getUpperKnob().isDragging());

    // Begin, the pressed value, one write per drag step, end; the release writes nothing.
    EXPECT_EQ (recorder.shape(), "B" + std::string (static_cast<size_t> (pixels) + 1, 'v') + "E");

    const auto values = recorder.values();
    ASSERT_FALSE (values.empty());
    // The first write comes from the press, which re-sends the value already held rather than
    // jumping to the pointer.
    EXPECT_NEAR (values.front(), test.startValue, 1.0e-5f) << "the press writes the value as it stands";
    // The over-travel cases land exactly on an end: 0.9 plus 400 px at 0.03 rad each is far past
    // 1, and the value is held at 1.
    EXPECT_NEAR (values.back(), test.expectedValue, 1.0e-4f);

    // Every write, not only the last, must stay within 0 to 1, so over-travel is clamped at each
    // step.
    for (const auto value : values)
    {
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
    }

    // The parameter keeps its own 0.01 steps; the ring shows exactly what was written.
    EXPECT_NEAR (k.getParameter()->get(), std::round (values.back() * 100.0f) / 100.0f, 1.0e-6f);
    EXPECT_NEAR (k.getUpperKnob().getAngle() / test.sweep, values.back(), 1.0e-6f);

    // The cap turned by the same steps, clamped to its own half sweep either side of upright.
    const auto maxAngle = test.sweep == balanceSweep ? 148.5f / 180.0f * pi : 156.25f / 180.0f * pi;
    // Worked for TenPixelsDownFromTheMiddle: the cap starts upright at 0, moves by -0.3 rad, and
    // stays well inside its stop of about 2.727 rad.
    const auto expectedCap = juce::jlimit (-maxAngle, maxAngle, capBefore + (test.expectedValue - test.startValue) * test.sweep);

    // There are three outcomes. No vertical movement leaves the cap exactly where it was. An end
    // value strictly between 0 and 1 moves the cap by the ring's radians. A value pinned at 0 or 1
    // by over-travel puts the cap on one of its stops.
    if (test.movement.y == 0)
        EXPECT_EQ (k.getKnobButton().getCap().getAngle(), capBefore);
    else if (test.expectedValue > 0.0f && test.expectedValue < 1.0f)
        EXPECT_NEAR (k.getKnobButton().getCap().getAngle(), expectedCap, 1.0e-4f);
    else
        EXPECT_NEAR (std::abs (k.getKnobButton().getCap().getAngle()), maxAngle, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Moves, KnobDrag, ::testing::ValuesIn (dragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

// How long after the first click the second one comes, and whether that delay should count as a
// double-click.
struct DoubleClickCase
{
    int gapMs;
    bool isDoubleClick;
};

class KnobDoubleClickTiming : public SmallKnobs
    , public ::testing::WithParamInterface<DoubleClickCase>
{
};

// FEED's reset value is 0, so a counted double-click shows as 0 and an ignored one as the 0.6 set
// beforehand.
TEST_P (KnobDoubleClickTiming, CountsOnlyASecondPressInsideTheWindow)
{
    const auto& test = GetParam();
    auto& feed = knob ("FEED");
    setFromElsewhere (feed, 0.6f);

    const auto first = juce::Time::getCurrentTime();
    // This first click comes before the recorder exists and only opens the double-click window.
    click ("FEED", first);

    ProtocolRecorder recorder (*feed.getParameter());
    click ("FEED", first + juce::RelativeTime::milliseconds (test.gapMs));

    // Records the second click alone: begin, one write at the press, end.
    ASSERT_EQ (recorder.shape(), "BvE");
    // Worked: at 100 ms the press writes 0 and the ring goes to 0 rad; at 10 ms or 400 ms it
    // writes 0.6 and the ring stays at 0.6 × 5.445, about 3.267 rad.
    EXPECT_NEAR (recorder.values().front(), test.isDoubleClick ? 0.0f : 0.6f, 1.0e-5f);
    EXPECT_NEAR (feed.getUpperKnob().getAngle(), test.isDoubleClick ? 0.0f : 0.6f * smallSweep, 1.0e-5f);
}

// Closer than one 30 ms tick restarts the window; later than ten ticks finds it closed.
INSTANTIATE_TEST_SUITE_P (Gaps, KnobDoubleClickTiming, ::testing::Values (DoubleClickCase{ 10, false }, DoubleClickCase{ 100, true }, DoubleClickCase{ 400, false }), [] (const auto& testCase)
                          { return std::to_string (testCase.param.gapMs) + "ms"; });

// Clicks come at 0, 5, 105 and 205 ms. The 5 ms press is too soon and opens a new window, so the
// 105 ms press, 100 ms after it, resets the knob. The 205 ms press, though 100 ms after that
// reset, does not reset again.
TEST_F (SmallKnobs, APressTooSoonOpensANewWindowInsteadOfResetting)
{
    auto& feed = knob ("FEED");
    setFromElsewhere (feed, 0.7f);

    // Two quick presses, then one inside the window of the second.
    const auto first = juce::Time::getCurrentTime();
    click ("FEED", first);
    // Too soon after the first click, so a new window starts from this press.
    click ("FEED", first + juce::RelativeTime::milliseconds (5));

    ProtocolRecorder recorder (*feed.getParameter());
    click ("FEED", first + juce::RelativeTime::milliseconds (105));
    // The press itself writes the reset value, so the first recorded value is already 0.
    EXPECT_NEAR (recorder.values().front(), 0.0f, 1.0e-6f);

    // After a reset the next press opens a new window rather than resetting again.
    setFromElsewhere (feed, 0.7f);
    // This press opens a window instead of pairing with the reset press at 105 ms, so the 0.7 set
    // just before stays.
    click ("FEED", first + juce::RelativeTime::milliseconds (205));
    EXPECT_NEAR (feed.getParameter()->get(), 0.7f, 1.0e-6f);
}

// One small knob's caption and the value a double-click on it should leave.
struct ResetCase
{
    const char* name;
    float resetValue;
};

class SmallKnobReset : public SmallKnobs
    , public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P (SmallKnobReset, ADoubleClickSetsTheKnobsResetValue)
{
    const auto& test = GetParam();
    auto& k = knob (test.name);
    // 0.83 is away from both reset values, so a reset to either one shows.
    setFromElsewhere (k, 0.83f);

    ProtocolRecorder recorder (*k.getParameter());
    const auto first = juce::Time::getCurrentTime();
    click (test.name, first);
    click (test.name, first + juce::RelativeTime::milliseconds (100));

    // Two separate gestures: the first click writes the 0.83 it finds, and the second writes the
    // reset value, read at values()[1].
    ASSERT_EQ (recorder.shape(), "BvEBvE");
    EXPECT_NEAR (recorder.values()[1], test.resetValue, 1.0e-6f);
    EXPECT_NEAR (k.getParameter()->get(), test.resetValue, 1.0e-6f);

    // The cap turned with the ring: upright for the middle, at its lower stop for zero (to
    // within the half degree by which the ring's whole-degree sweep falls short of the cap's).
    const auto cap = degrees (k.getKnobButton().getCap().getAngle());
    // The cap's own stop is read from the knob, so the check holds for BALANCE's 148.5 degrees as
    // well as the 156.25 of the others.
    const auto maxDegrees = k.getKnobButton().getCap().getMaxDegrees();
    // Worked: BALANCE resets to 0.5 and its cap stands near 0 degrees; the others reset to 0 and
    // their caps stand near -156.25.
    EXPECT_NEAR (cap, test.resetValue == 0.5f ? 0.0f : -maxDegrees, 0.5f);
}

INSTANTIATE_TEST_SUITE_P (Names, SmallKnobReset, ::testing::Values (ResetCase{ "FEED", 0.0f }, ResetCase{ "BALANCE", 0.5f }, ResetCase{ "WIDTH", 0.0f }, ResetCase{ "DRIVE", 0.0f }, ResetCase{ "BRIGHT", 0.0f }, ResetCase{ "DARK", 0.0f }), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

/** A knob built on its own, as the big-knob cores build theirs. */
struct LoneKnob
{
    // The cap member is declared before knob, so it is built first and cap.get() is valid when the
    // knob is made; it is also destroyed after the knob.
    LoneKnob (const std::string& name, FloatParameter& parameter, bool small)
        : cap (juce::Drawable::createFromImageData (BinaryData::big_knob_cap_svg, BinaryData::big_knob_cap_svgSize))
        , knob (name, 0.0f, 100.0f, small ? 0.795f : 1.7f, cap.get(), true, small, small ? 0.77f : 0.9f, small ? 210.5f : 180.0f, small ? 312.5f : 360.0f, 0.0f, &parameter)
    {
        // A 200 by 200 area gives the double-click a knob of real size to land on at its centre.
        knob.setBounds (0, 0, 200, 200);
        knob.setVisible (true);
    }

    // Two clicks 100 ms apart at the centre, a gap the timing cases above count as a double-click.
    void doubleClick()
    {
        const auto middle = knob.getLocalBounds().getCentre();
        const auto first = juce::Time::getCurrentTime();
        MouseGesture (knob, middle, first).release();
        MouseGesture (knob, middle, first + juce::RelativeTime::milliseconds (100)).release();
    }

    // Owns the drawable that the knob is given as a raw pointer.
    std::unique_ptr<juce::Drawable> cap;
    KnobWrapper knob;
};

// Names are matched exactly and by case: "Mix", "balance" and "BALANCE " with a trailing space all
// reset to 0, like TIME. Only MIX built big and BALANCE built small reset to 0.5.
TEST (KnobReset, OnlyTheExactNamesMixAndBalanceResetToTheMiddle)
{
    struct Case
    {
        const char* name;
        bool small;
        float resetValue;
    };

    const Case cases[] = {
        { "MIX", false, 0.5f },
        { "TIME", false, 0.0f },
        { "BALANCE", true, 0.5f },
        { "Mix", false, 0.0f },
        { "BALANCE ", true, 0.0f },
        { "balance", true, 0.0f },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        // A fresh processor for each case, so one case's reset does not carry into the next.
        OvelanAudioProcessor processor;
        auto& parameter = parameterFor (processor, ParameterIndex::mix);
        // Starts at 0.9, away from both reset values.
        parameter.setValueNotifyingHost (0.9f);
        LoneKnob lone (test.name, parameter, test.small);

        lone.doubleClick();
        EXPECT_NEAR (parameter.get(), test.resetValue, 1.0e-6f);
    }
}

// The ring angle is value × sweep and the cap angle is (2 × value − 1) × the cap's stop. Worked at
// 0.25: FEED's ring stands at about 1.361 rad and its cap at −78.125 degrees; MIX's ring stands at
// about 1.571 rad and its cap at −90 degrees.
TEST (KnobAngles, FollowTheValueOnRingAndCap)
{
    struct Case
    {
        const char* name;
        bool small;
        float sweep, capMaxDegrees;
    };

    // Built on its own with the small flag, BALANCE takes the same sweep and cap stop as FEED; the
    // narrower ring is checked for the group-built knob further down.
    const Case cases[] = {
        { "FEED", true, smallSweep, 156.25f },
        { "BALANCE", true, smallSweep, 156.25f },
        { "MIX", false, bigSweep, 180.0f },
    };

    for (const auto& test : cases)
    {
        OvelanAudioProcessor processor;
        // The caption does not pick the parameter; every case here uses width.
        auto& parameter = parameterFor (processor, ParameterIndex::width);
        LoneKnob lone (test.name, parameter, test.small);

        for (const auto value : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (std::string (test.name) + " at " + std::to_string (value));
            parameter.setValueNotifyingHost (value);

            EXPECT_NEAR (lone.knob.getUpperKnob().getAngle(), value * test.sweep, 1.0e-5f);
            EXPECT_NEAR (degrees (lone.knob.getKnobButton().getCap().getAngle()), (2.0f * value - 1.0f) * test.capMaxDegrees, 1.0e-3f);
        }
    }
}

TEST (KnobAngles, AKnobBuiltAtAValueStartsThere)
{
    OvelanAudioProcessor processor;
    auto& parameter = parameterFor (processor, ParameterIndex::drive);
    parameter.setValueNotifyingHost (0.75f);
    LoneKnob lone ("DRIVE", parameter, true);

    EXPECT_NEAR (lone.knob.getUpperKnob().getAngle(), 0.75f * smallSweep, 1.0e-5f);
    EXPECT_NEAR (degrees (lone.knob.getKnobButton().getCap().getAngle()), 0.5f * 156.25f, 1.0e-3f);
}

// Starting from 0.2, a 20 px drag raises the ring by 0.6 rad. Writes from the message thread and
// from another thread during the drag leave ring and cap alone. After the release, 0.3 is shown
// again.
CONCURRENCY_TEST_F (SmallKnobs, AChangeWhileDraggingIsIgnoredAndTheNextIsTaken)
{
    auto& width = knob ("WIDTH");
    setFromElsewhere (width, 0.2f);

    {
        MouseGesture gesture (*editor, centre ("WIDTH"));
        gesture.dragBy ({ 0, -20 });
        const auto ringDuringDrag = width.getUpperKnob().getAngle();
        const auto capDuringDrag = width.getKnobButton().getCap().getAngle();

        // Automation fighting the drag, on the message thread and from another thread.
        setFromElsewhere (width, 0.9f);
        // Takes the host's path: set the raw value, then notify listeners from this thread. The
        // join ensures the notification has been sent before delivery is flushed.
        std::thread ([&width]
                     {
                         asHostParameter (width.getParameter()).setValue (0.95f);
                         width.getParameter()->sendValueChangedMessageToListeners (0.95f); })
            .join();
        // Delivers whatever the other thread queued, so the checks below see the result after
        // delivery, not a change that is merely still pending.
        ParameterFollower::deliverAllPending();

        EXPECT_EQ (width.getUpperKnob().getAngle(), ringDuringDrag);
        EXPECT_EQ (width.getKnobButton().getCap().getAngle(), capDuringDrag);

        // The drag carries on from where the ring is, not from the automated value.
        gesture.dragBy ({ 0, -10 });
        // The 10 extra pixels add 0.3 rad to the ring's own angle, not to the 0.9 or 0.95 sent in
        // the meantime.
        EXPECT_NEAR (width.getUpperKnob().getAngle(), ringDuringDrag + 0.3f, 1.0e-5f);
    }

    // The gesture has ended, so this change is taken.
    setFromElsewhere (width, 0.3f);
    EXPECT_NEAR (width.getUpperKnob().getAngle(), 0.3f * smallSweep, 1.0e-5f);
    // Worked: 0.3 gives (0.6 − 1) × 156.25 = −62.5 degrees on the cap.
    EXPECT_NEAR (degrees (width.getKnobButton().getCap().getAngle()), -0.4f * 156.25f, 1.0e-3f);
}

CONCURRENCY_TEST_F (SmallKnobs, AutomationFromAnotherThreadMovesRingAndCapOnTheMessageThread)
{
    auto& dark = knob ("DARK");
    auto* parameter = dark.getParameter();
    const auto ringBefore = dark.getUpperKnob().getAngle();

    // Makes 101 writes rising to 0.73, each set and announced from the host thread.
    std::thread host ([parameter]
                      {
                          for (int i = 0; i <= 100; ++i)
                          {
                              const auto value = 0.73f * static_cast<float> (i) / 100.0f;
                              asHostParameter (parameter).setValue (value);
                              parameter->sendValueChangedMessageToListeners (value);
                          } });
    host.join();

    // Nothing of the knob was touched on the host's thread.
    EXPECT_EQ (dark.getUpperKnob().getAngle(), ringBefore);

    // Runs the message loop until the last value shows; this is an assert, so a timeout ends the
    // test here.
    ASSERT_TRUE (pumpUntil ([&dark]
                            { return std::abs (dark.getUpperKnob().getAngle() - 0.73f * smallSweep) < 1.0e-5f; }));
    // Worked: (1.46 − 1) × 156.25 = 71.875 degrees.
    EXPECT_NEAR (degrees (dark.getKnobButton().getCap().getAngle()), (2.0f * 0.73f - 1.0f) * 156.25f, 1.0e-3f);
}

CONCURRENCY_TEST_F (SmallKnobs, AnyValueAHostSendsLeavesRingAndCapInRange)
{
    auto& feed = knob ("FEED");
    // The list covers NaN, both infinities, values outside 0 to 1, a huge value, negative zero and
    // 1. Listeners are only told of each value; the parameter itself is not set here.
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -3.0f, 7.5f, 1.0e30f, -0.0f, 1.0f };

    for (const auto value : values)
    {
        SCOPED_TRACE (value);

        // On the message thread and from another thread alike.
        feed.getParameter()->sendValueChangedMessageToListeners (value);
        std::thread ([&feed, value]
                     { feed.getParameter()->sendValueChangedMessageToListeners (value); })
            .join();
        // Each value arrives twice, once per thread, and the queued one is delivered before the
        // checks.
        ParameterFollower::deliverAllPending();

        const auto ring = feed.getUpperKnob().getAngle();
        const auto cap = feed.getKnobButton().getCap().getAngle();
        EXPECT_TRUE (std::isfinite (ring));
        EXPECT_TRUE (std::isfinite (cap));
        EXPECT_GE (ring, 0.0f);
        EXPECT_LE (ring, smallSweep);
        EXPECT_LE (std::abs (degrees (cap)), 156.25f + 1.0e-3f);
        // A snapshot of the whole editor must still paint with these values in place.
        EXPECT_TRUE (editor->createComponentSnapshot (editor->getLocalBounds()).isValid());
    }

    // Out of range shows as the nearest end; no number leaves the knob where it was.
    feed.getParameter()->sendValueChangedMessageToListeners (7.5f);
    // 7.5 is past 1, so the ring stands at the full small sweep.
    EXPECT_NEAR (feed.getUpperKnob().getAngle(), smallSweep, 1.0e-6f);
    feed.getParameter()->sendValueChangedMessageToListeners (std::numeric_limits<float>::quiet_NaN());
    // The ring was just put at its end by 7.5, and NaN leaves it at the full sweep.
    EXPECT_NEAR (feed.getUpperKnob().getAngle(), smallSweep, 1.0e-6f);
}

// A host's infinity leaves the parameter at its nearer end (JUCE clamps it there); ring and cap
// must stand there too, whichever thread the value came on.
struct InfinityCase
{
    const char* name;
    float sent;
    // The end the parameter should hold after the send: 1 for plus infinity, 0 for minus infinity.
    float end;
    bool fromAnotherThread;
};

const InfinityCase infinityCases[] = {
    { "PlusOnTheMessageThread", std::numeric_limits<float>::infinity(), 1.0f, false },
    { "MinusOnTheMessageThread", -std::numeric_limits<float>::infinity(), 0.0f, false },
    { "PlusFromAnotherThread", std::numeric_limits<float>::infinity(), 1.0f, true },
    { "MinusFromAnotherThread", -std::numeric_limits<float>::infinity(), 0.0f, true },
};

// googletest calls this to print a case in failure output, so the case's name is shown instead of
// the struct's raw bytes.
void PrintTo (const InfinityCase& test, std::ostream* out) { *out << test.name; }

class KnobInfinity : public SmallKnobs
    , public ::testing::WithParamInterface<InfinityCase>
{
};

CONCURRENCY_TEST_P (KnobInfinity, ShowsTheEndTheParameterHolds)
{
    const auto& test = GetParam();
    auto& feed = knob ("FEED");
    // Starts at 0.5, so reaching either end is a real move; the lambda below sends on this thread
    // or on a new one.
    setFromElsewhere (feed, 0.5f);
    auto* parameter = feed.getParameter();

    const auto hostSends = [parameter, value = test.sent]
    {
        asHostParameter (parameter).setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    };

    if (test.fromAnotherThread)
        std::thread (hostSends).join();
    else
        hostSends();

    ParameterFollower::deliverAllPending();

    // Compared exactly: the parameter must hold the end value itself.
    EXPECT_EQ (parameter->get(), test.end);
    EXPECT_NEAR (feed.getUpperKnob().getAngle(), test.end * smallSweep, 1.0e-6f);
    // Worked: the end 1 gives 156.25 degrees on the cap and the end 0 gives −156.25.
    EXPECT_NEAR (degrees (feed.getKnobButton().getCap().getAngle()), (2.0f * test.end - 1.0f) * 156.25f, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Ends, KnobInfinity, ::testing::ValuesIn (infinityCases), [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });

// Each value is written raw before any editor exists, so the knobs must bring what they read into
// range when they are built, not only when told of a change.
TEST (KnobLifetime, AnEditorOpenedAfterAHostWroteNonsenseStartsInRange)
{
    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), -5.0f, 5.0f, std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (value);
        OvelanAudioProcessor processor;
        // Sets the host-side value with no listener notification, since no editor is open yet.
        asHostParameter (processor.floatParameters->at (ParameterIndex::drive)).setValue (value);

        auto editor = openEditor (processor);
        auto& drive = findSmallKnob (*editor, "DRIVE")->getCompass().getKnob();
        const auto ring = drive.getUpperKnob().getAngle();
        const auto cap = drive.getKnobButton().getCap().getAngle();

        EXPECT_TRUE (ring >= 0.0f && ring <= smallSweep) << ring;
        EXPECT_TRUE (std::abs (degrees (cap)) <= 156.25f + 1.0e-3f) << cap;
        EXPECT_TRUE (editor->createComponentSnapshot (editor->getLocalBounds()).isValid());
    }
}

// At 0.8 the cap stands at (1.6 − 1) × 156.25 = 93.75 degrees, so its transform is a real turn.
// Across all three sizes it must keep that angle and fill its holder.
TEST_F (SmallKnobs, ResizingKeepsTheCapsAngleAndItsCentre)
{
    auto& bright = knob ("BRIGHT");
    setFromElsewhere (bright, 0.8f);
    const auto angle = bright.getKnobButton().getCap().getAngle();

    for (const auto& size : { juce::Point<int> (1500, 720), juce::Point<int> (800, 384), juce::Point<int> (1234, 999) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);

        auto& holder = bright.getKnobButton();
        auto& cap = holder.getCap();
        EXPECT_EQ (cap.getAngle(), angle);
        EXPECT_EQ (cap.getBounds(), holder.getLocalBounds());

        // The turn is about the holder's middle: the middle stays where it is.
        const auto middle = holder.getLocalBounds().toFloat().getCentre();
        // Maps the holder's middle through the cap's transform; a turn about that point leaves it
        // in place.
        const auto turned = middle.transformedBy (cap.getTransform());
        EXPECT_NEAR (turned.x, static_cast<float> (holder.getHeight()) * 0.5f, 1.0e-3f);
        EXPECT_NEAR (turned.y, static_cast<float> (holder.getWidth()) * 0.5f, 1.0e-3f);
        // At 93.75 degrees the transform cannot be the identity, so the centre check above is not
        // passing trivially.
        EXPECT_FALSE (cap.getTransform().isIdentity());
    }
}

// The knob has no bounds yet when the value changes. The cap's angle is therefore set at once, but
// its turning centre can only be placed at the first layout.
TEST (KnobLifetime, AChangeBeforeTheFirstLayoutIsAppliedAboutTheCentreLater)
{
    OvelanAudioProcessor processor;
    auto& parameter = parameterFor (processor, ParameterIndex::feedback);
    auto cap = juce::Drawable::createFromImageData (BinaryData::small_knob_cap_svg, BinaryData::small_knob_cap_svgSize);
    KnobWrapper knob ("FEED", 0.0f, 100.0f, 0.795f, cap.get(), true, true, 0.77f, 210.5f, 312.5f, 0.0f, &parameter);

    parameter.setValueNotifyingHost (1.0f);
    // Worked: the value 1 gives the cap its full 156.25 degrees, checked before any setBounds.
    EXPECT_NEAR (degrees (knob.getKnobButton().getCap().getAngle()), 156.25f, 1.0e-3f);

    knob.setBounds (0, 0, 120, 120);
    const auto& transform = knob.getKnobButton().getCap().getTransform();
    // In a 120 by 120 knob the cap holder is 60 by 60 at (30, 30), so (30, 30) is its middle in
    // its own space and the turn must leave that point in place.
    const auto middle = juce::Point<float> (30.0f, 30.0f).transformedBy (transform);
    EXPECT_NEAR (middle.x, 30.0f, 1.0e-3f);
    EXPECT_NEAR (middle.y, 30.0f, 1.0e-3f);
    EXPECT_EQ (knob.getKnobButton().getBounds(), juce::Rectangle<int> (30, 30, 60, 60));
    EXPECT_EQ (knob.getUpperKnob().getBounds(), juce::Rectangle<int> (0, 0, 120, 120));
}

TEST (KnobLifetime, ClosingTheEditorMidDragEndsTheGesture)
{
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);
    auto& drive = findSmallKnob (*editor, "DRIVE")->getCompass().getKnob();
    ProtocolRecorder recorder (*drive.getParameter());

    // Presses the ring directly with a synthesised left-button event at (40, 40); no mouse-up
    // follows.
    drive.getUpperKnob().mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 40.0f, 40.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &drive.getUpperKnob(), &drive.getUpperKnob(), juce::Time::getCurrentTime(), { 40.0f, 40.0f }, juce::Time::getCurrentTime(), 1, false));
    // Destroys the editor, and the ring with it, while the press is still held.
    editor.reset();

    // The host is not left inside a gesture that no mouse-up will ever end.
    EXPECT_EQ (recorder.shape(), "BvE");
}

// A host thread writes random values to all six small-knob parameters while 25 editors open and
// close on this thread, so listeners are added and removed under live automation.
CONCURRENCY_TEST (Stress, KnobsFollowAutomationFromAnotherThreadWhileEditorsOpenAndClose)
{
    OvelanAudioProcessor processor;
    std::atomic<bool> running{ true };
    std::atomic<int> writes{ 0 };

    // The host's audio thread, automating every small knob's parameter as fast as it can.
    std::thread host ([&]
                      {
                          // A fixed seed, so each run writes the same sequence of values.
                          juce::Random random (42);

                          while (running.load())
                          {
                              for (const auto index : { ParameterIndex::feedback, ParameterIndex::balance, ParameterIndex::width, ParameterIndex::drive, ParameterIndex::bright, ParameterIndex::dark })
                              {
                                  auto* parameter = processor.floatParameters->at (index);
                                  const auto value = random.nextFloat();
                                  asHostParameter (parameter).setValue (value);
                                  parameter->sendValueChangedMessageToListeners (value);
                              }

                              // Counts completed rounds of six writes; the main loop waits on this
                              // count.
                              writes.fetch_add (1);
                          } });

    for (int opening = 0; opening < 25; ++opening)
    {
        auto editor = openEditor (processor);
        // Each editor stays open for at least 20 more rounds of host writes.
        const auto target = writes.load() + 20;
        pumpUntil ([&]
                   { return writes.load() >= target; });
        // Every third opening pumps 20 instead of 1, so some editors deliver much of the queued
        // automation and others close while it still waits.
        pumpFor (opening % 3 == 0 ? 20 : 1);
        EXPECT_TRUE (editor->createComponentSnapshot ({ 0, 0, 200, 200 }).isValid());
    }

    // Stops the host loop, and the join waits for its last write, before the processor goes out of
    // scope.
    running.store (false);
    host.join();

    // Once every editor is gone nothing of theirs listens any more: a write reaches no knob (an
    // address checker would see one that stayed registered).
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    // A final write, delivered after every editor is gone. No check follows; the test relies on no
    // destroyed knob being reached.
    processor.floatParameters->at (ParameterIndex::feedback)->setValueNotifyingHost (0.5f);
    ParameterFollower::deliverAllPending();
}
// One editor size: the editor's width and height, the row's top offset, the side of each square
// group, and each group's top-left corner inside the row.
struct RowStep
{
    int editorWidth, editorHeight, rowTop, side;
    juce::Point<int> positions[6]; // FEED, BALANCE, WIDTH, DRIVE, BRIGHT, DARK, in the row
};

// The control row's own table at its three step sizes; the row starts below the top bar.
const RowStep rowSteps[] = {
    { 1000, 480, 50, 130, { { 284, 38 }, { 434, 38 }, { 583, 38 }, { 284, 202 }, { 434, 202 }, { 583, 202 } } },
    { 800, 384, 40, 104, { { 227, 31 }, { 347, 31 }, { 466, 31 }, { 227, 161 }, { 347, 161 }, { 466, 161 } } },
    { 1500, 720, 75, 195, { { 426, 58 }, { 651, 58 }, { 875, 58 }, { 426, 303 }, { 651, 303 }, { 875, 303 } } },
};

class SmallKnobPlaces : public ::testing::TestWithParam<RowStep>
{
};

TEST_P (SmallKnobPlaces, StandWhereTheControlRowPutsThem)
{
    const auto& step = GetParam();
    OvelanAudioProcessor processor;
    auto editor = openEditor (processor);
    editor->setSize (step.editorWidth, step.editorHeight);

    const char* captions[] = { "FEED", "BALANCE", "WIDTH", "DRIVE", "BRIGHT", "DARK" };

    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (captions[i]);
        auto* group = findSmallKnob (*editor, captions[i]);
        ASSERT_NE (group, nullptr);
        // Converts the group's bounds from its parent's space into editor space, so the expected
        // rectangle is the row position shifted down by rowTop.
        const auto inEditor = editor->getLocalArea (group->getParentComponent(), group->getBounds());
        // Worked at 1000 by 480: FEED sits at (284, 38 + 50) with side 130, giving (284, 88, 130,
        // 130) in the editor.
        EXPECT_EQ (inEditor, juce::Rectangle<int> (step.positions[i].x, step.positions[i].y + step.rowTop, step.side, step.side));
        EXPECT_TRUE (group->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P (Steps, SmallKnobPlaces, ::testing::ValuesIn (rowSteps), [] (const auto& testCase)
                          { return std::to_string (testCase.param.editorWidth) + "x" + std::to_string (testCase.param.editorHeight); });

TEST (SmallKnobGroup, CaptionOnTopKnobSquareBelowItCentredAcross)
{
    OvelanAudioProcessor processor;
    BasicButtonWrapper group (true, "WIDTH", processor.floatParameters->at (ParameterIndex::width));

    struct Case
    {
        int width, height;
        juce::Rectangle<int> caption, compass;
    };

    // A group narrower than 0.75 of its height lets the knob square overhang both sides.
    const Case cases[] = {
        { 130, 130, { 0, 0, 130, 19 }, { 16, 28, 97, 97 } },
        { 195, 195, { 0, 0, 195, 29 }, { 24, 42, 146, 146 } },
        { 50, 130, { 0, 0, 50, 19 }, { -23, 28, 97, 97 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    // Worked: at 130 by 130 the square is 97 (0.75 × 130 = 97.5, held as 97) and starts at (130 −
    // 97) / 2 = 16.5, held as 16. At width 50 the same square starts at −23.5, held as −23, so it
    // overhangs both sides.
    for (const auto& test : cases)
    {
        SCOPED_TRACE (std::to_string (test.width) + "x" + std::to_string (test.height));
        group.setSize (test.width, test.height);
        EXPECT_EQ (group.getCaption().getBounds(), test.caption);
        EXPECT_EQ (group.getCompass().getBounds(), test.compass);
        EXPECT_EQ (group.getCompass().getKnob().getBounds(), test.compass.withZeroOrigin());

        // The caption's text is as tall as its row, in the caption colour, centred.
        const auto& label = group.getCaption().getLabel();
        // A zero-height caption row skips the font-height check; bounds, colour and justification
        // are still checked.
        if (! test.caption.isEmpty())
        {
            EXPECT_EQ (label.getFont().getHeight(), static_cast<float> (test.caption.getHeight()));
        }
        EXPECT_EQ (label.getBounds(), test.caption.withZeroOrigin());
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff007d8f));
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        // The label only displays its text; neither a single nor a double click edits it.
        EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
    }

    // The knob sits on the group's compass, the caption above it in the child order.
    ASSERT_EQ (group.getNumChildComponents(), 2);
    // The compass comes first and the caption second, so the caption is painted over the knob
    // where they meet.
    EXPECT_EQ (group.getChildComponent (0), &group.getCompass());
    EXPECT_EQ (group.getChildComponent (1), &group.getCaption());
}

// At 200 by 200 the compass is a 150 square at (25, 44). The ring backdrop, blue or green by the
// flag, is expected to fill a 0.9 square offset by 0.052 and 0.022 of the side.
TEST (SmallKnobGroup, DrawsItsBackdropOverNinetyPercentOfTheSquareBehindTheKnob)
{
    OvelanAudioProcessor processor;

    for (const auto blue : { true, false })
    {
        SCOPED_TRACE (blue ? "blue" : "green");
        BasicButtonWrapper group (blue, "DRIVE", processor.floatParameters->at (ParameterIndex::drive));
        group.setSize (200, 200);
        auto& compass = group.getCompass();
        ASSERT_EQ (compass.getBounds(), juce::Rectangle<int> (25, 44, 150, 150));

        // The backdrop alone: the knob over it hidden.
        compass.getKnob().setVisible (false);
        const auto shown = compass.createComponentSnapshot (compass.getLocalBounds());

        // Cleared to transparent, then the chosen ring is drawn into 135 by 135 at (7.8, 3.3), the
        // placement the compass is expected to use.
        juce::Image expected (juce::Image::ARGB, 150, 150, true);
        {
            juce::Graphics g (expected);
            const auto backdrop = blue ? juce::Drawable::createFromImageData (BinaryData::small_knob_ring_svg, BinaryData::small_knob_ring_svgSize)
                                       : juce::Drawable::createFromImageData (BinaryData::small_knob_ring_green_svg, BinaryData::small_knob_ring_green_svgSize);
            backdrop->drawWithin (g, { 0.052f * 150.0f, 0.022f * 150.0f, 0.9f * 150.0f, 0.9f * 150.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
        }

        int drawn = 0;

        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 150; ++x)
            {
                const auto a = shown.getPixelAt (x, y);
                const auto b = expected.getPixelAt (x, y);
                // Compares alpha only, allowing one step per pixel; the assert stops at the first
                // wrong pixel.
                ASSERT_LE (std::abs (a.getAlpha() - b.getAlpha()), 1) << x << "," << y;
                drawn += a.getAlpha() > 0 ? 1 : 0;
            }

        // Without this count, two empty images would also pass the pixel loop.
        EXPECT_GT (drawn, 1000) << "the backdrop shows";

        // With the knob shown, the ring and cap lie over the backdrop.
        compass.getKnob().setVisible (true);
        // With the knob shown, the centre pixel must differ from the backdrop-only snapshot.
        EXPECT_NE (compass.createComponentSnapshot (compass.getLocalBounds()).getPixelAt (75, 75), shown.getPixelAt (75, 75));
    }
}

TEST (SmallKnobGroup, OnlyTheExactNameBalanceGetsTheCentredRing)
{
    OvelanAudioProcessor processor;
    // All four names share the balance parameter, so only the caption decides which ring is used.
    auto* parameter = processor.floatParameters->at (ParameterIndex::balance);

    for (const auto* name : { "BALANCE", "Balance", "BALANCE ", "FEED" })
    {
        SCOPED_TRACE (name);
        BasicButtonWrapper group (true, name, parameter);
        auto& knob = group.getCompass().getKnob();
        const auto balance = std::string (name) == "BALANCE";

        // BALANCE's ring starts at 218 degrees and sweeps 297, against 210 and 312 for the other
        // names; its cap stops at 148.5 instead of 156.25.
        EXPECT_NEAR (degrees (knob.getUpperKnob().getStart()), balance ? 218.0f : 210.0f, 1.0e-3f);
        EXPECT_NEAR (degrees (knob.getUpperKnob().getSweep()), balance ? 297.0f : 312.0f, 1.0e-3f);
        EXPECT_EQ (knob.getKnobButton().getCap().getMaxDegrees(), balance ? 148.5f : 156.25f);
    }
}

// Each single-pixel drag step must repaint something, and everything it repaints must lie within
// the FEED knob's rectangle in editor space.
TEST_F (SmallKnobs, ADragStepRepaintsOnlyTheKnobThatMoved)
{
    auto& feed = knob ("FEED");
    // The knob's rectangle in the coordinates of the editor the recorder is attached to.
    const auto knobInEditor = editor->getLocalArea (&feed, feed.getLocalBounds());
    auto& recorder = echovane::testing::RepaintRecorder::attachTo (*editor);

    MouseGesture gesture (*editor, centre ("FEED"));

    for (int step = 0; step < 5; ++step)
    {
        // Cleared at each step, so each step is judged only on its own repaints.
        recorder.clear();
        gesture.dragBy ({ 0, -1 });

        ASSERT_FALSE (recorder.areas.empty()) << "the ring must show the new value";
        EXPECT_TRUE (knobInEditor.contains (recorder.unionOfAreas())) << recorder.unionOfAreas().toString() << " outside " << knobInEditor.toString();
    }
}
} // namespace
