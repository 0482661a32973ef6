#pragma once
// Top-level windows, their messages, the message pump, window timers and the application's
// message loop, on SDL2. Everything runs on the main thread; handlers may pump again (nested).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

enum class TMessageKind {
  KeyDown,
  KeyUp,
  Char,
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  Paint,
  Size,
  Close,
  Activate,
  Deactivate,
  SysCommand
};

// One window message. Keys are virtual-key codes; mouse buttons 1 left, 2 right, 3 middle;
// positions are in the window's client area.
struct TMessage {
  TMessageKind kind = TMessageKind::Paint;
  int key = 0;
  int button = 0;
  int x = 0, y = 0;
  int wheel = 0;        // +1 away from the user, -1 toward
  bool repeat = false;  // KeyDown: sent again by the keyboard's auto-repeat
  std::string text;     // Char: the UTF-8 text typed
  uint32_t param = 0;   // SysCommand: the command
  int64_t result = 0;
  bool handled = false;  // set by a handler that consumed the message
};

// A top-level window. The window system's window is made when first needed (shown, or its
// handle asked for), so windows that are never shown cost nothing.
class TWindow {
 public:
  TWindow();
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void SetBounds(int left, int top, int width, int height);
  void SetClientSize(int width, int height);
  int Left() const { return w_left; }
  int Top() const { return w_top; }
  int Width() const { return w_width; }
  int Height() const { return w_height; }
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return w_caption; }
  void SetBorderless(bool on) { w_borderless = on; }
  void SetOpenGL(bool on) { w_opengl = on; }  // before the window is made
  void SetPopup(bool on) { w_popup = on; }    // a menu or tool tip: no task-bar entry, on top
  // Before the window is made: a window whose shape can be set (Window_SetColorKeyShape), where
  // the window system has shaped windows.
  void SetShaped(bool on) { w_shaped = on; }
  void Show();
  void Hide();
  bool Visible() const { return w_visible; }
  // Whether the window has the keyboard focus. Where no one can see the windows the window system
  // gives no focus, so there a window takes it when shown; focus messages still move it.
  bool Active() const { return w_active; }

  bool HandleAllocated() const { return w_handle != nullptr; }
  void* NativeHandle();  // the SDL_Window*, made when needed; nullptr without video
  uint32_t NativeId() const { return w_id; }

  // The window procedure: called by the pump for every message of this window.
  virtual void WindowProc(TMessage& message);
  std::function<void(TMessage&)> OnMessage;
  // Raw events for the platform's own drawing layers (the event is an SDL_Event).
  std::function<void(const void*)> OnNativeEvent;

 private:
  friend struct WindowFocus;
  void Apply();
  void* w_handle = nullptr;
  uint32_t w_id = 0;
  int w_left = 0, w_top = 0, w_width = 0, w_height = 0;
  std::string w_caption;
  bool w_borderless = false, w_opengl = false, w_popup = false, w_shaped = false;
  bool w_visible = false;
  bool w_active = false;
};

// A window timer: its handler runs from the pump once its interval has passed, never while a
// previous call of the same timer is still running.
class TTimer {
 public:
  TTimer(int interval_ms, bool enabled, std::function<void()> handler);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  void SetEnabled(bool on);
  bool Enabled() const { return t_enabled; }
  void SetInterval(int interval_ms);
  int Interval() const { return t_interval; }

 private:
  friend struct TimerQueue;
  int t_interval;
  bool t_enabled;
  bool t_running = false;
  int64_t t_due = 0;  // milliseconds on the window system's clock
  std::function<void()> t_handler;
};

// Starts the window system (events and timers; video when a window is first made).
bool Window_Init();
// Starts video as well; false when there is none.
bool Window_InitVideo();
// True when the video driver shows nothing to anyone (offscreen, dummy, no video at all, or a
// display whose connection was lost).
bool Window_Headless();
// True once the connection to the display was lost (the X server gone): the game then ends, and
// nothing is asked of the display any more.
bool Window_DisplayLost();
// Loads the OpenGL library and its driver ahead of the first window that draws with it (which
// then finds them loaded), and gives that hold back; nothing without video or OpenGL.
void Window_PreloadOpenGL();
void Window_UnloadOpenGL();
// Dispatches every waiting event to its window, then every due timer, then runs the pump
// services; never waits.
void Window_PumpMessages();
// A routine every pump runs last (a network service, say); it must never wait. Adding one
// twice keeps one.
void Window_AddPumpService(void (*service)());
void Window_RemovePumpService(void (*service)());
// The screen saver and monitor power-down stay allowed unless the window swallows their system
// commands (0xF140, 0xF170) when asked.
void Window_ApplyScreenSaverPolicy(TWindow& main);
// The application's message loop: pumps and waits for events and timers until terminated.
void Application_Run();
void Application_Terminate();
bool Application_Terminated();
// Where exceptions escaping a window or timer handler go (rethrown when none is set).
void Application_SetExceptionHandler(std::function<void(const std::exception&)> handler);
// Called when the user or the system asks the whole application to quit (e.g. an interrupt).
void Application_SetQuitHandler(std::function<void()> handler);
// Hands a signal's request to quit to the quit handler (every pump does); true while a signal
// stops the running code, when the handler runs at every call, since the code it stops may have
// undone what the handler asked for.
bool Application_Stopping();
// The application's title: the caption of its message boxes.
void Application_SetTitle(const std::string& title);
const std::string& Application_Title();
