// The demo game of examples/demo packs, plays for a while without an error box and ends with
// exit status 0 when it is terminated.
#include "tests/e2e/Pack_Fixture.h"

namespace {

using Demo = PackFixture;

TEST_F(Demo, PlaysWithoutErrorsAndEndsOnTermination) {
  PackResult pack = Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" +
                          RUNNER_SOURCE_DIR + "/examples/demo' -o '" +
                          (dir / "game.exe").string() + "'");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  // Long enough for the room to be built, the enemy to walk and the first coin to appear.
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
