/*
 * Creates SDL windows and runs the timers and the main loop that serve them. Application_Run
 * alternates between Window_PumpMessages and a wait for the next event or timer. The pump drains
 * SDL's queue, passing each event to the window registered under its id, as a TMessage where it
 * has one, and then deals with stop requests, due timers and pump services in that order. Native
 * windows are made when NativeHandle is first called. Handlers called by the pump run inside
 * Guarded, and as they may free windows or timers, the registries are searched again before such
 * an object is used further.
 */
#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/signal/Signal.h"
#include "platform/window/Window_Keys.h"
#include "platform/window/Window_X11.h"
#include "platform/window/Window_X11_Errors.h"

namespace {

// The registries are never destroyed: forms may be freed from exit handlers.
std::unordered_map<uint32_t, TWindow*>& Windows() {
  static auto* windows = new std::unordered_map<uint32_t, TWindow*>;
  return *windows;
}

bool app_terminated = false;
std::string app_title = "runner";
std::function<void(const std::exception&)> app_exception_handler;
std::function<void()> app_quit_handler;

// Runs one handler; what escapes it goes to the application's exception handler.
template <typename F>
void Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // Without an exception handler the throw goes on to the pump's caller, as does anything not
    // derived from std::exception.
    if (!app_exception_handler) throw;
    app_exception_handler(e);
  }
}

int MouseButton(uint8_t sdl_button) {
  // SDL counts the middle button before the right one, messages the other way round; 0 makes
  // Translate report no message.
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// The message an SDL event means for its window, if any.
bool Translate(const SDL_Event& e, uint32_t& window_id, TMessage& m) {
  // The window id is filled in even where the result is false, as for a key without a virtual-key
  // code, so Dispatch can still offer the event to the window's native hook.
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      window_id = e.key.windowID;
      m.kind = e.type == SDL_KEYDOWN ? TMessageKind::KeyDown : TMessageKind::KeyUp;
      m.key = Window_VirtualKey(e.key.keysym.sym);
      m.repeat = e.key.repeat != 0;
      return m.key != 0;
    case SDL_TEXTINPUT:
      window_id = e.text.windowID;
      m.kind = TMessageKind::Char;
      m.text = e.text.text;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      window_id = e.button.windowID;
      m.kind = e.type == SDL_MOUSEBUTTONDOWN ? TMessageKind::MouseDown : TMessageKind::MouseUp;
      m.button = MouseButton(e.button.button);
      m.x = e.button.x;
      m.y = e.button.y;
      return m.button != 0;
    case SDL_MOUSEMOTION:
      window_id = e.motion.windowID;
      m.kind = TMessageKind::MouseMove;
      m.x = e.motion.x;
      m.y = e.motion.y;
      return true;
    case SDL_MOUSEWHEEL:
      window_id = e.wheel.windowID;
      m.kind = TMessageKind::MouseWheel;
      // Only the direction is kept: a turn of 3 gives 1, and a purely sideways one gives no
      // message.
      m.wheel = e.wheel.y > 0 ? 1 : (e.wheel.y < 0 ? -1 : 0);
      return m.wheel != 0;
    case SDL_WINDOWEVENT:
      window_id = e.window.windowID;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: m.kind = TMessageKind::Paint; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: m.kind = TMessageKind::Size; return true;
        case SDL_WINDOWEVENT_CLOSE: m.kind = TMessageKind::Close; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.kind = TMessageKind::Activate; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: m.kind = TMessageKind::Deactivate; return true;
        default: return false;
      }
    default: return false;
  }
}

}  // namespace

// Keeps w_active in step with the focus messages. Dispatch calls it before WindowProc, so a
// message handler already finds the new state.
struct WindowFocus {
  static void Follow(TWindow& w, const TMessage& m) {
    if (m.kind == TMessageKind::Activate) w.w_active = true;
    if (m.kind == TMessageKind::Deactivate) w.w_active = false;
  }
};

namespace {

void Dispatch(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    if (app_quit_handler) Guarded(app_quit_handler);
    return;
  }
  uint32_t id = 0;
  TMessage m;
  bool is_message = Translate(e, id, m);
  if (e.type == SDL_WINDOWEVENT) id = e.window.windowID;
  auto it = Windows().find(id);
  if (it == Windows().end()) return;
  TWindow* w = it->second;
  if (w->OnNativeEvent) Guarded([&] { w->OnNativeEvent(&e); });
  // The handler above may have destroyed the window.
  it = Windows().find(id);
  if (!is_message || it == Windows().end()) return;
  WindowFocus::Follow(*it->second, m);
  Guarded([&] { it->second->WindowProc(m); });
}

}  // namespace

// ---- timers ----

