#pragma once

#include "Vst3Interfaces.h"

#include <functional>
#include <string>
#include <vector>

namespace echovane::rawhost
{
/** The run loop a Linux host hands a plug-in's view (Steinberg::Linux::IRunLoop): the plug-in
    registers its file descriptors and timers, and the host's GUI thread calls them back. Here that
    thread is the test's own: the loops are served only while the test runs them (runUntil).

    A host that frees its loop while the plug-in still holds it is played by retiring the loop
    rather than freeing it: the object stays, so that every call the plug-in still makes into it
    is seen and reported instead of landing in freed memory by chance. */
class HostRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    /** `name` tells the loops apart in reports. */
    explicit HostRunLoop (std::string name);
    virtual ~HostRunLoop() = default;

    HostRunLoop (const HostRunLoop&) = delete;
    HostRunLoop& operator= (const HostRunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** object) override;
    // Owned by the test, which outlives every view it is handed to; nothing counts references.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    /** The host lets go of the loop (frees it, in a real host): it is served no more, and any
        later call into it is a call into freed host memory. */
    void retire();
    bool isRetired() const { return retired; }

    /** The calls the plug-in made into the loop after it was retired, one line each. */
    const std::vector<std::string>& callsAfterRetirement() const { return lateCalls; }

    /** How many file descriptors and timers are registered now. */
    int descriptorCount() const;
    int timerCount() const;

    /** Serves every loop in `loops` that is not retired (ready descriptors, due timers) on the
        calling thread until `done` holds; false when it still does not after `timeoutMs`. */
    static bool runUntil (const std::vector<HostRunLoop*>& loops, const std::function<bool()>& done, int timeoutMs);

private:
    struct Registration
    {
        long serial;
        Steinberg::FUnknown* handler;
        int fd;
        int intervalMs;
        double dueAtMs;
    };

    std::string name;
    std::vector<Registration> registrations;
    long nextSerial = 1;
    bool retired = false;
    std::vector<std::string> lateCalls;

    /** True when the call may go on; false (and noted) when the loop is retired. */
    bool accepts (const char* call);
    bool isRegistered (long serial) const;
    Steinberg::tresult removeAllOf (Steinberg::FUnknown* handler, bool timers);
    /** Calls the timers that are due now. */
    void fireDueTimers (double nowMs);
    double nextTimerDueMs() const;
};
} // namespace echovane::rawhost
