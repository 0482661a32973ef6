// Media command strings on a video file on an X display (Xvfb with jwm): a play shows the clip's
// pictures in a window of its own, read back from the screen; a pause holds the window, a stop,
// its close button and a close take it away, and a play that waits shows the pictures to the end
// and then takes them away. Needs Xvfb, jwm and ffmpeg; skipped without them.
#include "tests/e2e/Video_X11_Fixture.h"

namespace {

class MciVideo : public VideoX11Fixture {
 protected:
  bool FindVideoWindow(int& left, int& top) {
    return FindWindowOfSize(kClipWidth, kClipHeight, left, top);
  }
  bool VideoShown() {
    int left = 0, top = 0;
    return FindVideoWindow(left, top);
  }
  // Presses the video window's close button: the window manager's request to close it.
  void CloseVideoWindow() {
    for (Window w : GameWindows()) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(x, w, &a) || a.width != kClipWidth || a.height != kClipHeight)
        continue;
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(x, w, False, NoEventMask, &e);
    }
    XFlush(x);
  }
  // The colours seen in the middle of the video window until done() says so, or it went away.
  template <typename F>
  std::vector<uint32_t> WatchVideo(F done) {
    int left = 0, top = 0;
    if (!FindVideoWindow(left, top)) return {};
    return Watch(left + kClipWidth / 2, top + kClipHeight / 2, done);
  }
};

}  // namespace

TEST_F(MciVideo, APlayShowsThePicturesUntilAStopOrAClose) {
  if (!Tools()) GTEST_SKIP() << "Xvfb, jwm or ffmpeg is not installed";
  ASSERT_TRUE(StartDisplay(true));
  MakeClip("clip.mp4");
  // Each stage runs once its file NAME.go is there, and writes the device's mode into NAME.txt.
  const std::pair<const char*, const char*> stages[] = {
      {"pause", "pause v"},      {"stop", "stop v"},         {"play", "play v repeat"},
      {"mode", "status v mode"}, {"again", "play v repeat"}, {"close", "close v"}};
  std::string step;
  for (size_t i = 0; i < std::size(stages); i++)
    step += "if (stage == " + std::to_string(i) + " && file_exists('" + stages[i].first +
            ".go')) { stage += 1 MCI_command('" + stages[i].second + "') " +
            WriteCode(std::string(stages[i].first) + ".txt", "MCI_command('status v mode')") + "} ";
  const std::string create =
      "stage = 0 r = MCI_command('open clip.mp4 type mpegvideo alias v') "
      "MCI_command('play v repeat') " +
      WriteCode("opened.txt", "r + ' ' + MCI_command('status v mode')");
  PackResult pack = PackStepGame(86, "", create, step);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame({{"ALSOFT_DRIVERS", "null"}});
  ASSERT_TRUE(WaitForFile("opened.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "opened.txt"), "1 playing");
  ASSERT_TRUE(WaitFor([&] { return VideoShown(); })) << Read(dir / "err.txt");
  const std::vector<uint32_t> seen =
      WatchVideo([](const std::vector<uint32_t>& s) { return s.size() >= 3; });
  ASSERT_GE(seen.size(), 3u);  // again and again
  EXPECT_TRUE(seen[0] == kRed || seen[0] == kBlue);
  EXPECT_NE(seen[1], seen[0]);

  auto stage = [&](const std::string& name) {
    std::ofstream(dir / (name + ".go")) << "";
    return WaitForFile(name + ".txt") ? Read(dir / (name + ".txt")) : "(none)";
  };
  EXPECT_EQ(stage("pause"), "paused");
  Sleep(300);
  EXPECT_TRUE(VideoShown());  // held on its picture
  EXPECT_EQ(stage("stop"), "stopped");
  EXPECT_TRUE(WaitFor([&] { return !VideoShown(); }));
  EXPECT_EQ(stage("play"), "playing");
  EXPECT_TRUE(WaitFor([&] { return VideoShown(); }));
  EXPECT_FALSE(WatchVideo([](const std::vector<uint32_t>& s) { return !s.empty(); }).empty());
  CloseVideoWindow();  // its close button stops the play
  EXPECT_TRUE(WaitFor([&] { return !VideoShown(); }));
  EXPECT_EQ(stage("mode"), "stopped");
  EXPECT_EQ(stage("again"), "playing");
  EXPECT_TRUE(WaitFor([&] { return VideoShown(); }));
  EXPECT_EQ(stage("close"), "");  // the device is no more
  EXPECT_TRUE(WaitFor([&] { return !VideoShown(); }));
}

TEST_F(MciVideo, APlayThatWaitsShowsThePicturesToTheEnd) {
  if (!Tools()) GTEST_SKIP() << "Xvfb, jwm or ffmpeg is not installed";
  ASSERT_TRUE(StartDisplay(true));
  MakeClip("Clip.mp4", 2.0);  // each colour long enough to be seen however busy the machine
  PackResult pack =
      PackStepGame(86, "",
                   "MCI_command('open clip.MP4 alias v') MCI_command('play v wait') " +
                       WriteCode("done.txt", "'done ' + MCI_command('status v mode')"),
                   "");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame({{"ALSOFT_DRIVERS", "null"}});
  ASSERT_TRUE(WaitFor([&] { return VideoShown(); })) << Read(dir / "err.txt");
  const std::vector<uint32_t> seen =
      WatchVideo([&](const std::vector<uint32_t>&) { return fs::exists(dir / "done.txt"); });
  EXPECT_EQ(seen, (std::vector<uint32_t>{kRed, kBlue}));
  ASSERT_TRUE(WaitForFile("done.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "done.txt"), "done stopped");
  EXPECT_FALSE(VideoShown());
}
