#pragma once

#include "MessagePump.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <set>

namespace echovane::testing
{
/** The bound on closing an editor (or its update notice) whatever its update check's request
    is doing. Closing never waits for the network, so a notice closes in well under a millisecond
    and a window with its editor in a few; the bound only keeps a loaded machine, a Debug or a
    sanitizer build from failing the test (a window took 310 ms under AddressSanitizer beside a
    second run of the suite), and stays below what a close that waits would take (curl's
    one-second poll, the five-second connection time-out or a hanging name lookup). The tests
    also check that the request is still running once closing has returned. */
constexpr double closingBoundMs = 750.0;

/** How many threads this process has, as the system lists them. (The update check's thread
    name is longer than Linux keeps, so it cannot be told apart by name.) */
inline int threadsInProcess()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** JUCE starts its timer thread from the message loop once the first timer runs, and keeps it.
    A test that counts threads around code that starts timers has it started before counting. */
inline void startJucesTimerThread()
{
    struct Ticking final : juce::Timer
    {
        void timerCallback() override {}
    } ticking;

    ticking.startTimer (1000);
    pumpFor (50);
}

/** The system's ids of this process's threads. Counting by ids rather than by number keeps a
    thread of earlier work that is still on its way out (a check that has ended takes a moment
    to leave the system's list, on a loaded machine a long one) from being counted as this
    test's. */
inline std::set<int> threadIdsInProcess()
{
    std::set<int> ids;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        ids.insert (entry.getFile().getFileName().getIntValue());

    return ids;
}

/** How many threads of this process were not among `earlier`. */
inline int threadsStartedSince (const std::set<int>& earlier)
{
    const auto now = threadIdsInProcess();
    return static_cast<int> (std::count_if (now.begin(), now.end(), [&earlier] (int id)
                                            { return earlier.count (id) == 0; }));
}

/** Whether, within a bound, every thread started since `earlier` has ended and at least `ended`
    of those in `earlier` have too. */
inline bool threadsSettleWithin (const std::set<int>& earlier, int ended = 0, int timeoutMs = 20000)
{
    return pumpUntil ([&earlier, ended]
                      {
                          const auto now = threadIdsInProcess();
                          return static_cast<int> (now.size()) <= static_cast<int> (earlier.size()) - ended
                              && std::includes (earlier.begin(), earlier.end(), now.begin(), now.end()); },
                      timeoutMs);
}
} // namespace echovane::testing