struct TimerQueue {
  static std::vector<TTimer*>& All() {
    static auto* timers = new std::vector<TTimer*>;
    return *timers;
  }
  // Compares addresses and never reads through t, so it can be asked about a timer that is already
  // destroyed.
  static bool Alive(TTimer* t) {
    auto& all = All();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  static void FireDue() {
    int64_t now = SDL_GetTicks64();
    // Due timers are gathered first because a handler may add or remove timers, which would upset
    // a loop over All itself. Fire checks each one again, since an earlier handler may have
    // stopped or destroyed it.
    std::vector<TTimer*> due;
    for (TTimer* t : All())
      if (t->t_enabled && !t->t_running && now >= t->t_due) due.push_back(t);
    for (TTimer* t : due) Guarded([t, now] { Fire(t, now); });
  }
  static void Fire(TTimer* t, int64_t now) {
    if (!Alive(t) || !t->t_enabled || t->t_running) return;
    // Set before the handler runs, so a change the handler makes to the timer stands. With an
    // interval of 50 and now at 1000 the next is due at 1050, however late this one was: missed
    // ticks are not made up.
    t->t_due = now + t->t_interval;
    t->t_running = true;
    try {
      t->t_handler();  // may pump, disable or destroy this very timer
    } catch (...) {
      // Without this a handler that threw would leave its timer marked as running, and it would
      // not fire again.
      if (Alive(t)) t->t_running = false;
      throw;
    }
    if (Alive(t)) t->t_running = false;
  }
  static int64_t MillisecondsToNext() {
    // The cap of 100 ms keeps the loop pumping for stop requests and services when no timer is
    // near. Timers due in 30 and 250 ms give 30, an overdue one 0.
    int64_t now = SDL_GetTicks64(), best = 100;
    for (TTimer* t : All())
      if (t->t_enabled && !t->t_running)
        best = std::min(best, std::max<int64_t>(0, t->t_due - now));
    return best;
  }
};

TTimer::TTimer(int interval_ms, bool enabled, std::function<void()> handler)
    : t_interval(interval_ms), t_enabled(false), t_handler(std::move(handler)) {
  Window_Init();
  TimerQueue::All().push_back(this);
  // t_enabled was initialised to false so that this call sees a change and sets t_due.
  SetEnabled(enabled);
}

TTimer::~TTimer() {
  auto& all = TimerQueue::All();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TTimer::SetEnabled(bool on) {
  // Only the step from off to on starts a full interval; enabling a timer that is already on
  // leaves its due time alone.
  if (on && !t_enabled) t_due = static_cast<int64_t>(SDL_GetTicks64()) + t_interval;
  t_enabled = on;
}

void TTimer::SetInterval(int interval_ms) {
  t_interval = interval_ms;
  if (t_enabled) t_due = static_cast<int64_t>(SDL_GetTicks64()) + t_interval;
}

// ---- windows ----

TWindow::TWindow() = default;

TWindow::~TWindow() {
  if (!w_handle) return;
  // Removed from the registry first, so events still queued for this id find no window in
  // Dispatch.
  Windows().erase(w_id);
  // Without a display SDL would wait for ever for the window to go.
  if (!Window_DisplayLost()) SDL_DestroyWindow(static_cast<SDL_Window*>(w_handle));
}

// Makes the window on first use from the fields stored so far. A failed creation leaves w_handle
// null, so the next call tries again; once the display is lost the result is null even for a
// window that was made.
void* TWindow::NativeHandle() {
  if (Window_DisplayLost()) return nullptr;
  if (w_handle || !Window_InitVideo()) return w_handle;
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (w_borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (w_opengl) flags |= SDL_WINDOW_OPENGL;
  if (w_popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  const int width = std::max(1, w_width), height = std::max(1, w_height);
  SDL_Window* sdl =
      w_shaped ? SDL_CreateShapedWindow(w_caption.c_str(), w_left, w_top, width, height, flags)
               : nullptr;
  if (!sdl) sdl = SDL_CreateWindow(w_caption.c_str(), w_left, w_top, width, height, flags);
  if (!sdl) return nullptr;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (Window_X11Of(sdl, display, xwindow)) Window_X11_Follow(display);
  w_handle = sdl;
  w_id = SDL_GetWindowID(sdl);
  Windows()[w_id] = this;
  return w_handle;
}

void TWindow::Apply() {
  if (!w_handle || Window_DisplayLost()) return;
  SDL_Window* sdl = static_cast<SDL_Window*>(w_handle);
  // The size first: resizing a shaped window takes it back to where SDL made it.
  SDL_SetWindowSize(sdl, std::max(1, w_width), std::max(1, w_height));
  SDL_SetWindowPosition(sdl, w_left, w_top);
}

// Before the native window exists this only stores the bounds, and NativeHandle creates it with
// them.
void TWindow::SetBounds(int left, int top, int width, int height) {
  w_left = left;
  w_top = top;
  w_width = width;
  w_height = height;
  Apply();
}

void TWindow::SetClientSize(int width, int height) { SetBounds(w_left, w_top, width, height); }

void TWindow::SetCaption(const std::string& caption) {
  if (caption == w_caption) return;  // the window shows it already: it is made with its caption
  w_caption = caption;
  if (w_handle && !Window_DisplayLost())
    SDL_SetWindowTitle(static_cast<SDL_Window*>(w_handle), caption.c_str());
}

void TWindow::Show() {
  w_visible = true;
  if (!NativeHandle()) return;
  SDL_ShowWindow(static_cast<SDL_Window*>(w_handle));
  // Headless windows take their active state from being shown and hidden, without waiting for a
  // focus message.
  if (Window_Headless()) w_active = true;
}

void TWindow::Hide() {
  w_visible = false;
  if (w_handle && !Window_DisplayLost()) SDL_HideWindow(static_cast<SDL_Window*>(w_handle));
  if (Window_Headless()) w_active = false;
}

void TWindow::WindowProc(TMessage& message) {
  if (OnMessage) OnMessage(message);
}

// ---- the pump and the loop ----

bool Window_Init() {
  if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
  // Closing a window is a message to its handler, never a request to quit the application.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Signals are platform/signal's: the pump hands its requests to quit to the quit handler.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A window that holds the display in a mode of the game's keeps it when it loses the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  return SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
}

namespace {

// Whether a Wayland display can be reached at all: its socket lies in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY names one by its full path or WAYLAND_SOCKET hands one over. Trying without
// one makes the Wayland library print an error of its own.
bool WaylandReachable() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (runtime && runtime[0] == '/') || (display && display[0] == '/') ||
         std::getenv("WAYLAND_SOCKET");
}

// Unless a driver is named, every driver SDL has except Wayland when Wayland cannot be reached.
void SkipUnreachableWayland() {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if ((named && *named) || WaylandReachable()) return;
  std::string drivers;
  // SDL tries the drivers of a comma-separated list in order; x11,wayland,offscreen would become
  // x11,offscreen.
  for (int i = 0; i < SDL_GetNumVideoDrivers(); i++)
    if (std::strcmp(SDL_GetVideoDriver(i), "wayland") != 0)
      drivers += (drivers.empty() ? "" : ",") + std::string(SDL_GetVideoDriver(i));
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

bool Window_InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (!Window_Init()) return false;
  // The hint has to be set before video starts, while the X11 check below needs the driver that
  // the start has picked.
  SkipUnreachableWayland();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (Window_X11Driver()) Window_X11_InstallErrorHandlers();
  return true;
}

bool Window_Headless() {
  // Asking starts video if need be; a failed start or a lost display counts as headless.
  if (!Window_InitVideo() || Window_DisplayLost()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

namespace {

// Pairs one successful load with one unload, as SDL counts them. A failed load leaves it false, so
// a later call tries again.
bool opengl_preloaded = false;

}  // namespace

void Window_PreloadOpenGL() {
  if (opengl_preloaded || !Window_InitVideo()) return;
  opengl_preloaded = SDL_GL_LoadLibrary(nullptr) == 0;
}

void Window_UnloadOpenGL() {
  if (!opengl_preloaded) return;
  opengl_preloaded = false;
  SDL_GL_UnloadLibrary();
}

namespace {

std::vector<void (*)()>& PumpServices() {
  static auto* services = new std::vector<void (*)()>;
  return *services;
}

}  // namespace

void Window_PumpMessages() {
  if (!Window_Init()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Dispatch(e);
  Application_Stopping();
  TimerQueue::FireDue();
  // Working on a copy, the loop still runs a service that an earlier one removed during this pass.
  std::vector<void (*)()> services = PumpServices();  // a service may remove itself
  for (auto service : services) Guarded(service);
}

void Window_AddPumpService(void (*service)()) {
  auto& all = PumpServices();
  if (std::find(all.begin(), all.end(), service) == all.end()) all.push_back(service);
}

void Window_RemovePumpService(void (*service)()) {
  auto& all = PumpServices();
  all.erase(std::remove(all.begin(), all.end(), service), all.end());
}

// Sends both commands straight to WindowProc, outside Guarded, and turns the screen saver off only
// if both come back handled. The second is sent whatever became of the first.
void Window_ApplyScreenSaverPolicy(TWindow& main) {
  bool swallowed = true;
  for (uint32_t command : {0xF140u, 0xF170u}) {
    TMessage m;
    m.kind = TMessageKind::SysCommand;
    m.param = command;
    main.WindowProc(m);
    swallowed = swallowed && m.handled;
  }
  if (!Window_InitVideo()) return;
  if (swallowed) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void Application_Run() {
  // Cleared so that the loop can run again after an earlier termination.
  app_terminated = false;
  while (!app_terminated) {
    Window_PumpMessages();
    // Skips the wait, which can last 100 ms, once a handler has ended the application.
    if (app_terminated) break;
    // Given a null event, SDL only waits and leaves what arrived in the queue for the next pump.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(TimerQueue::MillisecondsToNext()));
  }
}

void Application_Terminate() { app_terminated = true; }

bool Application_Terminated() { return app_terminated; }

void Application_SetTitle(const std::string& title) { app_title = title; }

const std::string& Application_Title() { return app_title; }

void Application_SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  app_exception_handler = std::move(handler);
}

void Application_SetQuitHandler(std::function<void()> handler) {
  app_quit_handler = std::move(handler);
}

bool Application_Stopping() {
  const bool stopping = Signal_Stopping();
  // While stopping holds, the quit handler runs again on each call; a quit request alone runs it
  // without making the result true.
  if ((Signal_TakeQuitRequest() || stopping) && app_quit_handler) Guarded(app_quit_handler);
  return stopping;
}
