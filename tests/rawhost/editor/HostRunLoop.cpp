/*
 * Implements the Linux run loop the test host hands a plug-in's view, keeping descriptors and
 * timers in one list of registrations stamped with serials, where a timer is the entry whose fd is
 * -1. Every entry point asks accepts first, so that once retire has been called each call is
 * written to lateCalls and answered without effect. runUntil serves several loops on the calling
 * thread: it polls every registered descriptor of the loops not retired, then fires their due
 * timers, until the predicate holds or the deadline passes. Serials rather than pointers name
 * registrations across callbacks, since a handler may add or remove registrations while it is
 * called.
 */
#include "HostRunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <poll.h>

namespace echovane::rawhost
{
using namespace Steinberg;

namespace
{
// Milliseconds on the monotonic clock, so due times and deadlines do not jump with the wall clock.
double nowMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

HostRunLoop::HostRunLoop (std::string loopName)
    : name (std::move (loopName))
{
}

bool HostRunLoop::accepts (const char* call)
{
    if (! retired)
        return true;

    lateCalls.push_back (std::string (call) + " on " + name + ", which the host has freed");
    return false;
}

tresult PLUGIN_API HostRunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    // A retired loop answers kResultOk and registers nothing, so the plug-in goes on as usual and
    // only lateCalls shows the call.
    if (! accepts ("registerEventHandler"))
        return kResultOk;

    // A negative fd marks a timer entry, so a negative descriptor must be refused or it would be
    // counted and fired as a timer.
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;

    // Not referenced: the plug-in unregisters its handler before it lets it go.
    registrations.push_back ({ nextSerial++, handler, fd, 0, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (! accepts ("unregisterEventHandler"))
        return kResultOk;

    return removeAllOf (handler, false);
}

tresult PLUGIN_API HostRunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (! accepts ("registerTimer"))
        return kResultOk;

    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    // The cap keeps the cast to int from overflowing: 0xFFFFFFFF ms becomes 1073741824. The first
    // firing falls one interval from now.
    const auto interval = static_cast<int> (std::min<Linux::TimerInterval> (milliseconds, 1u << 30));
    registrations.push_back ({ nextSerial++, handler, -1, interval, nowMs() + interval });
    return kResultOk;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    if (! accepts ("unregisterTimer"))
        return kResultOk;

    return removeAllOf (handler, true);
}

tresult HostRunLoop::removeAllOf (FUnknown* handler, bool timers)
{
    const auto before = registrations.size();
    // Removes every registration of this handler of the asked kind; kInvalidArgument when none
    // matched, as on a second unregister of the same handler.
    registrations.erase (std::remove_if (registrations.begin(), registrations.end(), [handler, timers] (const Registration& r)
                                         { return r.handler == handler && (r.fd < 0) == timers; }),
                         registrations.end());
    return registrations.size() != before ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API HostRunLoop::queryInterface (const TUID queried, void** object)
{
    if (! accepts ("queryInterface"))
    {
        *object = nullptr;
        return kNoInterface;
    }

    if (FUnknownPrivate::iidEqual (queried, FUnknown::iid) || FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

void HostRunLoop::retire()
{
    retired = true;
}

int HostRunLoop::descriptorCount() const
{
    return static_cast<int> (std::count_if (registrations.begin(), registrations.end(), [] (const Registration& r)
                                            { return r.fd >= 0; }));
}

int HostRunLoop::timerCount() const
{
    return static_cast<int> (registrations.size()) - descriptorCount();
}

bool HostRunLoop::isRegistered (long serial) const
{
    return std::any_of (registrations.begin(), registrations.end(), [serial] (const Registration& r)
                        { return r.serial == serial; });
}

double HostRunLoop::nextTimerDueMs() const
{
    auto next = std::numeric_limits<double>::infinity();

    for (const auto& r : registrations)
        if (r.fd < 0)
            next = std::min (next, r.dueAtMs);

    return next;
}

void HostRunLoop::fireDueTimers (double now)
{
    // A copy: a handler may register or unregister while it is called.
    const auto snapshot = registrations;

    for (const auto& r : snapshot)
    {
        if (r.fd >= 0 || r.dueAtMs > now || retired || ! isRegistered (r.serial))
            continue;

        // The next due time is set before onTimer and counted from now, so a late timer fires once
        // rather than catching up: interval 16, due at 100, fired at 130, next due at 146.
        for (auto& live : registrations)
            if (live.serial == r.serial)
                live.dueAtMs = now + live.intervalMs;

        static_cast<Linux::ITimerHandler*> (r.handler)->onTimer();
    }
}

bool HostRunLoop::runUntil (const std::vector<HostRunLoop*>& loops, const std::function<bool()>& done, int timeoutMs)
{
    const auto giveUpAt = nowMs() + timeoutMs;

    while (! done())
    {
        const auto now = nowMs();

        if (now >= giveUpAt)
            return false;

        // Wait for the first descriptor to become ready or the next timer to fall due, and at
        // most a little while, so that `done` is asked again even when nothing comes.
        auto waitUntil = std::min (giveUpAt, now + 20.0);
        std::vector<pollfd> ready;
        std::vector<std::pair<HostRunLoop*, long>> owners;

        for (auto* loop : loops)
        {
            if (loop->retired)
                continue;

            waitUntil = std::min (waitUntil, loop->nextTimerDueMs());

            for (const auto& r : loop->registrations)
            {
                if (r.fd < 0)
                    continue;

                ready.push_back ({ r.fd, POLLIN, 0 });
                owners.emplace_back (loop, r.serial);
            }
        }

        // Rounding up keeps a timer due in 0.3 ms from giving a zero wait that would spin; a timer
        // already due gives 0.
        const auto waitMs = static_cast<int> (std::ceil (std::max (0.0, waitUntil - now)));

        // With no descriptors poll only sleeps for waitMs; an error return falls through to the
        // timers.
        if (::poll (ready.data(), ready.size(), waitMs) > 0)
        {
            for (size_t i = 0; i < ready.size(); ++i)
            {
                // POLLERR and POLLHUP come back even though only POLLIN was asked, and the handler
                // is called for them too, so it sees a closed or broken descriptor.
                if ((ready[i].revents & (POLLIN | POLLERR | POLLHUP)) == 0)
                    continue;

                auto* loop = owners[i].first;

                // Called only while still registered: an earlier call may have changed the set.
                if (loop->retired || ! loop->isRegistered (owners[i].second))
                    continue;

                // The registration is looked up again by serial, since earlier handlers may have
                // changed the vector.
                for (const auto& r : loop->registrations)
                {
                    if (r.serial == owners[i].second)
                    {
                        auto* handler = static_cast<Linux::IEventHandler*> (r.handler);
                        handler->onFDIsSet (r.fd);
                        break;
                    }
                }
            }
        }

        for (auto* loop : loops)
            if (! loop->retired)
                loop->fireDueTimers (nowMs());
    }

    // True as soon as done holds, even on the first check before anything is served.
    return true;
}
} // namespace echovane::rawhost
