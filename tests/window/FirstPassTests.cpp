#include "BundleFixture.h"
#include "EditorWindow.h"
#include "OwnedEditor.h"
#include "PluginLoader.h"
#include "support/BrowserLaunchRecorder.h"
#include "support/ConcurrencyTests.h"
#include "support/MessagePump.h"

#include <sys/resource.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define ECHOVANE_SHADOWED_MEMORY 1
#elif defined(__SANITIZE_THREAD__)
#define ECHOVANE_SHADOWED_WRITES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ECHOVANE_SHADOWED_MEMORY 1
#elif __has_feature(thread_sanitizer)
#define ECHOVANE_SHADOWED_WRITES 1
#endif
#endif

namespace
{
/** How many page faults a pass may take. AddressSanitizer keeps a shadow of all memory that the
    system maps as it is first read, so a sanitized bundle takes a few faults of the sanitizer's
    own; the line itself takes none (it would take one per block: 512 stereo frames fill a page).
    The build users get takes none at all. ThreadSanitizer's shadow of the line is first written
    with the line itself, a few faults in every block, so there the count says nothing about the
    line: the pass runs for the hand-over between the preparing and the processing thread, and
    no bound is set. */
std::optional<long> faultsAllowedIn (int blocks)
{
#if ECHOVANE_SHADOWED_WRITES
    juce::ignoreUnused (blocks);
    return std::nullopt;
#elif ECHOVANE_SHADOWED_MEMORY
    return blocks / 8;
#else
    juce::ignoreUnused (blocks);
    return 0;
#endif
}

/** Minor page faults the calling thread has taken so far. */
long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** What the processing thread met on its first full pass through the line. */
struct Pass
{
    long faults = 0;
    int blocksWithFaults = 0;
    int firstBlockWithAFault = -1;
};

/** One thread's word to another that it may go on. */
class Go
{
public:
    void give()
    {
        const std::scoped_lock lock (mutex);
        given = true;
        changed.notify_all();
    }

    void await()
    {
        std::unique_lock lock (mutex);
        changed.wait (lock, [this]
                      { return given; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool given = false;
};

/** Plays `blocks` blocks on a thread of its own, as a host's audio thread does, and counts the
    page faults taken inside processBlock. Before the count, the thread warms itself (its stack,
    the host's buffers) on blocks at the preparation `warmRate`, then the host prepares again at
    `rate`: that preparation sizes the line afresh, and the count covers everything after it.

    Half-way through, the processing thread waits while the message thread does what a user does
    in the middle of playback (`midway`): here, opening the editor for the first time and opening
    a web page. Whatever that starts, the second half of the line is then written as the first. */
Pass firstPassAfterPreparation (juce::AudioPluginInstance& plugin, double warmRate, double rate, int blockSize, int blocks, const std::function<void()>& midway)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            audio.setSample (channel, i, random.nextFloat() - 0.5f);

    const auto input = audio;

    plugin.prepareToPlay (warmRate, blockSize);

    std::thread ([&]
                 {
                     for (int b = 0; b < 64; ++b)
                     {
                         audio.makeCopyOf (input, true);
                         plugin.processBlock (audio, midi);
                     } })
        .join();

    plugin.prepareToPlay (rate, blockSize);

    Pass pass;
    Go halfWay, goOn;
    std::thread processing ([&]
                            {
                                for (int b = 0; b < blocks; ++b)
                                {
                                    if (b == blocks / 2)
                                    {
                                        halfWay.give();
                                        goOn.await();
                                    }

                                    audio.makeCopyOf (input, true);
                                    const auto before = minorFaultsOfThisThread();
                                    plugin.processBlock (audio, midi);
                                    const auto taken = minorFaultsOfThisThread() - before;

                                    if (taken > 0)
                                    {
                                        pass.faults += taken;
                                        ++pass.blocksWithFaults;

                                        if (pass.firstBlockWithAFault < 0)
                                            pass.firstBlockWithAFault = b;
                                    }
                                } });

    halfWay.await();
    midway();
    goOn.give();
    processing.join();

    plugin.releaseResources();
    return pass;
}

struct FirstPassCase
{
    const char* name;
    double warmRate;
    double rate;
};

void PrintTo (const FirstPassCase& c, std::ostream* out) { *out << c.name; }

class FirstPassThroughTheLine : public ::testing::TestWithParam<FirstPassCase>
{
};

// The preparation maps every page of the 40-second line; the audio thread then writes its way
// through all of them in the first 40 s without the system having to map a single one, even when
// the editor opens for the first time in the process and a web page opens while it plays: both
// start programs (the windowing asks the desktop's settings where no settings daemon answers;
// the browser), and a fork of the host would write-protect every page of it.
CONCURRENCY_TEST_P (FirstPassThroughTheLine, TakesNoPageFaultOnTheProcessingThread)
{
    const auto& c = GetParam();
    constexpr int blockSize = 512;
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "JUCE's windowing asks gsettings only where it is installed (package libglib2.0-bin)";

    const echovane::testing::BrowserLaunchRecorder browser;
    auto plugin = echovane::testing::loadBuiltBundle (c.warmRate, blockSize);
    plugin->enableAllBuses();
    echovane::host::applyAssignments (*plugin, { "TempoChanger=1", "MS=0.1", "Feedback=0.5" });

    echovane::host::OwnedEditor editor;
    std::unique_ptr<echovane::host::EditorWindow> window;
    const std::string page = "https://www.kestrinstudio.example/while-playing";

    // One block beyond 40 s: the write position has come round to the start again.
    const auto blocks = static_cast<int> (40.0 * c.rate) / blockSize + 1;
    const auto pass = firstPassAfterPreparation (*plugin, c.warmRate, c.rate, blockSize, blocks, [&]
                                                 {
                                                     editor.reset (plugin->createEditorIfNeeded());
                                                     ASSERT_NE (editor, nullptr);
                                                     window = std::make_unique<echovane::host::EditorWindow> (plugin->getName(), *editor);
                                                     EXPECT_TRUE (echovane::testing::pumpUntil ([&]
                                                                                                { return editor->getWidth() == 1000 && editor->getHeight() == 480; }))
                                                         << "the editor never came up";
                                                     EXPECT_TRUE (juce::URL (page).launchInDefaultBrowser());
                                                     EXPECT_EQ (browser.launchesSoFar(), std::vector<std::string>{ page }); });

    window.reset();
    editor.reset();

    if (const auto allowed = faultsAllowedIn (blocks))
    {
        EXPECT_LE (pass.faults, *allowed) << pass.blocksWithFaults << " of " << blocks << " blocks took page faults, the first at block "
                                          << pass.firstBlockWithAFault;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          FirstPassThroughTheLine,
                          ::testing::Values (FirstPassCase{ "At48kHz", 44100.0, 48000.0 },
                                             FirstPassCase{ "At44kHzAfter48kHz", 48000.0, 44100.0 },
                                             FirstPassCase{ "At192kHz", 48000.0, 192000.0 }),
                          [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });
} // namespace
