// A test that breaks the rule that a test ends what it starts: it starts
// `sleep` in the folder named by LEAVE_IN and never ends it. The suite runs
// it to see that the check after each test fails it and ends the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

TEST(ATestThatLeavesAProcess, StartsSleepAndGoes) {
    const char* folder = std::getenv("LEAVE_IN");
    ASSERT_NE(folder, nullptr);
    // The pipe closes when exec succeeds: the test goes once `sleep` runs,
    // so that the check sees it by its own name.
    int execed[2];
    ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(folder) != 0) ::_exit(126);
        ::execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(execed[1]);
    char byte;
    while (::read(execed[0], &byte, 1) > 0) {
    }
    ::close(execed[0]);
}
