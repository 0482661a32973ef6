// Full screen on an X display without a window manager: nothing takes the window's request, so
// the runner covers the display with the window itself instead of drawing for a size the window
// never got. Needs Xvfb; skipped without it.
#include "tests/e2e/X11_Fixture.h"

namespace {

class FullscreenWithoutWindowManager : public X11Fixture {};

}  // namespace

TEST_F(FullscreenWithoutWindowManager, TheWindowCoversTheDisplay) {
  if (!Installed(false)) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartDisplay(false));
  PackResult pack = Pack(R"({"game_id": 81,
      "objects": [{"name": "obj_c", "events": [
          {"type": "create", "actions": [{"code": "window_set_fullscreen(true); n = 0;"}]},
          {"type": "step", "actions": [{"code": "n += 1; if (n == 10) { f = file_text_open_write('ready.txt'); file_text_write_string(f, string(window_get_width()) + 'x' + string(window_get_height())); file_text_close(f); }"}]}]}],
      "rooms": [{"name": "rm", "width": 320, "height": 240, "instances": [{"object": "obj_c"}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  ASSERT_TRUE(WaitForFile("ready.txt")) << Read(dir / "err.txt");
  Sleep(200);
  ASSERT_EQ(Read(dir / "ready.txt"), "800x600") << Read(dir / "err.txt");
  const std::vector<std::string> windows = MappedWindows();
  EXPECT_NE(std::find(windows.begin(), windows.end(), "800x600+0+0"), windows.end())
      << testing::PrintToString(windows);
}
