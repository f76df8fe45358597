#include "IsolatedRun.h"
#include "RawVst3Host.h"

#include "engine/ParameterIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace
{
using echovane::rawhost::ChildReport;
using echovane::rawhost::PluginInstance;
using echovane::rawhost::Vst3Module;
using Steinberg::int32;

// The thirteen parameters and JUCE's host bypass behind them.
constexpr int32 parameterCount = 14;

TEST (RawHostParameters, InfoOutsideTheRangeIsRefused)
{
    for (const int32 index : { -1, parameterCount, 1000 })
    {
        const auto outcome = echovane::rawhost::runIsolated ([index] (ChildReport& report)
                                                             {
            const Vst3Module module (echovane::rawhost::builtBinary());
            const PluginInstance plugin (module);
            auto& controller = plugin.controller();

            // The edges inside the range answer, so the index asked about is really outside it.
            report.step ("the indices inside the range");

            if (controller.getParameterCount() != parameterCount)
                report.problem ("the controller counts " + std::to_string (controller.getParameterCount()) + " parameters");

            Steinberg::Vst::ParameterInfo info{};

            if (controller.getParameterInfo (0, info) != Steinberg::kResultOk)
                report.problem ("index 0 was refused");

            if (controller.getParameterInfo (parameterCount - 1, info) != Steinberg::kResultOk
                || (info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) == 0)
                report.problem ("the last index is not the host's bypass");

            report.step ("index " + std::to_string (index));

            if (controller.getParameterInfo (index, info) == Steinberg::kResultOk)
                report.problem ("index " + std::to_string (index) + " was answered as a parameter"); });

        echovane::rawhost::expectCleanOutcome (outcome, "getParameterInfo (" + std::to_string (index) + ")");
    }
}

/** `text` as the VST3 interfaces carry text. */
std::array<Steinberg::Vst::TChar, 128> vstText (const std::string& text)
{
    std::array<Steinberg::Vst::TChar, 128> result{};

    for (size_t i = 0; i < text.size() && i < 127; ++i)
        result[i] = static_cast<Steinberg::Vst::TChar> (text[i]);

    return result;
}

// A host's generic editor hands the plug-in what the user types. Text that reads as no number is
// refused for every float parameter, in every spelling that reads so; a number is still taken.
TEST (RawHostParameters, TextThatIsNoNumberIsRefused)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const Vst3Module module (echovane::rawhost::builtBinary());
        const PluginInstance plugin (module);
        auto& controller = plugin.controller();

        for (const auto& spec : ParameterIndex::floatSpecs)
        {
            const std::string title (spec.id);
            const auto id = plugin.parameterId (title);
            report.step (title);

            for (const auto* typed : { "nan", "NaN", "-nan", "  nan", "nan%" })
            {
                auto text = vstText (typed);
                Steinberg::Vst::ParamValue value = 0.5;

                if (controller.getParamValueByString (id, text.data(), value) == Steinberg::kResultOk)
                    report.problem (title + ": \"" + typed + "\" was taken as the value " + std::to_string (value));
            }

            // The refusal is for text without a number only.
            auto number = vstText ("0.25");
            Steinberg::Vst::ParamValue value = 0.0;

            if (controller.getParamValueByString (id, number.data(), value) != Steinberg::kResultOk || std::abs (value - 0.25) > 1.0e-6)
                report.problem (title + ": \"0.25\" was not taken as 0.25");
        } });

    echovane::rawhost::expectCleanOutcome (outcome, "getParamValueByString");
}
} // namespace
