// An interrupt or termination signal ends a running game through its game-end events.
#include "tests/e2e/Pack_Fixture.h"

namespace {

using RunSignal = PackFixture;

TEST_F(RunSignal, InterruptAndTerminateEndTheGameWithItsGameEndEvent) {
  const std::string write = "f = file_text_open_write(name) file_text_close(f)";
  PackResult pack = Pack(R"({"objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "name = 'running.txt' )" + write + R"("}]},
      {"type": "other", "number": 3, "actions": [{"code": "name = 'ended.txt' )" + write + R"("}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  for (int sig : {SIGINT, SIGTERM}) {
    fs::remove(dir / "running.txt");
    fs::remove(dir / "ended.txt");
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && !fs::exists(dir / "running.txt"); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "running.txt")) << sig;
    int status = Stop(pid, sig);
    ASSERT_NE(status, -1) << "the game kept running after signal " << sig;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sig << "\n"
                                                                 << Read(dir / "err.txt");
    EXPECT_TRUE(fs::exists(dir / "ended.txt")) << sig;
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << sig;  // the temporary folder is removed
  }
}

// A step stuck in a loop never gets to the request: a second signal ends the runner at once, as
// that signal ends a process, and leaves its temporary folder removed.
TEST_F(RunSignal, ASecondSignalEndsAGameStuckInAStep) {
  PackResult pack = Pack(R"json({"objects": [{"name": "obj", "events": [{"type": "create",
      "actions": [{"code": "f = file_text_open_write('running.txt') file_text_close(f) while (true) {}"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 600 && !fs::exists(dir / "running.txt"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(dir / "running.txt"));
  kill(pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the first signal waits for the step";
  int status = Stop(pid, SIGTERM);
  ASSERT_NE(status, -1) << "the second signal did not end the game";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// A request that comes while the game is still loading or preparing ends the runner too, without
// starting the game. The moments are spread over the start-up; the earliest may come before the
// toolkit handles the signal, when the default action ends the process.
TEST_F(RunSignal, ATerminationDuringStartUpEndsTheRunner) {
  PackResult pack = Pack(R"json({"objects": [{"name": "obj", "events": [{"type": "create",
      "actions": [{"code": "f = file_text_open_write('running.txt') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  for (int ms : {0, 50, 150, 300, 600, 1000}) {
    pid_t pid = Start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    int status = Stop(pid, SIGTERM);
    EXPECT_NE(status, -1) << "the runner kept running after a signal at " << ms << " ms";
  }
}

}  // namespace
