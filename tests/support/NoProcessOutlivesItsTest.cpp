// Every test ends what it starts. This process adopts each process that its
// tests start and whose parent goes first (it is their subreaper), so that
// none slips away to init unseen and each one that ends is reaped here. When
// a test is over, any of them still running fails the run, named with the
// test, and is killed.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include "RunningProcesses.hpp"

namespace {

class NoProcessOutlivesItsTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        testsupport::endAllFound(testsupport::runningDescendantsOfThisProcess, [&](pid_t pid) {
            ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                          << " left a process running: " << testsupport::describe(pid);
        });
        testsupport::reapEndedChildren();
    }
};

const bool installed = [] {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoProcessOutlivesItsTest);
    return true;
}();

}  // namespace
