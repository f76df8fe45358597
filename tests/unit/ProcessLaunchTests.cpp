#include "support/BrowserLaunchRecorder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// Inside a plug-in, the process that JUCE starts programs from is the host. Starting one must
// leave the host as it was: every page of it writable without a fault (a fork would have
// write-protected them all, and the audio thread would fault on each page it next writes), and
// no child of the host left behind.
namespace
{
using echovane::testing::BrowserLaunchRecorder;

const std::string page = "https://www.kestrinstudio.example/launched";

long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** The processes whose parent is this one, running or ended but not yet waited for. */
std::set<int> childrenOfThisProcess()
{
    std::set<int> children;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();

        if (pid <= 0)
            continue;

        // "pid (name) state ppid ...": the name may hold spaces and parentheses of its own.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

        if (fields.size() > 1 && fields[1].getIntValue() == static_cast<int> (::getpid()))
            children.insert (pid);
    }

    return children;
}

/** Private pages, each written once; writing one again costs a fault only if it was made
    read-only meanwhile. Huge pages are kept out so that each page counts. */
class WrittenPages
{
public:
    WrittenPages()
    {
        memory = static_cast<char*> (::mmap (nullptr, bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

        if (memory == MAP_FAILED)
            throw std::runtime_error ("mmap failed");

        ::madvise (memory, bytes(), MADV_NOHUGEPAGE);
        writeEach();
    }

    ~WrittenPages() { ::munmap (memory, bytes()); }

    WrittenPages (const WrittenPages&) = delete;
    WrittenPages& operator= (const WrittenPages&) = delete;

    /** The faults this thread takes writing every page again. */
    long faultsWritingEachAgain()
    {
        const auto before = minorFaultsOfThisThread();
        writeEach();
        return minorFaultsOfThisThread() - before;
    }

    static constexpr size_t count = 8192;

private:
    static size_t pageSize() { return static_cast<size_t> (::sysconf (_SC_PAGESIZE)); }
    size_t bytes() const { return count * pageSize(); }

    void writeEach()
    {
        for (size_t i = 0; i < count; ++i)
            static_cast<volatile char*> (memory)[i * pageSize()] = static_cast<char> (i);
    }

    char* memory = nullptr;
};

struct LaunchCase
{
    const char* name;
    std::function<void()> launch;
};

void PrintTo (const LaunchCase& launchCase, std::ostream* out) { *out << launchCase.name; }

const LaunchCase launchCases[] = {
    { "ChildProcess", []
      {
          // What JUCE's windowing does when it asks the desktop's settings.
          juce::ChildProcess child;
          ASSERT_TRUE (child.start ("/bin/true", juce::ChildProcess::wantStdOut));
          EXPECT_TRUE (child.waitForProcessToFinish (20000));
      } },
    { "BrowserPage", []
      {
          const BrowserLaunchRecorder browser;
          EXPECT_TRUE (juce::URL (page).launchInDefaultBrowser());
          EXPECT_EQ (browser.launchesSoFar(), std::vector<std::string>{ page });
      } },
};

class ProcessLaunch : public ::testing::TestWithParam<LaunchCase>
{
};

TEST_P (ProcessLaunch, LeavesThisProcesssPagesWritable)
{
    WrittenPages pages;
    GetParam().launch();

    // Without a fork, nothing touched these pages' protection; with one, every page faults.
    EXPECT_LT (pages.faultsWritingEachAgain(), static_cast<long> (WrittenPages::count / 4));
}

INSTANTIATE_TEST_SUITE_P (Launches, ProcessLaunch, ::testing::ValuesIn (launchCases), [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });

TEST (ProcessLaunch, ABrowserPageLeavesNoChildOfThisProcess)
{
    const BrowserLaunchRecorder browser;
    const auto before = childrenOfThisProcess();

    ASSERT_TRUE (juce::URL (page).launchInDefaultBrowser());
    EXPECT_EQ (childrenOfThisProcess(), before) << "the launch is a child of this process";

    EXPECT_EQ (browser.launchesSoFar(), std::vector<std::string>{ page });
    EXPECT_EQ (childrenOfThisProcess(), before) << "the launch left a child behind";
}
} // namespace
