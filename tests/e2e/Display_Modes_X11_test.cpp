// Display modes on an X server whose modes can be switched (Xorg's dummy driver, 1024 x 768 at
// first): a full-screen game takes the display to the mode it set, as xrandr reads it, and the
// desktop's mode is back however the game ends. Needs Xorg with the dummy driver, xrandr and
// root; skipped without them.
#include <cstdio>

#include "tests/e2e/X11_Fixture.h"

namespace {

class DisplayModes : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    skip = DummyMissing();
    if (skip.empty() && std::system("command -v xrandr >/dev/null 2>&1") != 0)
      skip = "xrandr is not installed";
  }

  // What xrandr says of the screen: its size ("800x600") and, after a space, the refresh rate
  // of the mode in use as it lists it ("75.00").
  std::string Mode() {
    std::string out;
    FILE* p = popen(("DISPLAY=" + display + " xrandr 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char line[512];
    std::string size, rate;
    while (fgets(line, sizeof line, p)) {
      std::string l = line;
      size_t at = l.find(" current ");
      if (at != std::string::npos) {
        int w = 0, h = 0;
        if (std::sscanf(l.c_str() + at, " current %d x %d", &w, &h) == 2)
          size = std::to_string(w) + "x" + std::to_string(h);
      }
      size_t star = l.find('*');
      if (star != std::string::npos && l.rfind(' ', star) != std::string::npos)
        rate = l.substr(l.rfind(' ', star) + 1, star - l.rfind(' ', star) - 1);
    }
    pclose(p);
    return size + " " + rate;
  }
  std::string Size() {
    const std::string mode = Mode();
    return mode.substr(0, mode.find(' '));
  }

  // Waits up to 20 s for the game to end by itself; false when it kept running.
  bool WaitForEnd() {
    const bool ended = WaitFor([&] { return waitpid(game, nullptr, WNOHANG) == game; });
    if (ended) game = 0;
    return ended;
  }

  // A game whose step code is step (n counts the steps; phase and m start at 0).
  PackResult PackGame(const std::string& settings, const std::string& step) {
    return PackStepGame(84, settings, "n = 0 phase = 0 m = 0", "n += 1 " + step);
  }

  std::string skip;
};

enum class TEnding { GameEnd, FatalError, Terminated, Killed };

class DisplayModesEnding : public DisplayModes, public testing::WithParamInterface<TEnding> {};

TEST_P(DisplayModesEnding, TheDesktopsModeIsBackWhenTheGameEnds) {
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_TRUE(StartDummyDisplay(true)) << Read(dir / "xorg.log");
  ASSERT_EQ(Size(), "1024x768");
  const char* ending = GetParam() == TEnding::GameEnd      ? "game_end()"
                       : GetParam() == TEnding::FatalError ? "show_error('boom', true)"
                                                           : "";
  PackResult pack =
      PackGame(R"("fullscreen": true, "setresolution": true, "resolution": 3, "showerrors": false)",
               "if (n == 5) { " +
                   WriteCode("ready.txt",
                             "string(display_get_width()) + 'x' + string(display_get_height())") +
                   "} if (n > 5 && file_exists('end.txt')) { " + ending + " }");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  ASSERT_TRUE(WaitForFile("ready.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "ready.txt"), "800x600");
  EXPECT_EQ(Size(), "800x600");
  switch (GetParam()) {
    case TEnding::GameEnd:
    case TEnding::FatalError:
      std::ofstream(dir / "end.txt") << "";
      ASSERT_TRUE(WaitForEnd()) << Read(dir / "err.txt");
      break;
    case TEnding::Terminated:
      EXPECT_NE(Stop(game, SIGTERM), -1);
      game = 0;
      break;
    case TEnding::Killed:
      Stop(game, SIGKILL);
      game = 0;
      break;
  }
  if (GetParam() != TEnding::Killed) {
    // The runner gave it back itself before it ended.
    EXPECT_EQ(Size(), "1024x768") << Read(dir / "err.txt");
  } else {
    // Its guard gives it back once the runner is gone.
    EXPECT_TRUE(WaitFor([&] { return Size() == "1024x768"; })) << Mode();
  }
}

std::string EndingName(const testing::TestParamInfo<TEnding>& info) {
  const char* const names[] = {"GameEnd", "FatalError", "Terminated", "Killed"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, DisplayModesEnding,
                         testing::Values(TEnding::GameEnd, TEnding::FatalError, TEnding::Terminated,
                                         TEnding::Killed),
                         EndingName);

// The built-ins answer from the modes the display offers; the mode set is the display's while the
// window is full screen (here without a window manager: the window covers the display itself),
// and the desktop's again after a device reset or once the window is not.
TEST_F(DisplayModes, TheModeSetIsTheDisplaysWhileTheWindowIsFullScreen) {
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_TRUE(StartDummyDisplay(false)) << Read(dir / "xorg.log");
  const std::string tests =
      "string(display_test_all(800, 600, 0, 0)) + string(display_test_all(640, 480, 0, 16)) + "
      "string(display_test_all(1000, 700, 0, 0)) + string(display_test_all(800, 600, 75, 0)) + "
      "string(display_test_all(800, 600, 61, 0)) + string(display_test_all(0, 0, 0, 8))";
  PackResult pack = PackGame(
      "", "if (n == 5) { r = " + tests +
              " + '|' + string(display_set_size(1000, 700)) + string(display_set_all(800, 600, "
              "75, 0)) + '|' + string(display_get_width()) + 'x' + string(display_get_height()) + "
              "'@' + string(display_get_frequency()) " +
              WriteCode("windowed.txt", "r") +
              "} if (n > 5 && phase == 0 && file_exists('full.txt')) { phase = 1 "
              "window_set_fullscreen(true) m = n } "
              "if (phase == 1 && n == m + 5) { phase = 2 " +
              WriteCode("fullscreen.txt",
                        "string(window_get_width()) + 'x' + string(window_get_height())") +
              "} if (phase == 2 && file_exists('reset.txt')) { phase = 4 display_reset() m = n } "
              "if (phase == 4 && n == m + 5) { phase = 2 " +
              WriteCode("reset_done.txt",
                        "string(window_get_width()) + 'x' + string(display_get_width())") +
              "} if (phase == 2 && file_exists('back.txt')) { phase = 3 "
              "window_set_fullscreen(false) " +
              WriteCode("windowed2.txt", "'done'") +
              "} if (phase == 3 && file_exists('end.txt')) game_end()");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  ASSERT_TRUE(WaitForFile("windowed.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "windowed.txt"), "110100|01|800x600@75");
  // A windowed game leaves the desktop in its mode.
  EXPECT_EQ(Size(), "1024x768");

  std::ofstream(dir / "full.txt") << "";
  ASSERT_TRUE(WaitForFile("fullscreen.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "fullscreen.txt"), "800x600");
  EXPECT_EQ(Mode(), "800x600 75.00");
  const std::vector<std::string> windows = MappedWindows();
  EXPECT_NE(std::find(windows.begin(), windows.end(), "800x600+0+0"), windows.end())
      << testing::PrintToString(windows);

  // A device reset gives the display the desktop's mode; the window stays full screen.
  std::ofstream(dir / "reset.txt") << "";
  ASSERT_TRUE(WaitForFile("reset_done.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "reset_done.txt"), "1024x1024");
  EXPECT_EQ(Size(), "1024x768");

  std::ofstream(dir / "back.txt") << "";
  ASSERT_TRUE(WaitForFile("windowed2.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Size(), "1024x768");

  std::ofstream(dir / "end.txt") << "";
  ASSERT_TRUE(WaitForEnd()) << Read(dir / "err.txt");
  EXPECT_EQ(Size(), "1024x768");
}

}  // namespace
