// Splash screens on an X display (Xvfb with jwm): a video made by ffmpeg plays inside the game
// window, its pictures read back from the screen, to its end or again and again until a click
// (made through XTest) closes it, its sound recorded by OpenAL's wave output; a web page of the
// test's shows in the splash area until its delay closes it. Needs Xvfb, jwm and ffmpeg; skipped
// without them.
#include "tests/e2e/Video_X11_Fixture.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Code of the game: writes text to report.txt.
std::string Report(const std::string& text) {
  return "f = file_text_open_write('report.txt') file_text_write_string(f, " + text +
         ") file_text_close(f) ";
}

class Splash : public VideoX11Fixture {
 protected:
  // A game whose first step runs code in a window of kWidth x kHeight.
  void PackGame(const std::string& code) {
    PackResult pack = Pack(R"({"game_id": 84, "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": )" +
                           Pack_Quoted(code) + R"(}]}]}],
        "rooms": [{"name": "rm", "width": 320, "height": 240,
                   "instances": [{"object": "obj", "x": 0, "y": 0}]}]})");
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
  }

  bool FindGameWindow(int& left, int& top) { return FindWindowOfSize(kWidth, kHeight, left, top); }

  // The colours seen in the middle of the game window, as Watch.
  template <typename F>
  std::vector<uint32_t> WatchGame(int left, int top, F done) {
    return Watch(left + kWidth / 2, top + kHeight / 2, done);
  }
};

}  // namespace

TEST_F(Splash, AVideoPlaysInTheGameWindowToItsEnd) {
  if (!Tools()) GTEST_SKIP() << "Xvfb, jwm or ffmpeg is not installed";
  ASSERT_TRUE(StartDisplay(true));
  MakeClip("clip.avi");
  PackGame("r = show_video('CLIP.AVI', 0, 0) " + Report("'done ' + string(r)") + "game_end()");
  std::ofstream(dir / "alsoft.conf")
      << "drivers=wave\n[wave]\nfile=" << (dir / "out.wav").string() << "\n";
  StartGame({{"ALSOFT_CONF", (dir / "alsoft.conf").string()}, {"ALSOFT_DRIVERS", "wave"}});
  int left = 0, top = 0;
  ASSERT_TRUE(WaitFor([&] { return FindGameWindow(left, top); })) << Read(dir / "err.txt");
  const std::vector<uint32_t> seen = WatchGame(
      left, top, [&](const std::vector<uint32_t>&) { return fs::exists(dir / "report.txt"); });
  EXPECT_EQ(seen, (std::vector<uint32_t>{kRed, kBlue}));
  ASSERT_TRUE(WaitForFile("report.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "report.txt"), "done 0");
  ASSERT_EQ(Stop(game, SIGTERM), 0);
  game = 0;
  // The tone reached the sound output.
  const std::string wav = Read(dir / "out.wav");
  ASSERT_GT(wav.size(), 44u);
  size_t loud = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    const int16_t sample = int16_t(uint8_t(wav[i]) | uint8_t(wav[i + 1]) << 8);
    loud += std::abs(sample) > 3000;
  }
  EXPECT_GT(loud, 10000u);
}

TEST_F(Splash, ALoopingVideoPlaysAgainUntilAClick) {
  if (!Tools()) GTEST_SKIP() << "Xvfb, jwm or ffmpeg is not installed";
  ASSERT_TRUE(StartDisplay(true));
  MakeClip("clip.avi");
  PackGame("splash_set_main(1) r = splash_show_video('clip.avi', 1) " + Report("'closed'") +
           "game_end()");
  StartGame({{"ALSOFT_DRIVERS", "null"}});
  int left = 0, top = 0;
  ASSERT_TRUE(WaitFor([&] { return FindGameWindow(left, top); })) << Read(dir / "err.txt");
  const std::vector<uint32_t> seen =
      WatchGame(left, top, [](const std::vector<uint32_t>& s) { return s.size() >= 4; });
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(seen.end() - 3, seen.end()),
            (std::vector<uint32_t>{kBlue, kRed, kBlue}));
  EXPECT_FALSE(fs::exists(dir / "report.txt"));
  Click(left + kWidth / 2, top + kHeight / 2);
  ASSERT_TRUE(WaitForFile("report.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "report.txt"), "closed");
}

TEST_F(Splash, AWebPageShowsInTheSplashAreaUntilItsDelay) {
  if (!Tools()) GTEST_SKIP() << "Xvfb, jwm or ffmpeg is not installed";
  ASSERT_TRUE(StartDisplay(true));
  std::ofstream(dir / "page.html")
      << "<html><body style='background: #00c000; margin: 0'><p>Hello</p></body></html>\n";
  PackGame("splash_set_color(c_red) r = splash_show_web('Page.html', 1500) " +
           Report("'closed ' + string(r)") + "game_end()");
  StartGame({{"ALSOFT_DRIVERS", "null"}});
  int left = 0, top = 0;
  ASSERT_TRUE(WaitFor([&] { return FindGameWindow(left, top); })) << Read(dir / "err.txt");
  const std::vector<uint32_t> seen = WatchGame(
      left, top, [&](const std::vector<uint32_t>&) { return fs::exists(dir / "report.txt"); });
  EXPECT_NE(std::find(seen.begin(), seen.end(), kGreen), seen.end()) << Read(dir / "err.txt");
  ASSERT_TRUE(WaitForFile("report.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "report.txt"), "closed 0");
}
