/*
 * Checks the data limit that Memory_LimitToMachine sets against Memory_MachineShare. Each case
 * runs in a forked child, which reports its limit through a pipe, so the test process keeps its
 * own.
 */
#include "platform/process/Memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The data limit a child process has after Memory_LimitToMachine, starting from `preset`.
[[maybe_unused]] rlim_t LimitAfter(rlim_t preset) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_DATA, &limit);
    limit.rlim_cur = preset;
    setrlimit(RLIMIT_DATA, &limit);
    // 0 stands for failure; the test first asserts that the share is above 0, so it cannot pass
    // for a match.
    rlim_t result =
        Memory_LimitToMachine() && getrlimit(RLIMIT_DATA, &limit) == 0 ? limit.rlim_cur : 0;
    (void)!write(pipefd[1], &result, sizeof result);
    _exit(0);
  }
  rlim_t result = 0;
  (void)!read(pipefd[0], &result, sizeof result);
  waitpid(pid, nullptr, 0);
  close(pipefd[0]);
  close(pipefd[1]);
  return result;
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
TEST(Memory, TheDataLimitIsThreeQuartersOfTheMachineOrALowerOneAlreadySet) {
  const uint64_t share = Memory_MachineShare();
  ASSERT_GT(share, 0u);
  // The lower of preset and share wins: twice the share comes down to it, half of it stays.
  EXPECT_EQ(LimitAfter(RLIM_INFINITY), share);
  EXPECT_EQ(LimitAfter(share * 2), share);
  EXPECT_EQ(LimitAfter(share / 2), share / 2);
}
#endif
