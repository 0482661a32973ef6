// The Direct3D object: the display mode, multisample support and device creation.
#include <SDL2/SDL.h>
#include <pthread.h>

#include <algorithm>
#include <thread>

#include "platform/d3d8/D3D8_Internal.h"
#include "platform/d3d8/D3D8_Testing.h"
#include "platform/process/Memory.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"

namespace {

int last_max_samples = 0;     // what the last device's OpenGL offers
bool driver_started = false;  // a device was made: the driver's threads are there

uint32_t FormatOfDepth(int bits) {
  switch (bits) {
    case 16: return kFmt_R5G6B5;
    case 24: return kFmt_R8G8B8;
    default: return kFmt_X8R8G8B8;
  }
}

// The address space a driver takes as it starts, beyond its libraries: a thread for every
// processor and as many more (a software driver's rasterisers and compilers), each with a stack
// of the default size, and room for its code and first buffers.
uint64_t DriverReserve() {
  size_t stack = size_t{8} << 20;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  const uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
  return (uint64_t{128} << 20) + 2 * processors * stack;
}

class GLDirect3D : public TRefCounted<TD3D8> {
 public:
  TD3DResult GetAdapterDisplayMode(uint32_t adapter, TD3DDisplayMode& mode) override {
    TDisplayMode current;
    if (adapter != 0 || !Window_DisplayCurrent(current)) return kD3D_InvalidCall;
    mode = {static_cast<uint32_t>(current.width), static_cast<uint32_t>(current.height),
            static_cast<uint32_t>(current.frequency), FormatOfDepth(current.depth)};
    return kD3D_Ok;
  }

  TD3DResult CheckDeviceMultiSampleType(uint32_t adapter, uint32_t, uint32_t, bool,
                                        uint32_t samples) override {
    if (adapter != 0) return kD3D_InvalidCall;
    int max = D3D8_Seams().max_samples >= 0 ? D3D8_Seams().max_samples : last_max_samples;
    return samples <= 1 || static_cast<int>(samples) <= max ? kD3D_Ok : kD3D_NotAvailable;
  }

  TD3DResult CreateDevice(uint32_t adapter, uint32_t, void* window, uint32_t behaviour,
                          TD3DPresentParams& params, TD3DDevice** device) override {
    *device = nullptr;
    auto* sdl = static_cast<SDL_Window*>(window);
    if (adapter != 0 || !sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL))
      return kD3D_InvalidCall;
    auto& seams = D3D8_Seams();
    if (seams.refuse_device && seams.refuse_device(behaviour, params)) return kD3D_NotAvailable;
    // A driver that runs out of address space as it starts crashes: under a cap that leaves it
    // no room, it is not started.
    if (!driver_started && Memory_AddressSpaceLeft() < DriverReserve())
      return kD3D_OutOfVideoMemory;
    SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in render buffers
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    SDL_GL_ResetAttributes();
    if (!context) return kD3D_NotAvailable;
    SDL_GL_MakeCurrent(sdl, context);
    if (!GL_LoadEntryPoints()) {
      SDL_GL_DeleteContext(context);
      if (previous) SDL_GL_MakeCurrent(previous_window, previous);
      return kD3D_NotAvailable;
    }
    SDL_GL_SetSwapInterval(params.presentation_interval == 1 ? 1 : 0);
    auto* d = new GLDevice(sdl, context, Window_Headless());
    if (!d->Setup(params)) {
      d->Release();
      return kD3D_NotAvailable;
    }
    last_max_samples = d->MaxSamples();
    driver_started = true;
    *device = d;
    return kD3D_Ok;
  }
};

}  // namespace

TD3D8Seams& D3D8_Seams() {
  static TD3D8Seams seams;
  return seams;
}

TD3D8* D3D8_Create(uint32_t sdk_version) {
  if (sdk_version != 220 || !Window_InitVideo()) return nullptr;
  return new GLDirect3D;
}

void D3D8_WarmUp() {
  if (!Window_InitVideo()) return;
  SDL_Window* sdl = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!sdl) return;
  TD3DPresentParams params{};
  params.back_buffer_width = params.back_buffer_height = 1;
  params.back_buffer_format = kFmt_X8R8G8B8;
  params.back_buffer_count = 1;
  params.swap_effect = kSwap_Copy;
  params.windowed = params.auto_depth_stencil = true;
  params.auto_depth_format = kFmt_D24S8;
  const int max_samples = last_max_samples;  // what the game's devices see stays theirs
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  auto* d3d = new GLDirect3D;
  TD3DDevice* device = nullptr;
  if (d3d->CreateDevice(0, kDevType_HAL, sdl, kCreate_HardwareVP, params, &device) == kD3D_Ok)
    device->Release();
  d3d->Release();
  last_max_samples = max_samples;
  SDL_DestroyWindow(sdl);
  if (previous) SDL_GL_MakeCurrent(previous_window, previous);
}

void D3D8_Test_RefuseDevice(std::function<bool(uint32_t, const TD3DPresentParams&)> f) {
  D3D8_Seams().refuse_device = std::move(f);
}
void D3D8_Test_EditCaps(std::function<void(TD3DCaps&)> f) { D3D8_Seams().edit_caps = std::move(f); }
void D3D8_Test_MaxSamples(int samples) { D3D8_Seams().max_samples = samples; }
void D3D8_Test_RefuseDepthFormat(uint32_t format) { D3D8_Seams().refused_depth_format = format; }
void D3D8_Test_RecordDraws(std::function<void(const TD3DTestDraw&)> f) {
  D3D8_Seams().record_draws = std::move(f);
}
void D3D8_Test_Restore() { D3D8_Seams() = TD3D8Seams{}; }
