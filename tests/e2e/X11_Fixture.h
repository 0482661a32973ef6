#pragma once
// A packed game on an X display of the test's own: Xvfb (800 x 600), or Xorg on its dummy video
// driver with display modes to switch between, on a display number it finds, with or without the
// window manager jwm on a desktop of one colour, and what the display shows read back through
// Xlib: windows, their properties and the screen's pixels.
#include "tests/Xvfb.h"
#include "tests/e2e/Pack_Fixture.h"
// After the test headers: Xlib's macros would clash with their names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

class X11Fixture : public PackFixture {
 protected:
  void TearDown() override {
    if (game > 0) Stop(game, SIGKILL);
    if (x) XCloseDisplay(x);
    if (manager > 0) Stop(manager, SIGTERM);
    if (server > 0) Stop(server, SIGTERM);
    PackFixture::TearDown();
  }

  static bool Installed(bool window_manager) {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0 &&
           (!window_manager || std::system("command -v jwm >/dev/null 2>&1") == 0);
  }

  // Starts Xvfb on a display number it finds free, and jwm when asked (once it has taken the
  // display); false when they do not come up.
  bool StartDisplay(bool window_manager) {
    return StartServer({"Xvfb", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, window_manager);
  }

  // Why Xorg cannot run its dummy video driver here ("" when it can): its program or driver is
  // missing, or this is not root, which alone may name the server's configuration file.
  static std::string DummyMissing() {
    if (std::system("command -v Xorg >/dev/null 2>&1") != 0) return "Xorg is not installed";
    if (!fs::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"))
      return "the dummy X driver (xserver-xorg-video-dummy) is not installed";
    if (geteuid() != 0) return "only root may start Xorg with a configuration of its own";
    return "";
  }

  // Starts Xorg on the dummy driver, whose screen (1024 x 768 at first) offers the modes of its
  // monitor, 800 x 600 and 640 x 480 among them, and jwm when asked.
  bool StartDummyDisplay(bool window_manager) {
    std::ofstream(dir / "xorg.conf") << R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "800x600" "640x480"
    Virtual 1024 768
  EndSubSection
EndSection
)";
    return StartServer(
        {"Xorg", "-config", (dir / "xorg.conf").string(), "-logfile", (dir / "xorg.log").string(),
         "-noreset", "-nolisten", "tcp", "-novtswitch", "-sharevts"},
        window_manager);
  }

  // Starts an X server (its program and arguments; it takes the first free display number) and
  // jwm when asked.
  bool StartServer(const std::vector<std::string>& command, bool window_manager) {
    server = Test_StartXServer(command, display);
    if (display.empty()) return false;
    if (!(x = XOpenDisplay(display.c_str()))) return false;
    if (!window_manager) return true;
    std::ofstream(dir / "jwmrc")
        << "<?xml version=\"1.0\"?>\n<JWM><Desktops width=\"1\" height=\"1\">"
           "<Background type=\"solid\">#204080</Background></Desktops></JWM>\n";
    manager = Spawn({"jwm", "-display", display, "-f", (dir / "jwmrc").string()});
    for (int i = 0; i < 400 && !RootProperty("_NET_SUPPORTING_WM_CHECK"); i++) Sleep(50);
    Sleep(300);  // the desktop's background drawn
    return RootProperty("_NET_SUPPORTING_WM_CHECK");
  }

  // The packed game in dir, on the display, with extra environment variables.
  void StartGame(const std::vector<std::pair<std::string, std::string>>& env = {}) {
    game = fork();
    if (game == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execl("./game.exe", "game.exe", nullptr);
      _exit(127);
    }
  }

  // Packs a game of one object in a room of 320 x 240, its create and step code given, with the
  // settings (the members of the settings object, "" for none).
  PackResult PackStepGame(int game_id, const std::string& settings, const std::string& create,
                          const std::string& step) {
    return Pack(R"({"game_id": )" + std::to_string(game_id) + R"(, "settings": {)" + settings +
                R"(}, "objects": [{"name": "obj", "events": [
            {"type": "create", "actions": [{"code": )" +
                Pack_Quoted(create) + R"(}]},
            {"type": "step", "actions": [{"code": )" +
                Pack_Quoted(step) + R"(}]}]}],
        "rooms": [{"name": "rm", "width": 320, "height": 240,
                   "instances": [{"object": "obj"}]}]})");
  }

  // Game code that writes text (an expression) into a file of the test folder; the file appears
  // whole (written under another name first), so a test that sees it can read it.
  static std::string WriteCode(const std::string& name, const std::string& text) {
    return "f = file_text_open_write('" + name + ".part') file_text_write_string(f, " + text +
           ") file_text_close(f) file_rename('" + name + ".part', '" + name + "') ";
  }

  // Waits up to 20 s for a file of the test folder (that the game writes).
  bool WaitForFile(const std::string& name) {
    for (int i = 0; i < 400 && !fs::exists(dir / name); i++) Sleep(50);
    return fs::exists(dir / name);
  }

  // Waits up to 20 s for what happen() says; true when it came.
  template <typename F>
  static bool WaitFor(F happen) {
    for (int i = 0; i < 400; i++) {
      if (happen()) return true;
      Sleep(50);
    }
    return happen();
  }

  // The sizes of the mapped top-level windows of the display, as "WxH+X+Y".
  std::vector<std::string> MappedWindows() {
    std::vector<std::string> found;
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
    return found;
  }

  // The game's windows that the window manager manages (its client list), mapped or not.
  std::vector<Window> GameWindows() {
    std::vector<Window> found;
    for (long w : Property(DefaultRootWindow(x), "_NET_CLIENT_LIST"))
      for (long pid : Property(Window(w), "_NET_WM_PID"))
        if (pid == game) found.push_back(Window(w));
    return found;
  }

  // Where the game's mapped window of width x height has its client area on the screen.
  bool FindWindowOfSize(int width, int height, int& left, int& top) {
    for (Window w : GameWindows()) {
      XWindowAttributes a;
      Window child = 0;
      if (XGetWindowAttributes(x, w, &a) && a.width == width && a.height == height &&
          a.map_state == IsViewable &&
          XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &left, &top, &child))
        return true;
    }
    return false;
  }

  // A property's values of 32 bits (atoms, windows, cardinals) or none.
  std::vector<long> Property(Window w, const char* name) {
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XSync(x, False);
    if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
  }
  bool RootProperty(const char* name) { return !Property(DefaultRootWindow(x), name).empty(); }
  // The names of an atom list property.
  std::vector<std::string> AtomNames(Window w, const char* name) {
    std::vector<std::string> names;
    for (long atom : Property(w, name)) {
      char* text = XGetAtomName(x, Atom(atom));
      if (text) names.push_back(text);
      if (text) XFree(text);
    }
    return names;
  }

  // The screen's pixels (0xRRGGBB) of a rectangle, rows from the top.
  std::vector<uint32_t> Screen(int left, int top, int width, int height) {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; y++)
      for (int x0 = 0; x0 < width; x0++)
        pixels.push_back(uint32_t(XGetPixel(image, x0, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // A program of the test's, its standard error silenced.
  static pid_t Spawn(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      if (null >= 0) dup2(null, STDOUT_FILENO);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  std::string display;
  Display* x = nullptr;
  pid_t server = 0, manager = 0, game = 0;
};
