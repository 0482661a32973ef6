// Full screen on an X display without a window manager: nothing takes the window's request, so
// the runner covers the display with the window itself instead of drawing for a size the window
// never got. Needs Xvfb; skipped without it.
#include "tests/e2e/Pack_Fixture.h"
// After the test headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>

namespace {

class FullscreenWithoutWindowManager : public PackFixture {
 protected:
  void TearDown() override {
    if (game > 0) Stop(game, SIGKILL);
    if (server > 0) Stop(server, SIGTERM);
    PackFixture::TearDown();
  }

  // Starts Xvfb on a free display number with an 800 x 600 screen; false when it does not come up.
  bool StartServer() {
    for (int n = 90 + getpid() % 100; n < 300; n++) {
      display = ":" + std::to_string(n);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket)) continue;
      server = fork();
      if (server == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               nullptr);
        _exit(127);
      }
      for (int i = 0; i < 200 && !fs::exists(socket); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return fs::exists(socket);
    }
    return false;
  }

  void StartGame() {
    game = fork();
    if (game == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execl("./game.exe", "game.exe", nullptr);
      _exit(127);
    }
  }

  // The sizes of the mapped top-level windows of the display, as "WxH+X+Y".
  std::vector<std::string> MappedWindows() {
    std::vector<std::string> found;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return found;
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
          found.push_back(std::to_string(a.width) + "x" + std::to_string(a.height) + "+" +
                          std::to_string(a.x) + "+" + std::to_string(a.y));
      }
      XFree(children);
    }
    XCloseDisplay(x);
    return found;
  }

  std::string display;
  pid_t server = 0, game = 0;
};

}  // namespace

TEST_F(FullscreenWithoutWindowManager, TheWindowCoversTheDisplay) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartServer());
  PackResult pack = Pack(R"({"game_id": 81,
      "objects": [{"name": "obj_c", "events": [
          {"type": "create", "actions": [{"code": "window_set_fullscreen(true); n = 0;"}]},
          {"type": "step", "actions": [{"code": "n += 1; if (n == 10) { f = file_text_open_write('ready.txt'); file_text_write_string(f, string(window_get_width()) + 'x' + string(window_get_height())); file_text_close(f); }"}]}]}],
      "rooms": [{"name": "rm", "width": 320, "height": 240, "instances": [{"object": "obj_c"}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  for (int i = 0; i < 400 && !fs::exists(dir / "ready.txt"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(Read(dir / "ready.txt"), "800x600") << Read(dir / "err.txt");
  const std::vector<std::string> windows = MappedWindows();
  EXPECT_NE(std::find(windows.begin(), windows.end(), "800x600+0+0"), windows.end())
      << testing::PrintToString(windows);
}
