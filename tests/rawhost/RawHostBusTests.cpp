/*
 * Two checks of the built plug-in's audio buses, as a bare host sees them. The first reads the bus
 * info of the main input and output. The second turns on only the default-active buses and runs
 * three seconds of audio through the delay. Each check runs in a lambda handed to runIsolated,
 * which passes it a ChildReport: step names the stage under way, problem records each failure, and
 * expectCleanOutcome judges the result. The module is declared before the instance that is made
 * from its factory, so the instance is destroyed first.
 */
#include "IsolatedRun.h"
#include "RawVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using echovane::rawhost::ChildReport;
using echovane::rawhost::PluginInstance;
using echovane::rawhost::StereoBlock;
using echovane::rawhost::Vst3Module;
using Steinberg::int32;
namespace Vst = Steinberg::Vst;

constexpr double sampleRate = 48000.0;
constexpr int32 blockLength = 512;

// Turns a VST3 UTF-16 name into ASCII for comparison. It stops at the terminator or after 128
// units, and turns any unit at or above 128 into '?', so a bus named "Input" compares equal to
// "Input".
std::string utf8Name (const Vst::String128 name)
{
    std::string result;

    for (int i = 0; i < 128 && name[i] != 0; ++i)
        result += name[i] < 128 ? static_cast<char> (name[i]) : '?';

    return result;
}

// Hosts that activate only what the plug-in asks for read this: both main buses must ask.
TEST (RawHostBuses, BothMainBusesAreStereoAndDefaultActive)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const Vst3Module module (echovane::rawhost::builtBinary());
        const PluginInstance plugin (module);
        auto& component = plugin.component();

        // Input is checked before output, and each name is also the bus name the plug-in is
        // expected to report.
        for (const auto& [direction, name] : { std::pair{ Vst::kInput, "Input" }, std::pair{ Vst::kOutput, "Output" } })
        {
            report.step (std::string ("the bus info of ") + name);

            if (const auto count = component.getBusCount (Vst::kAudio, direction); count != 1)
                report.problem (std::string (name) + ": " + std::to_string (count) + " audio buses");

            Vst::BusInfo info{};

            if (component.getBusInfo (Vst::kAudio, direction, 0, info) != Steinberg::kResultOk)
            {
                report.problem (std::string (name) + ": no bus info");
                // Without bus info, the name, channel and flag checks have nothing to read, so
                // they are skipped for this direction.
                continue;
            }

            if (utf8Name (info.name) != name)
                report.problem (std::string (name) + ": named \"" + utf8Name (info.name) + "\"");

            if (info.channelCount != 2 || info.busType != Vst::kMain)
                report.problem (std::string (name) + ": not a stereo main bus");

            if ((info.flags & Vst::BusInfo::kDefaultActive) == 0)
                report.problem (std::string (name) + ": not marked default-active");
        } });

    // The label names this check in the failure message when the isolated run reports a problem.
    echovane::rawhost::expectCleanOutcome (outcome, "bus info");
}

// A host that turns on only the buses marked default-active, and sets up nothing else, hears the
// input and its echoes: one impulse in, three seconds of blocks out.
TEST (RawHostBuses, AHostActivatingOnlyDefaultActiveBusesHearsTheDelay)
{
    const auto outcome = echovane::rawhost::runIsolated ([] (ChildReport& report)
                                                         {
        const Vst3Module module (echovane::rawhost::builtBinary());
        PluginInstance plugin (module);

        report.step ("activating the default-active buses");

        // Two means one input bus and one output bus. activateDefaultActiveBuses throws HostError
        // if activating a flagged bus is refused.
        if (const auto activated = plugin.activateDefaultActiveBuses(); activated != 2)
            report.problem (std::to_string (activated) + " buses are marked default-active");

        report.step ("setupProcessing");

        if (plugin.setupProcessing (sampleRate, blockLength) != Steinberg::kResultOk)
            report.problem ("setupProcessing was refused");

        // Activates the component and then starts processing; either refusal throws HostError
        // instead of returning a result.
        plugin.startProcessing();

        // The defaults delay by half a second; anything after the first 100 ms is an echo.
        constexpr auto echoesFrom = static_cast<int> (sampleRate / 10.0);
        // 3 * 48000 = 144000 samples, divided by 512 with integer division, gives 281 blocks.
        constexpr auto blocks = static_cast<int> (3.0 * sampleRate) / blockLength;
        float inputHeard = 0.0f;
        float echoHeard = 0.0f;
        int nonFinite = 0;

        for (int i = 0; i < blocks; ++i)
        {
            report.step ("block " + std::to_string (i));
            // A new block on each pass, so every input after block 0 stays silent and any later
            // output comes from the plug-in's own delay line.
            StereoBlock block (blockLength, sampleRate);

            if (i == 0)
                block.fillInputWithImpulse();

            // Filling the output with NaN before processing makes every sample the plug-in fails
            // to write count in nonFiniteOutputSamples.
            block.poisonOutput();

            if (plugin.processor().process (block.data) != Steinberg::kResultOk)
                report.problem ("block " + std::to_string (i) + " was refused");

            nonFinite += block.nonFiniteOutputSamples();

            // Block 0 holds the impulse itself, so its whole-block peak is the dry input heard.
            if (i == 0)
                inputHeard = block.outputPeak();

            // The start index maps the 4800-sample echo threshold into this block. Block 0 asks
            // from sample 4800, past its 512 samples, so it adds nothing; block 9 starts at 4800 -
            // 4608 = 192; from block 10 on the index is negative and outputPeak reads the whole
            // block.
            echoHeard = std::max (echoHeard, block.outputPeak (echoesFrom - i * blockLength));
        }

        // outputPeak passes over NaN, because std::max keeps its first argument when the
        // comparison with NaN is false, so non-finite output is counted separately here.
        if (nonFinite > 0)
            report.problem (std::to_string (nonFinite) + " output samples are not finite");

        if (! (inputHeard > 0.1f))
            report.problem ("the impulse was not heard: peak " + std::to_string (inputHeard));

        if (! (echoHeard > 0.05f))
            report.problem ("no echo was heard: peak " + std::to_string (echoHeard));

        report.step ("shutting down");
        // Stopping here makes the shutdown its own reported step; the instance's destructor then
        // finds nothing left to stop.
        plugin.stopProcessing(); });

    echovane::rawhost::expectCleanOutcome (outcome, "a host following the default-active flag");
}
} // namespace
