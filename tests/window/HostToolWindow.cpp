/*
 * Runs the host tool as a child process and reads its stdout and stderr back from one log file in
 * a private folder. The constructor spawns it with both streams sent to that log. close sends
 * SIGTERM and pumps the message loop while polling for the exit. The destructor kills and reaps
 * any process close did not end. log, lineStartingWith and closingValueOf re-read the whole log on
 * each call, so they see whatever the host has written by then.
 */
#include "HostToolWindow.h"

#include "support/JuceAssertions.h"
#include "support/MessagePump.h"
#include "support/SpawnedProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace echovane::testing
{
namespace
{
// Long enough for any test; the host closes itself then even if the test never does.
constexpr const char* secondsToStayOpen = "300";
} // namespace

HostToolWindow::HostToolWindow (const std::map<juce::String, juce::String>& environment)
{
    // Standard-string copy of the extra variables, the form spawnProcess takes.
    std::map<std::string, std::string> variables;

    for (const auto& [name, value] : environment)
        variables[name.toStdString()] = value.toStdString();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    const auto logPath = logFile().getFullPathName().toStdString();
    // The child opens the log truncated, so each host starts with an empty log; stderr is then
    // duplicated onto the same descriptor, so both streams land in one file in the order written.
    posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&files, STDOUT_FILENO, STDERR_FILENO);

    pid = spawnProcess ({ ECHOVANE_HOST_PATH, "open", ECHOVANE_BUNDLE_DIR, "--seconds", secondsToStayOpen }, variables, &files);
    posix_spawn_file_actions_destroy (&files);
}

HostToolWindow::~HostToolWindow()
{
    // pid is not positive when no process started or close has already reaped it, so only a live
    // child is killed here; waitpid then reaps it.
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool HostToolWindow::close()
{
    if (pid <= 0)
        return false;

    ::kill (pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;

    // The host answers within moments; a bound keeps a hung one from hanging the test.
    pumpUntil ([&]
               { return (ended = ::waitpid (pid, &status, WNOHANG)) != 0; },
               30000);

    // ended stays 0 when the 30 s bound runs out, or is -1 if waitpid failed; pid is kept in both
    // cases, so the destructor still kills the process.
    if (ended != pid)
        return false;

    pid = -1;
    // A host ended by a signal, or exiting with anything but 0, counts as not closing cleanly.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

juce::String HostToolWindow::log() const
{
    return withoutToleratedReports (logFile().loadFileAsString(), "echovane-host open");
}

juce::String HostToolWindow::whatItIsDoing() const
{
    if (pid <= 0)
        return "not started";

    juce::StringArray threads;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/task"), false, "*", juce::File::findDirectories))
    {
        const auto task = entry.getFile();
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        // The state letter is read after the last ')' in stat, because the command name inside the
        // parentheses can itself contain spaces or ')'.
        const auto state = stat.fromLastOccurrenceOf (")", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
        threads.add (task.getChildFile ("comm").loadFileAsString().trim() + " " + state + " " + task.getChildFile ("wchan").loadFileAsString().trim());
    }

    // No task directories listed means /proc no longer shows the process.
    return threads.isEmpty() ? juce::String ("gone") : threads.joinIntoString ("; ");
}

juce::String HostToolWindow::lineStartingWith (const juce::String& start) const
{
    for (const auto& line : juce::StringArray::fromLines (log()))
        if (line.startsWith (start))
            return line;

    return {};
}

std::optional<double> HostToolWindow::closingValueOf (const juce::String& parameterName) const
{
    // "   3  id 12345       Feedback       default 0.2200000  value 0.4400000  "44 %""
    for (const auto& line : juce::StringArray::fromLines (log()))
    {
        // Quoted text such as the percent column stays one token, and removeEmptyStrings drops the
        // empty tokens left by runs of blanks, so in the sample line word 0 is 3 and word 3 is
        // Feedback.
        auto words = juce::StringArray::fromTokens (line, " ", "\"");
        words.removeEmptyStrings();

        // Only rows starting with a number that name the parameter as their fourth word count, so
        // the name appearing elsewhere in the log is skipped.
        if (words.size() < 4 || ! words[0].containsOnly ("0123456789") || words[3] != parameterName)
            continue;

        const auto value = words.indexOf ("value");

        // In the sample line "value" is word 6, so 0.4400000 is read; a row ending at "value"
        // yields nothing and the search goes on.
        if (value >= 0 && value + 1 < words.size())
            return words[value + 1].getDoubleValue();
    }

    return std::nullopt;
}
} // namespace echovane::testing
