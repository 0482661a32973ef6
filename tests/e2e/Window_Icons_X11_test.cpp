// The game window's title-bar buttons under a window manager (jwm on Xvfb): the window manager
// hints the runner writes as the game hides and shows them, read back from the window, and the
// actions the window manager then allows. Needs Xvfb and jwm; skipped without them.
#include "tests/e2e/X11_Fixture.h"

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations. Functions: 2 resize, 4 move, 8 minimise,
// 16 maximise, 32 close; decorations: 1 all, 2 border, 4 resize handles, 8 title, 16 menu,
// 32 minimise, 64 maximise.
const std::vector<long> kAll = {2, 0, 1};
const std::vector<long> kNone = {3, 2 | 4 | 32, 2 | 4 | 8};              // sizeable, no buttons
const std::vector<long> kNoMaximise = {3, 4 | 8 | 32, 2 | 8 | 16 | 32};  // fixed size

class WindowIcons : public X11Fixture {
 protected:
  // The hints and whether minimising and maximising are allowed, once the window manager shows
  // it has read the expected hints.
  struct RState {
    std::vector<long> hints;
    bool minimise = false, maximise = false;
  };
  RState State(Window w) {
    RState s;
    s.hints = Property(w, "_MOTIF_WM_HINTS");
    s.hints.resize(std::min<size_t>(s.hints.size(), 3));
    const std::vector<std::string> allowed = AtomNames(w, "_NET_WM_ALLOWED_ACTIONS");
    auto has = [&](const char* a) {
      return std::find(allowed.begin(), allowed.end(), a) != allowed.end();
    };
    s.minimise = has("_NET_WM_ACTION_MINIMIZE");
    s.maximise = has("_NET_WM_ACTION_MAXIMIZE_HORZ") && has("_NET_WM_ACTION_MAXIMIZE_VERT");
    return s;
  }
  // Waits for the state; reports what was there instead.
  void Expect(Window w, const std::vector<long>& hints, bool minimise, bool maximise) {
    RState s;
    EXPECT_TRUE(WaitFor([&] {
      s = State(w);
      return s.hints == hints && s.minimise == minimise && s.maximise == maximise;
    })) << testing::PrintToString(s.hints)
        << " minimise " << s.minimise << " maximise " << s.maximise;
  }
};

}  // namespace

TEST_F(WindowIcons, HintsFollowTheSettingAndTheGame) {
  if (!Installed(true)) GTEST_SKIP() << "Xvfb or jwm is not installed";
  ASSERT_TRUE(StartDisplay(true));
  // Each phase starts when the test's file appears and ends with the game's answer.
  const std::string step = R"(
      if (phase == 0) { phase = 1; f = file_text_open_write('ready.txt'); file_text_close(f); }
      if (phase == 1 && file_exists('show.txt')) { window_set_showicons(true); phase = 2; f = file_text_open_write('shown.txt'); file_text_close(f); }
      if (phase == 2 && file_exists('fixed.txt')) { window_set_sizeable(false); phase = 3; f = file_text_open_write('fixed_done.txt'); file_text_close(f); }
      if (phase == 3 && file_exists('hide.txt')) { window_set_showicons(false); phase = 4; f = file_text_open_write('hidden.txt'); file_text_close(f); }
      if (phase == 4 && file_exists('end.txt')) game_end();)";
  PackResult pack = PackStepGame(82, R"("nobuttons": true, "sizeable": true)", "phase = 0;", step);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  ASSERT_TRUE(WaitForFile("ready.txt")) << Read(dir / "err.txt");
  std::vector<Window> windows;
  ASSERT_TRUE(WaitFor([&] { return (windows = GameWindows()).size() == 1; })) << windows.size();
  const Window w = windows[0];

  SCOPED_TRACE("the settings hide the buttons");
  Expect(w, kNone, false, false);
  std::ofstream(dir / "show.txt");
  ASSERT_TRUE(WaitForFile("shown.txt"));
  SCOPED_TRACE("window_set_showicons(true) on a sizeable window");
  Expect(w, kAll, true, true);
  std::ofstream(dir / "fixed.txt");
  ASSERT_TRUE(WaitForFile("fixed_done.txt"));
  SCOPED_TRACE("window_set_sizeable(false): no maximise button");
  Expect(w, kNoMaximise, true, false);
  std::ofstream(dir / "hide.txt");
  ASSERT_TRUE(WaitForFile("hidden.txt"));
  SCOPED_TRACE("window_set_showicons(false) on a window of fixed size");
  Expect(w, {3, 4 | 32, 2 | 8}, false, false);
  std::ofstream(dir / "end.txt");
}
