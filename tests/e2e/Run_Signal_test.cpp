// An interrupt or a termination signal ends the runner in every state: running game code stops at
// its next statement, loop turn or wait, the game-end events run, and the temporary folder goes.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <random>

#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The runner is given this long to end after a signal (it takes about a tenth of a second, and
// ends itself at the latest 12 s after the game's end begins): a state that ignores the signal
// never ends by itself.
constexpr auto kBound = std::chrono::seconds(60);

const char* const kWriteRunning = "f = file_text_open_write('running.txt') file_text_close(f) ";
const char* const kWriteAfter = " f = file_text_open_write('after.txt') file_text_close(f)";

class RunSignal : public PackFixture {
 protected:
  // A game whose first room runs create in the create event of one instance and whose game-end
  // event writes ended.txt; more objects and rooms as given.
  PackResult PackGame(const std::string& create, const std::string& more_objects = "",
                      const std::string& more_rooms = "", const std::string& settings = "{}") {
    return Pack(R"json({"settings": )json" + settings +
                R"json(, "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": )json" +
                Pack_Quoted(create) + R"json(}]},
        {"type": "other", "number": 3, "actions": [{"code":
          "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]})json" +
                more_objects + R"json(],
        "rooms": [{"name": "rm", "instances": [{"object": "obj"}]})json" +
                more_rooms + "]}");
  }

  bool WaitFor(const fs::path& file) {
    for (int i = 0; i < 1200 && !fs::exists(file); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(file);
  }

  // Sends sig and waits for the end: the wait status, or -1 when the runner outlived the bound
  // (it is then killed). elapsed is the time from the signal to the end.
  static int Signal(pid_t pid, int sig, Clock::duration& elapsed) {
    const auto sent = Clock::now();
    kill(pid, sig);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (Clock::now() - sent > kBound) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    elapsed = Clock::now() - sent;
    return status;
  }

  static long Ms(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }

  // Starts the game, waits until its code has written running.txt (and its standard error shows
  // ready, when given), lets it go on into its state for a moment, signals and expects a clean
  // end through the game-end events.
  void ExpectCleanEnd(const std::string& state, int sig, const std::string& ready = "") {
    for (const char* file : {"running.txt", "ended.txt", "after.txt"}) fs::remove(dir / file);
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(dir / "running.txt")) << state << "\n" << Read(dir / "err.txt");
    for (int i = 0; i < 1200 && Read(dir / "err.txt").find(ready) == std::string::npos; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Clock::duration elapsed{};
    int status = Signal(pid, sig, elapsed);
    ASSERT_NE(status, -1) << state << ": the runner kept running after signal " << sig;
    std::printf("%s, signal %d: ended %ld ms after it\n", state.c_str(), sig, Ms(elapsed));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << state << ", signal " << sig << ": " << status << "\n"
        << Read(dir / "err.txt");
    EXPECT_TRUE(fs::exists(dir / "ended.txt")) << state << ", signal " << sig;
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << state << ", signal " << sig;
  }
};

TEST_F(RunSignal, AnIdleGameEndsThroughItsGameEndEvent) {
  ASSERT_EQ(PackGame(kWriteRunning).exit_code, 0) << Read(dir / "err.txt");
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ExpectCleanEnd("idle", sig);
}

// A run killed outright leaves its temporary folder; the next run removes it at its start, but
// not the folder of a run that still goes on.
TEST_F(RunSignal, AStartUpRemovesTheFolderOfAKilledRunButNotOfARunningOne) {
  ASSERT_EQ(PackGame(kWriteRunning).exit_code, 0) << Read(dir / "err.txt");
  auto folders = [this] {
    return std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator());
  };
  auto start = [this] {
    fs::remove(dir / "running.txt");
    pid_t pid = Start();
    EXPECT_TRUE(WaitFor(dir / "running.txt")) << Read(dir / "err.txt");
    return pid;
  };
  pid_t killed = start();
  Clock::duration elapsed{};
  ASSERT_NE(Signal(killed, SIGKILL, elapsed), -1);
  ASSERT_EQ(folders(), 1);
  pid_t running = start();
  EXPECT_EQ(folders(), 1);  // the killed run's is gone, the running one's is there
  pid_t next = start();
  EXPECT_EQ(folders(), 2);
  ASSERT_NE(Signal(next, SIGTERM, elapsed), -1);
  EXPECT_EQ(folders(), 1);
  ASSERT_NE(Signal(running, SIGTERM, elapsed), -1);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// Code that never ends by itself stops at its next loop turn or statement: the rest of the code
// runs no further (its file stays unwritten) and nothing is reported.
TEST_F(RunSignal, RunningCodeStopsAtItsNextLoopTurnOrStatement) {
  const struct {
    const char* name;
    std::string code;
  } cases[] = {
      {"while", "while (true) {}"},
      {"do", "do x += 1 until (false)"},
      {"for", "for (i = 0; true; i += 1) {}"},
      {"repeat", "repeat (1000000000000) x += 1"},
      {"with", "while (true) with (all) x += 1"},
      {"recursion", "script_execute(scr_deep, 0)"},
      {"a loop in a script", "script_execute(scr_loop)"},
  };
  for (const auto& c : cases) {
    PackResult pack = Pack(R"json({"scripts": [
          {"name": "scr_deep", "code": "if (argument0 < 25) { scr_deep(argument0 + 1) scr_deep(argument0 + 1) }"},
          {"name": "scr_loop", "code": "while (true) { x += 1 }"}],
        "objects": [{"name": "obj", "events": [
          {"type": "create", "actions": [{"code": )json" +
                           Pack_Quoted(kWriteRunning + c.code + kWriteAfter) + R"json(}]},
          {"type": "other", "number": 3, "actions": [{"code":
            "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
        "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
    ASSERT_EQ(pack.exit_code, 0) << c.name << "\n" << pack.err;
    ExpectCleanEnd(c.name, SIGTERM);
    EXPECT_FALSE(fs::exists(dir / "after.txt")) << c.name;
    EXPECT_EQ(Read(dir / "err.txt").find("ERROR"), std::string::npos) << c.name;
  }
}

// A sleep, a wait for a key and a wait for a program that runs on end at once, and the code after
// them runs no further. (The program, left running, lets go of the test's output.)
TEST_F(RunSignal, AWaitEndsAtOnce) {
  for (const char* wait : {"sleep(100000)", "keyboard_wait()",
                           "execute_program('sh', '-c \"exec sleep 30 >/dev/null 2>&1\"', true)"}) {
    const std::string code = kWriteRunning + std::string(wait) + kWriteAfter;
    ASSERT_EQ(PackGame(code).exit_code, 0) << Read(dir / "err.txt");
    ExpectCleanEnd(wait, SIGINT);
    EXPECT_FALSE(fs::exists(dir / "after.txt")) << wait;
  }
}

// The new room's draw event marks the start of a transition of 100,000 steps; its instance has
// the game-end event there.
TEST_F(RunSignal, ATransitionEndsAtItsNextFrame) {
  PackResult pack =
      PackGame("transition_kind = 20 transition_steps = 100000 room_goto_next()",
               R"json(, {"name": "obj_next", "events": [
                               {"type": "draw", "actions": [{"code": )json" +
                   Pack_Quoted(kWriteRunning) + R"json(}]},
                               {"type": "other", "number": 3, "actions": [{"code":
                                 "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]})json",
               R"json(, {"name": "rm_next", "instances": [{"object": "obj_next"}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  ExpectCleanEnd("transition of 100000 steps", SIGTERM);
}

// A line read from /dev/zero, which has no end, and one from a pipe that never delivers.
TEST_F(RunSignal, AReadOfALineThatNeverEndsEndsAtOnce) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int keep_open = open(fifo.c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(keep_open, 0);
  for (const char* file : {"/dev/zero", "fifo"}) {
    const std::string code = std::string("t = file_text_open_read('") + file + "') " +
                             kWriteRunning + "while (true) file_text_readln(t)";
    ASSERT_EQ(PackGame(code, "", "", R"json({"showerrors": false})json").exit_code, 0)
        << Read(dir / "err.txt");
    ExpectCleanEnd(std::string("a line read from ") + file, SIGTERM);
  }
  close(keep_open);
}

// A built-in that runs for a long while (a line of 3 × 10^7 characters drawn, a hundred times)
// stops at once at a signal, and the game ends. On a busy machine the time the runner waits for
// a processor can pass a tenth of a second, and the driver's threads spend processor time while
// it waits: the bound is on the processor time of the runner's main thread from the signal until
// its game-end event has run, and the time it took is shown beside it.
TEST_F(RunSignal, ALongBuiltInEndsAtOnce) {
  PackResult pack = Pack(
      R"json({"objects": [{"name": "obj", "events": [
        {"type": "draw", "actions": [{"code": )json" +
      Pack_Quoted(kWriteRunning +
                  std::string("s = string_repeat('W', 30000000) repeat (100) draw_text(0, 0, s)") +
                  kWriteAfter) +
      R"json(}]},
        {"type": "other", "number": 3, "actions": [{"code":
          "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(dir / "running.txt")) << Read(dir / "err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well inside the built-in
  // The main thread's time on a processor, in nanoseconds, is the first figure of its schedstat.
  const fs::path schedstat =
      fs::path("/proc") / std::to_string(pid) / "task" / std::to_string(pid) / "schedstat";
  double last = -1;
  auto processor_ms = [&] {
    std::ifstream in(schedstat);
    double ns = -1;
    if (in >> ns) last = ns / 1e6;
    return last;
  };
  const double before = processor_ms();
  ASSERT_GE(before, 0) << "no " << schedstat;
  const auto sent = Clock::now();
  kill(pid, SIGTERM);
  double at_end = -1;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (at_end < 0) {
      const bool ended = fs::exists(dir / "ended.txt");
      const double now = processor_ms();
      if (ended) at_end = now;
    }
    if (Clock::now() - sent > kBound) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "the runner kept running after the signal";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto elapsed = Clock::now() - sent;
  ASSERT_TRUE(fs::exists(dir / "ended.txt"));
  if (at_end < 0) at_end = last;  // it ended before its game end was seen: its last reading
  std::printf(
      "a long built-in: ended %ld ms after the signal; %.0f ms of its main thread's processor time "
      "to its game end\n",
      Ms(elapsed), at_end - before);
  EXPECT_LT(at_end - before, 250);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(dir / "err.txt");
  EXPECT_FALSE(fs::exists(dir / "after.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// The debugger holds the game paused: no game code runs, and the end runs all the same.
TEST_F(RunSignal, APausedDebugGameEndsThroughItsGameEndEvent) {
  PackResult pack = Pack(R"json({"debug": true, "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": )json" +
                         Pack_Quoted(kWriteRunning) + R"json(}]},
      {"type": "other", "number": 3, "actions": [{"code":
        "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  setenv("RUNNER_DIALOG_ANSWERS", "Pause", 1);
  ExpectCleanEnd("paused in the debugger", SIGTERM, "-> Pause");
  unsetenv("RUNNER_DIALOG_ANSWERS");
}

// Game-end events that run on are ended at once by a second signal, and else after two seconds,
// as the first signal ends a process; the temporary folder goes all the same.
TEST_F(RunSignal, AGameEndThatRunsOnEndsAtASecondSignalOrAfterTwoSeconds) {
  PackResult pack = Pack(R"json({"objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": )json" +
                         Pack_Quoted(kWriteRunning + std::string("while (true) {}")) + R"json(}]},
      {"type": "other", "number": 3, "actions": [{"code":
        "f = file_text_open_write('ending.txt') file_text_close(f) sleep(100000)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  for (bool second : {true, false}) {
    fs::remove(dir / "running.txt");
    fs::remove(dir / "ending.txt");
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(dir / "running.txt")) << Read(dir / "err.txt");
    const auto first = Clock::now();
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitFor(dir / "ending.txt")) << "the game-end event did not run";
    Clock::duration elapsed{};
    int status = 0;
    if (second) {
      status = Signal(pid, SIGINT, elapsed);
      std::printf("a second signal during the game's end: ended %ld ms after it\n", Ms(elapsed));
    } else {
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      elapsed = Clock::now() - first;
      std::printf("a game end that runs on: ended %ld ms after the signal\n", Ms(elapsed));
      EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    }
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (second ? SIGINT : SIGTERM)) << status;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  }
}

// A signal that comes while a large game is still loading or preparing ends the runner at once,
// without starting the game; one that comes once it runs ends it through its game-end events.
// The trace shows how far the start-up got: after a signal before the game started it gains at
// most the line being written (the loading window's steps are traced as they begin).
TEST_F(RunSignal, ASignalDuringStartUpEndsTheRunnerAtOnce) {
  std::mt19937 random(7);
  TBitmap32 noise(2048, 2048);
  for (int i = 0; i < 2048 * 2048; i++) noise.Data()[i] = random() | 0xFF000000u;
  std::string backgrounds;
  for (int i = 0; i < 6; i++) {
    const std::string name = "noise" + std::to_string(i) + ".png";
    noise.Data()[i] ^= 1;  // each picture its own
    ASSERT_TRUE(noise.SaveToImageFile((dir / "game" / name).string()));
    backgrounds += std::string(i ? ", " : "") + R"json({"image": ")json" + name + R"json("})json";
  }
  PackResult pack = Pack(R"json({"backgrounds": [)json" + backgrounds + R"json(],
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": )json" +
                         Pack_Quoted(kWriteRunning) + R"json(}]},
        {"type": "other", "number": 3, "actions": [{"code":
          "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  setenv("PLLOG_TRACE", "1", 1);
  auto lines = [this] {
    const std::string trace = Read(dir / "Trace.log");
    return std::count(trace.begin(), trace.end(), '\n');
  };
  for (int ms : {0, 50, 200, 500, 1000, 1500}) {
    for (const char* file : {"running.txt", "ended.txt", "Trace.log"}) fs::remove(dir / file);
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const bool started = fs::exists(dir / "running.txt");
    const auto traced = lines();
    Clock::duration elapsed{};
    int status = Signal(pid, SIGTERM, elapsed);
    if (!started && !fs::exists(dir / "running.txt")) {
      EXPECT_LE(lines(), traced + 1) << "the start-up went on after a signal at " << ms << " ms";
    }
    ASSERT_NE(status, -1) << "the runner kept running after a signal at " << ms << " ms";
    std::printf("start-up, signal at %d ms%s: ended %ld ms after it\n", ms,
                started ? " (running)" : "", Ms(elapsed));
    // Before the game starts the signal ends the process as it would any; after, the game ends.
    EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM)
        << ms << ": " << status;
    if (started) {
      EXPECT_TRUE(fs::exists(dir / "ended.txt")) << ms;
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << ms;
  }
  unsetenv("PLLOG_TRACE");
}

}  // namespace
