#include "support/BrowserLaunchRecorder.h"
#include "support/PrivateFolder.h"
#include "support/SpawnedProcess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// CTest starts many test processes at the same moment, and each that records browser launches
// must see its own launches and no other's: a shared record mixes them up, and the first process
// to finish takes it away from the others.
namespace
{
using echovane::testing::BrowserLaunchRecorder;

// Set in the copies this test starts of itself: the page each copy opens, and the test's folder,
// where a copy that saw just its own launch says so.
constexpr const char* pageVariable = "ECHOVANE_RECORDER_TEST_PAGE";
constexpr const char* proofVariable = "ECHOVANE_RECORDER_TEST_PROOFS";
// The copies wait on this descriptor until the test closes its other end, so they start together.
constexpr int gateDescriptor = 3;

std::string thisTestsFullName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string (info->test_suite_name()) + "." + info->name();
}

/** Starts a copy of this test program that runs only this test, as one that opens `page`, waiting
    at the gate's read end first. */
pid_t startCopy (const std::string& page, const juce::File& proofs, int gate)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    posix_spawn_file_actions_adddup2 (&files, gate, gateDescriptor);

    const auto child = echovane::testing::spawnProcess ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
                                                          "--gtest_filter=" + thisTestsFullName() },
                                                        { { pageVariable, page }, { proofVariable, proofs.getFullPathName().toStdString() } },
                                                        &files);
    posix_spawn_file_actions_destroy (&files);
    return child;
}

/** The file by which the copy that opened `page` says it saw that launch and no other. */
juce::File proofFor (const juce::File& proofs, const std::string& page)
{
    return proofs.getChildFile (juce::File::createLegalFileName (page));
}

/** In a copy: waits at the gate, then records its one launch. */
void openOwnPage (const std::string& page, const juce::File& proofs)
{
    char byte = 0;

    while (::read (gateDescriptor, &byte, 1) > 0)
    {
    }

    const BrowserLaunchRecorder browser;
    ASSERT_TRUE (juce::URL (page).launchInDefaultBrowser());
    EXPECT_EQ (browser.launchesSoFar(), std::vector<std::string>{ page });

    if (! ::testing::Test::HasFailure())
        proofFor (proofs, page).create();
}
} // namespace

TEST (BrowserLaunchRecorder, ProcessesStartingTogetherEachKeepTheirOwnLaunches)
{
    if (const auto* page = std::getenv (pageVariable))
    {
        openOwnPage (page, juce::File (std::getenv (proofVariable)));
        return;
    }

    const echovane::testing::PrivateFolder proofFolder ("echovane-recorder-test");
    const auto& proofs = proofFolder.getFile();

    constexpr int rounds = 4;
    constexpr int copiesARound = 8;

    for (int round = 0; round < rounds; ++round)
    {
        int gate[2] = {};
        ASSERT_EQ (::pipe2 (gate, O_CLOEXEC), 0);

        std::vector<std::pair<pid_t, std::string>> copies;

        for (int copy = 0; copy < copiesARound; ++copy)
        {
            const auto page = "https://www.kestrinstudio.example/round-" + std::to_string (round) + "/copy-" + std::to_string (copy);
            const auto pid = startCopy (page, proofs, gate[0]);
            EXPECT_GT (pid, 0) << "could not start a copy of the test";

            if (pid > 0)
                copies.emplace_back (pid, page);
        }

        ::close (gate[0]);
        ::close (gate[1]);

        for (const auto& [pid, page] : copies)
        {
            int status = 0;
            ASSERT_EQ (::waitpid (pid, &status, 0), pid);
            EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0 && proofFor (proofs, page).existsAsFile())
                << "the copy that opened " << page << " saw other launches or none";
        }
    }
}
