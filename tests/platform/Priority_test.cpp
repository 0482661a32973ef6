// The priority classes and thread priorities on the nice scale, and setting one in a child
// process (so that this one keeps its own).
#include "platform/process/Priority.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using C = TPriorityClass;
using T = TThreadPriority;

TEST(Priority, NiceValuesRiseFromIdleToTimeCritical) {
  struct Row {
    C cls;
    T thread;
    int32_t nice;
  };
  const Row rows[] = {
      {C::Idle, T::Idle, 19},
      {C::Normal, T::Lowest, 5},
      {C::Normal, T::BelowNormal, 3},
      {C::Normal, T::Normal, 0},
      {C::Normal, T::AboveNormal, -1},
      {C::High, T::Highest, -6},
      {C::RealTime, T::TimeCritical, -20},
      {C::RealTime, T::Idle, -7},
      {C::Normal, T::TimeCritical, -6},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Priority_NiceValue(r.cls, r.thread), r.nice) << int(r.cls) << "," << int(r.thread);
}

// The child's nice value after setting it, or -100 when setting failed.
int NiceInChild(C cls, T thread) {
  const pid_t pid = fork();
  if (pid == 0) {
    const bool set = Priority_Set(cls, thread);
    _exit(set ? getpriority(PRIO_PROCESS, 0) + 50 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) - 50 : -100;
}

TEST(Priority, LoweringIsAlwaysAllowed) {
  const int own = getpriority(PRIO_PROCESS, 0);
  if (own > 5) GTEST_SKIP() << "this process already runs below the priority asked for";
  EXPECT_EQ(NiceInChild(C::Normal, T::Lowest), 5);
  EXPECT_EQ(NiceInChild(C::Idle, T::Idle), 19);
}

TEST(Priority, RaisingNeedsTheRight) {
  const int nice = NiceInChild(C::High, T::Highest);
  if (geteuid() == 0)
    EXPECT_EQ(nice, -6);
  else
    EXPECT_TRUE(nice == -6 || nice == -100) << nice;
}

}  // namespace
