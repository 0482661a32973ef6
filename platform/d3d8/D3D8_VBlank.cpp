// Waiting for the vertical blank: through the driver's GLX extension where it has one, else on
// the clock at the display's refresh rate.
#include <GL/glx.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "platform/d3d8/D3D8_Internal.h"
#include "platform/window/Window.h"

namespace {

// The extensions' entry points, with the display as a plain pointer and the drawable as its XID.
using TGetVideoSync = int (*)(unsigned int* count);
using TWaitVideoSync = int (*)(int divisor, int remainder, unsigned int* count);
using TGetSyncValues = int (*)(void* display, unsigned long drawable, int64_t* ust, int64_t* msc,
                               int64_t* sbc);
using TWaitForMsc = int (*)(void* display, unsigned long drawable, int64_t target_msc,
                            int64_t divisor, int64_t remainder, int64_t* ust, int64_t* msc,
                            int64_t* sbc);

// The display's refresh rate, 0 where no one sees the windows.
int RefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (Window_Headless() || SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// The current context as the wait sees it. A window that is not shown may have no vertical blank
// of its own: the driver's wait is left to shown windows.
TD3DVBlankContext Seen() {
  if (D3D8_Seams().vblank) return *D3D8_Seams().vblank;
  TD3DVBlankContext seen;
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  seen.refresh = RefreshRate(window);
  Display* display = glXGetCurrentContext() ? glXGetCurrentDisplay() : nullptr;
  if (!window || !display ||
      (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
    return seen;
  seen.display = display;
  seen.drawable = glXGetCurrentDrawable();
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  seen.extensions = extensions ? extensions : "";
  seen.lookup = [](const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
  };
  return seen;
}

bool Names(const std::string& extensions, const std::string& name) {
  for (size_t at = extensions.find(name); at != std::string::npos;
       at = extensions.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || extensions[at - 1] == ' ') &&
        (end == extensions.size() || extensions[end] == ' '))
      return true;
  }
  return false;
}

template <typename F>
F EntryPoint(const TD3DVBlankContext& seen, const char* name) {
  return reinterpret_cast<F>(seen.lookup(name));
}

// GLX_SGI_video_sync: waits until the blank counter moves on by one.
bool WaitVideoSync(const TD3DVBlankContext& seen) {
  if (!Names(seen.extensions, "GLX_SGI_video_sync")) return false;
  auto get = EntryPoint<TGetVideoSync>(seen, "glXGetVideoSyncSGI");
  auto wait = EntryPoint<TWaitVideoSync>(seen, "glXWaitVideoSyncSGI");
  unsigned int count = 0;
  if (!get || !wait || get(&count) != 0) return false;
  return wait(2, static_cast<int>((count + 1) % 2), &count) == 0;
}

// GLX_OML_sync_control: waits for the drawable's next blank count (MSC).
bool WaitSyncControl(const TD3DVBlankContext& seen) {
  if (!seen.display || !Names(seen.extensions, "GLX_OML_sync_control")) return false;
  auto get = EntryPoint<TGetSyncValues>(seen, "glXGetSyncValuesOML");
  auto wait = EntryPoint<TWaitForMsc>(seen, "glXWaitForMscOML");
  int64_t ust = 0, msc = 0, sbc = 0;
  if (!get || !wait || !get(seen.display, seen.drawable, &ust, &msc, &sbc)) return false;
  return wait(seen.display, seen.drawable, msc + 1, 0, 0, &ust, &msc, &sbc) != 0;
}

// The next blank on the display's beat, counted from the clock's start.
bool WaitClock(int refresh) {
  if (refresh <= 0) return false;
  const double period = 1.0 / refresh;
  const double now =
      static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
  const double next = (std::floor(now / period) + 1) * period;
  std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
  return true;
}

}  // namespace

TD3DVBlankWait D3D8_WaitVerticalBlank() {
  const TD3DVBlankContext seen = Seen();
  if (seen.lookup && WaitVideoSync(seen)) return TD3DVBlankWait::VideoSync;
  if (seen.lookup && WaitSyncControl(seen)) return TD3DVBlankWait::SyncControl;
  return WaitClock(seen.refresh) ? TD3DVBlankWait::Clock : TD3DVBlankWait::NotWaited;
}

void D3D8_Test_VBlank(std::optional<TD3DVBlankContext> seen) {
  D3D8_Seams().vblank = std::move(seen);
}
