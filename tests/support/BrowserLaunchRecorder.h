#pragma once

#include "MessagePump.h"
#include "PrivateFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace echovane::testing
{
/** Puts a recording `xdg-open` first on the PATH of this process, so every browser launch JUCE
    makes (it runs `xdg-open <address>` through the shell on Linux) is written to a file instead of
    opening anything. The stand-in can also fail, as a missing browser does; then the shell's
    other browsers are stand-ins that fail too, so nothing real ever opens.

    The folder is this recorder's alone (a PrivateFolder), so test processes started together
    never share a record. Every process started while the recorder stands inherits a pipe of the
    recorder's (the launch line): the recorder knows that every launch made so far has ended, and
    so has been recorded, when the last holder of that pipe is gone, and waits for that rather
    than for a time. PATH is restored and the folder removed when the recorder goes. */
class BrowserLaunchRecorder final
{
public:
    explicit BrowserLaunchRecorder (bool launchSucceeds = true)
        : privateFolder ("echovane-browser")
        , folder (privateFolder.getFile())
    {
        writeStandIn ("xdg-open", "printf '%s\\n' \"$1\" >> '" + record().getFullPathName() + "'\nexit " + juce::String (launchSucceeds ? 0 : 1));

        for (const auto* otherBrowser : { "firefox", "mozilla", "google-chrome", "chromium-browser", "opera", "konqueror" })
            writeStandIn (otherBrowser, "exit 1");

        const auto* path = std::getenv ("PATH");
        previousPath = path != nullptr ? path : "";
        ::setenv ("PATH", (folder.getFullPathName().toStdString() + ":" + previousPath).c_str(), 1);
    }

    ~BrowserLaunchRecorder()
    {
        // A launch still on its way would write into a folder that is gone.
        waitUntilNoLaunchIsUnderWay();
        ::setenv ("PATH", previousPath.c_str(), 1);
    }

    BrowserLaunchRecorder (const BrowserLaunchRecorder&) = delete;
    BrowserLaunchRecorder& operator= (const BrowserLaunchRecorder&) = delete;

    /** The addresses recorded so far, in the order the launches wrote them. */
    std::vector<std::string> launches() const
    {
        std::vector<std::string> lines;

        for (const auto& line : juce::StringArray::fromLines (record().loadFileAsString()))
            if (line.isNotEmpty())
                lines.push_back (line.toStdString());

        return lines;
    }

    /** Waits (bounded) until at least `count` launches have been recorded. */
    std::vector<std::string> waitForLaunches (size_t count, int timeoutMs = 10000) const
    {
        pumpUntil ([&]
                   { return launches().size() >= count; },
                   timeoutMs);
        return launches();
    }

    /** Every launch made before this call, once each has run to its end (see `launchLine`). */
    std::vector<std::string> launchesSoFar() const
    {
        waitUntilNoLaunchIsUnderWay();
        launchLine = std::make_unique<LaunchLine>();
        return launches();
    }

private:
    void writeStandIn (const char* name, const juce::String& body) const
    {
        const auto script = folder.getChildFile (name);
        script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        script.setExecutePermission (true);
    }

    /** The write end of a pipe that every process started from this one inherits, as long as the
        recorder holds it: a browser launch (through all the programs it runs in turn) and any
        other child. Once the recorder lets go of its own end, the read end reports its end only
        when the last process holding it has ended. */
    class LaunchLine
    {
    public:
        LaunchLine()
        {
            if (::pipe2 (ends, O_CLOEXEC) != 0 || ::fcntl (ends[1], F_SETFD, 0) != 0)
                throw std::runtime_error ("cannot make the pipe that follows the browser launches");
        }

        ~LaunchLine()
        {
            closeWriteEnd();
            ::close (ends[0]);
        }

        LaunchLine (const LaunchLine&) = delete;
        LaunchLine& operator= (const LaunchLine&) = delete;

        void closeWriteEnd()
        {
            if (ends[1] >= 0)
                ::close (std::exchange (ends[1], -1));
        }

        /** After closeWriteEnd: whether every process that took the write end has ended. */
        bool everyHolderHasEnded() const
        {
            pollfd readEnd{ ends[0], POLLIN, 0 };

            if (::poll (&readEnd, 1, 0) <= 0)
                return false;

            char byte = 0;
            return ::read (ends[0], &byte, 1) == 0;
        }

    private:
        int ends[2] = { -1, -1 };
    };

    void waitUntilNoLaunchIsUnderWay() const
    {
        launchLine->closeWriteEnd();

        if (! pumpUntil ([this]
                         { return launchLine->everyHolderHasEnded(); }))
            ADD_FAILURE() << "a browser launch (or another program started by the test) never ended";
    }

    juce::File record() const { return folder.getChildFile ("launches.txt"); }

    const PrivateFolder privateFolder;
    const juce::File& folder;
    mutable std::unique_ptr<LaunchLine> launchLine = std::make_unique<LaunchLine>();
    std::string previousPath;
};
} // namespace echovane::testing
