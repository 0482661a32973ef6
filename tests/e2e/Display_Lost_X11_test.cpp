// The X server going away under a running game (Xvfb killed): the game ends as the window's close
// ends it, through its game-end events (which ask the display to change the window), its
// temporary folder removed and a line on standard error, and soon; an interrupt sent once the
// server is gone changes none of that. Needs Xvfb; skipped without it.
#include "tests/e2e/X11_Fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class DisplayLost : public X11Fixture {
 protected:
  // Packs and starts the game, kills the server once the game runs, sends sig after it when
  // given, and waits for the game; its wait status, and in ms how long it ran after the server
  // was killed (-1 when it was still running 10 s later, and was killed too).
  int LoseDisplay(int sig, long& ms) {
    PackResult pack = Pack(R"json({"objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": "f = file_text_open_write('running.txt') file_text_close(f)"}]},
        {"type": "draw", "actions": [{"code": "draw_rectangle(0, 0, 50, 50, false) window_set_caption(string(current_time))"}]},
        {"type": "other", "number": 3, "actions": [{"code": "window_set_showborder(false) window_set_visible(false) window_set_cursor(cr_none) clipboard_set_text('a') f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
        "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    StartGame();
    EXPECT_TRUE(WaitForFile("running.txt")) << Read(dir / "err.txt");
    Sleep(300);        // in its loop of steps
    XCloseDisplay(x);  // the test's own connection: Xlib would end the test with the server
    x = nullptr;
    const auto killed = Clock::now();
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    server = 0;
    if (sig) kill(game, sig);
    int status = 0;
    ms = -1;
    for (int i = 0; i < 10000 && ms < 0; i++) {
      if (waitpid(game, &status, WNOHANG) == game)
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
      else
        Sleep(1);
    }
    if (ms < 0) return Stop(game, SIGKILL);
    game = 0;
    return status;
  }

  void ExpectCleanEnd(int status, long ms) {
    const std::string err = Read(dir / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << err;
    EXPECT_GE(ms, 0) << "still running 10 s after the server was killed";
    EXPECT_LT(ms, 2000);
    EXPECT_TRUE(fs::exists(dir / "ended.txt")) << err;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_NE(
        err.find("runner: the connection to the display " + display + " was lost: the game ends\n"),
        std::string::npos)
        << err;
    EXPECT_EQ(err.find("Xlib"), std::string::npos) << err;
    EXPECT_EQ(err.find("X connection"), std::string::npos) << err;
  }
};

}  // namespace

TEST_F(DisplayLost, TheGameEndsThroughItsGameEndEvents) {
  if (!Installed(false)) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartDisplay(false));
  long ms = -1;
  const int status = LoseDisplay(0, ms);
  std::printf("the display lost: the game ended %ld ms after the server was killed\n", ms);
  ExpectCleanEnd(status, ms);
}

TEST_F(DisplayLost, AnInterruptAfterTheServerWentChangesNothing) {
  if (!Installed(false)) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartDisplay(false));
  long ms = -1;
  const int status = LoseDisplay(SIGINT, ms);
  std::printf(
      "the display lost, then an interrupt: the game ended %ld ms after the server was killed\n",
      ms);
  ExpectCleanEnd(status, ms);
}
