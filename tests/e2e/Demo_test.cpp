// The demo game of examples/demo packs, plays for a while without an error box and ends with
// exit status 0 when it is terminated.
#include "tests/e2e/Pack_Fixture.h"

namespace {

using Demo = PackFixture;

TEST_F(Demo, PlaysWithoutErrorsAndEndsOnTermination) {
  PackResult pack =
      Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" + RUNNER_SOURCE_DIR +
            "/examples/demo' -o '" + (dir / "game.exe").string() + "'");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  setenv("PLLOG_TRACE", "1", 1);
  pid_t pid = Start();
  unsetenv("PLLOG_TRACE");
  ASSERT_GT(pid, 0);
  // The trace's last line before the game starts, however long a loaded machine takes to get
  // there; then long enough for the room to be built, the enemy to walk and the first coin to
  // appear.
  for (int i = 0;
       i < 1200 && Read(dir / "Trace.log").find("Init_Graphics :: Finished") == std::string::npos &&
       waitpid(pid, nullptr, WNOHANG) == 0;
       i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  int status = 0;
  bool running = waitpid(pid, &status, WNOHANG) == 0;
  if (running) status = Stop(pid, SIGTERM);
  std::string err = Read(dir / "err.txt");
  EXPECT_TRUE(running) << "the game ended by itself\n" << err;
  ASSERT_NE(status, -1) << "the game kept running after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  // A box shown headless prints "[caption] text" on a line of its own.
  EXPECT_EQ(err.find('['), std::string::npos) << err;
}

}  // namespace
