// Interrupt and termination signals: what the first one does in each phase, and the abort of a
// further one (or of an end past its time), which removes what was marked to go.
#include "platform/signal/Signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The main thread of this process is asleep in a system call.
bool MainThreadSleeps() {
  std::ifstream stat("/proc/self/task/" + std::to_string(getpid()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

class SignalTest : public testing::Test {
 protected:
  void SetUp() override {
    root =
        fs::temp_directory_path() / ("signal_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "tree" / "deeper" / "deepest");
    std::ofstream(root / "tree" / "a.txt") << "a";
    std::ofstream(root / "tree" / "deeper" / "deepest" / "b.txt") << "b";
    std::ofstream(root / "exported.dat") << "x";
    std::ofstream(root / "kept.dat") << "k";
    std::ofstream(root / "outside.txt") << "o";
    fs::create_symlink(root / "outside.txt", root / "tree" / "link");
    ASSERT_EQ(pipe(report), 0);
  }
  void TearDown() override { fs::remove_all(root); }

  // In a child: installs the handlers, marks the paths, then runs body, which reports what it
  // saw as one character ('y' for what it expected) and may wait to be ended.
  template <typename F>
  pid_t Child(F body) {
    pid_t pid = fork();
    if (pid == 0) {
      Signal_Install();
      Signal_RemoveOnAbort((root / "tree").string());
      Signal_RemoveOnAbort((root / "exported.dat").string());
      Signal_RemoveOnAbort((root / "kept.dat").string());
      Signal_KeepOnAbort((root / "kept.dat").string());
      body();
      _exit(0);
    }
    return pid;
  }
  void Report(bool ok) {
    char answer = ok ? 'y' : 'n';
    (void)!write(report[1], &answer, 1);
  }
  char Answer() {
    char answer = 0;
    EXPECT_EQ(read(report[0], &answer, 1), 1);
    return answer;
  }
  // The child's wait status.
  static int Wait(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
  }
  void ExpectAbortedAndRemoved(int status, int sig) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_FALSE(fs::exists(root / "exported.dat"));
    EXPECT_TRUE(fs::exists(root / "kept.dat"));
    EXPECT_TRUE(fs::exists(root / "outside.txt"));  // a link inside goes as a link
  }

  fs::path root;
  int report[2];
};

TEST_F(SignalTest, WhileStartingTheFirstAborts) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    pid_t pid = Child([sig] { raise(sig); });
    ExpectAbortedAndRemoved(Wait(pid), sig);
    SetUp();
  }
}

// While the game runs the first signal stops the code (a sleep ends at once) and asks to quit,
// once; a further one aborts.
TEST_F(SignalTest, WhileRunningTheFirstStopsTheCodeAFurtherOneAborts) {
  pid_t pid = Child([this] {
    Signal_SetPhase(TSignalPhase::Running);
    const bool before = !Signal_Stopping() && !Signal_TakeQuitRequest() && Signal_Sleep(1);
    raise(SIGTERM);
    const bool stopped = Signal_Stopping() && !Signal_Sleep(60000);
    const bool once = Signal_TakeQuitRequest() && !Signal_TakeQuitRequest();
    Report(before && stopped && once);
    for (;;) pause();
  });
  EXPECT_EQ(Answer(), 'y');
  kill(pid, SIGTERM);
  ExpectAbortedAndRemoved(Wait(pid), SIGTERM);
}

// Code that never looks at the stop (a built-in that runs on) is given five seconds: then the
// process ends as the signal would.
TEST_F(SignalTest, RunningCodeThatNeverStopsIsNotWaitedFor) {
  const auto start = Clock::now();
  pid_t pid = Child([this] {
    Signal_SetPhase(TSignalPhase::Running);
    raise(SIGTERM);
    Report(Signal_Stopping());
    for (;;) pause();
  });
  EXPECT_EQ(Answer(), 'y');
  ExpectAbortedAndRemoved(Wait(pid), SIGTERM);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
}

// The program's own request to quit acts as a first signal: while starting it ends the process
// (with status 1), while running it stops the code, and a signal after it is still a first one.
TEST_F(SignalTest, TheProgramsOwnRequestActsAsAFirstSignal) {
  pid_t pid = Child([] { Signal_RequestQuit(); });
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_FALSE(fs::exists(root / "tree"));
  SetUp();
  pid = Child([this] {
    Signal_SetPhase(TSignalPhase::Running);
    Signal_RequestQuit();
    const bool stopped = Signal_Stopping() && !Signal_Sleep(60000) && Signal_TakeQuitRequest();
    raise(SIGINT);  // not a second one: the end still runs
    Signal_SetPhase(TSignalPhase::Ending);
    Report(stopped && Signal_TakeQuitRequest() && !Signal_Stopping() && Signal_Sleep(100));
    _exit(0);
  });
  EXPECT_EQ(Answer(), 'y');
  status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A signal that lands on another thread reaches the main thread: its blocking call ends.
TEST_F(SignalTest, ASignalOnAnotherThreadEndsTheMainThreadsBlockingCall) {
  pid_t pid = Child([this] {
    Signal_SetPhase(TSignalPhase::Running);
    int never[2];
    if (pipe(never) != 0) _exit(1);
    std::thread other([] {
      while (!MainThreadSleeps()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      raise(SIGINT);  // to this thread only
    });
    char byte;
    const bool interrupted = read(never[0], &byte, 1) < 0 && errno == EINTR;
    other.join();
    Report(interrupted && Signal_Stopping() && !Signal_Sleep(60000));
  });
  EXPECT_EQ(Answer(), 'y');
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The end after a stop lets code run again and sleep in full, but only for two seconds: then the
// process ends as the first signal would.
TEST_F(SignalTest, TheEndAfterAStopRunsAgainstTheClock) {
  const auto start = Clock::now();
  pid_t pid = Child([this] {
    Signal_SetPhase(TSignalPhase::Running);
    raise(SIGINT);
    Signal_SetPhase(TSignalPhase::Ending);
    Report(!Signal_Stopping() && Signal_Sleep(200));
    for (;;) pause();
  });
  EXPECT_EQ(Answer(), 'y');
  ExpectAbortedAndRemoved(Wait(pid), SIGINT);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900));
}

// Once the game's end is over, the shut-down has a time of its own, longer than the end's: a
// slow shut-down ends normally, a stuck one as the first signal would.
TEST_F(SignalTest, TheShutDownAfterTheEndHasATimeOfItsOwn) {
  for (bool stuck : {false, true}) {
    const auto start = Clock::now();
    pid_t pid = Child([this, stuck] {
      Signal_SetPhase(TSignalPhase::Running);
      raise(SIGTERM);
      Signal_SetPhase(TSignalPhase::Ending);
      Signal_SetPhase(TSignalPhase::ShuttingDown);
      Report(true);
      if (stuck)
        for (;;) pause();
      std::this_thread::sleep_for(std::chrono::seconds(3));
      _exit(0);
    });
    EXPECT_EQ(Answer(), 'y');
    int status = Wait(pid);
    if (stuck) {
      ExpectAbortedAndRemoved(status, SIGTERM);
      EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(9900));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    SetUp();
  }
}

// A first signal during an end that the game began itself starts the same clock; a second one
// aborts at once.
TEST_F(SignalTest, WhileEndingTheFirstStartsTheClockAFurtherOneAborts) {
  for (bool second : {false, true}) {
    const auto start = Clock::now();
    pid_t pid = Child([this] {
      Signal_SetPhase(TSignalPhase::Ending);
      raise(SIGTERM);
      Report(!Signal_Stopping() && Signal_Sleep(100));
      for (;;) pause();
    });
    EXPECT_EQ(Answer(), 'y');
    if (second) kill(pid, SIGINT);
    ExpectAbortedAndRemoved(Wait(pid), second ? SIGINT : SIGTERM);
    if (!second) {
      EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1900));
    }
    SetUp();
  }
}

}  // namespace
