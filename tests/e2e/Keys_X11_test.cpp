// Keys on an X display: the keys a game sends reach its window as typed keys do, and another
// client of the display sees them; keyboard_check_direct reads the server's keyboard, also a key
// held while another window has the focus; Num Lock is the server's. Needs Xvfb; skipped
// without it.
#include "tests/e2e/X11_Fixture.h"
// After the fixture: Xlib's macros would clash with the test headers' names.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class KeysOnX : public X11Fixture {
 protected:
  // The game's mapped top-level window (0 while there is none).
  Window GameWindow() {
    Window root = DefaultRootWindow(x), parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes a;
        const std::vector<long> pid = Property(children[i], "_NET_WM_PID");
        if (!pid.empty() && pid[0] == game && XGetWindowAttributes(x, children[i], &a) &&
            a.map_state == IsViewable && a.width > 100)
          found = children[i];
      }
      XFree(children);
    }
    return found;
  }

  bool NumLockOn() {
    XkbStateRec state{};
    XkbGetState(x, XkbUseCoreKbd, &state);
    return (state.locked_mods & XkbKeysymToModifiers(x, XK_Num_Lock)) != 0;
  }

  void Key(KeySym sym, bool down) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), down ? True : False, CurrentTime);
    XSync(x, False);
  }
};

TEST_F(KeysOnX, SentKeysReachTheFocusedWindowAndTheStateIsTheServers) {
  if (!Installed(false)) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartDisplay(false));
  const std::string step =
      "n += 1 if (n == 5) { " + WriteCode("ready.txt", "string(keyboard_get_numlock())") +
      "} if (phase == 0 && file_exists('held.txt')) { phase = 1 " +
      WriteCode("held_seen.txt",
                "string(keyboard_check_direct(ord('B'))) + string(keyboard_check(ord('B')))") +
      "} if (phase == 1 && file_exists('go.txt')) { phase = 2 m = n "
      "keyboard_key_press(ord('A')) d = keyboard_check_direct(ord('A')) "
      "keyboard_key_release(ord('A')) u = keyboard_check_direct(ord('A')) "
      "keyboard_set_numlock(true) on = keyboard_get_numlock() } "
      "if (phase == 2 && n == m + 10) { phase = 3 " +
      WriteCode("keys.txt", "keyboard_string + '|' + string(d) + string(u) + '|' + string(on)") +
      "} if (file_exists('end.txt')) game_end()";
  PackResult pack = PackStepGame(83, "", "n = 0 m = 0 phase = 0 d = 0 u = 0 on = 0", step);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  StartGame();
  ASSERT_TRUE(WaitForFile("ready.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "ready.txt"), "0");
  Window game_window = 0;
  ASSERT_TRUE(WaitFor([&] { return (game_window = GameWindow()) != 0; }));

  // B held on the keyboard while a window of the test's has the focus.
  Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 50, 50, 0, 0, 0);
  XMapWindow(x, other);
  XSync(x, False);
  XSetInputFocus(x, other, RevertToParent, CurrentTime);
  Key(XK_b, true);
  std::ofstream(dir / "held.txt") << "";
  ASSERT_TRUE(WaitForFile("held_seen.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "held_seen.txt"), "10");
  Key(XK_b, false);

  // The game's own keys, with its window focused and the test listening to it as well.
  XSelectInput(x, game_window, KeyPressMask | KeyReleaseMask);
  XSetInputFocus(x, game_window, RevertToParent, CurrentTime);
  XSync(x, False);
  std::ofstream(dir / "go.txt") << "";
  ASSERT_TRUE(WaitForFile("keys.txt")) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "keys.txt"), "a|10|1");
  EXPECT_TRUE(NumLockOn());
  // The keys the test saw go down and up (the server may also report a key going up that was not
  // down, which says nothing).
  std::vector<std::string> seen;
  std::vector<unsigned> down;
  XEvent e;
  while (XCheckWindowEvent(x, game_window, KeyPressMask | KeyReleaseMask, &e)) {
    const unsigned code = e.xkey.keycode;
    const auto at = std::find(down.begin(), down.end(), code);
    if (e.type == KeyRelease && at == down.end()) continue;
    if (e.type == KeyPress) down.push_back(code);
    if (e.type == KeyRelease) down.erase(at);
    seen.push_back(std::string(e.type == KeyPress ? "press " : "release ") +
                   XKeysymToString(XkbKeycodeToKeysym(x, KeyCode(code), 0, 0)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"press a", "release a", "press Num_Lock",
                                            "release Num_Lock"}));
  std::ofstream(dir / "end.txt") << "";
}

}  // namespace
