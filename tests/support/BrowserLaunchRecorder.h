#pragma once

#include "MessagePump.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace echovane::testing
{
/** Puts a recording `xdg-open` first on the PATH of this process, so every browser launch JUCE
    makes (it runs `xdg-open <address>` through the shell on Linux) is written to a file instead of
    opening anything. The stand-in can also fail, as a missing browser does; then the shell's
    other browsers are stand-ins that fail too, so nothing real ever opens.

    The folder is this recorder's alone: made by mkdtemp, which creates it under a name no other
    process holds, so test processes started together never share a record. Every launch carries
    the folder in its PATH, and that is how the recorder knows which processes are launches still
    on their way. PATH and the folder are restored and removed when the recorder goes. */
class BrowserLaunchRecorder final
{
public:
    explicit BrowserLaunchRecorder (bool launchSucceeds = true)
        : folder (makePrivateFolder())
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
        folder.deleteRecursively();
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

    /** Every launch made before this call, once each has run to its end: a launch is a process
        that carries this recorder's folder in its PATH, so the wait is over when none is left. */
    std::vector<std::string> launchesSoFar() const
    {
        waitUntilNoLaunchIsUnderWay();
        return launches();
    }

    /** The processes of this machine, other than this one, that carry the folder in their
        environment: this recorder's launches (and any other child started while it stands) that
        have not yet ended. */
    std::vector<int> launchesUnderWay() const
    {
        std::vector<int> found;
        const auto needle = folder.getFullPathName().toStdString();

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto pid = entry.getFile().getFileName().getIntValue();

            if (pid <= 0 || pid == static_cast<int> (::getpid()))
                continue;

            // Unreadable (another user's) or empty (a zombie's) environments are no launch under
            // way. The system gives its process files no size, so they are read to their end.
            juce::FileInputStream environ (entry.getFile().getChildFile ("environ"));
            juce::MemoryBlock environment;

            if (environ.openedOk() && environ.readIntoMemoryBlock (environment) > 0)
            {
                const auto* begin = static_cast<const char*> (environment.getData());
                const auto* end = begin + environment.getSize();

                if (std::search (begin, end, needle.begin(), needle.end()) != end)
                    found.push_back (pid);
            }
        }

        return found;
    }

private:
    static juce::File makePrivateFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("echovane-browser-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a private folder for the browser launches");

        return juce::File (pattern);
    }

    void writeStandIn (const char* name, const juce::String& body) const
    {
        const auto script = folder.getChildFile (name);
        script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        script.setExecutePermission (true);
    }

    void waitUntilNoLaunchIsUnderWay() const
    {
        if (! pumpUntil ([&]
                         { return launchesUnderWay().empty(); }))
            ADD_FAILURE() << launchesUnderWay().size() << " browser launches never ended";
    }

    juce::File record() const { return folder.getChildFile ("launches.txt"); }

    const juce::File folder;
    std::string previousPath;
};
} // namespace echovane::testing
