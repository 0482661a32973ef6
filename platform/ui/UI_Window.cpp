/*
 * Gives a window, its own or a host's, a separate OpenGL and ImGui context and draws frames into
 * it. Open creates both on Target(), Frame makes them current, builds one full-window panel and
 * swaps, and Close tears them down, while ContextScope gives the caller its contexts back. Raw
 * events reach the widgets through OnNativeEvent. UI_RunModal alternates message pumping with
 * frames, and UI_CentredPosition places windows over the owner.
 */
#include "platform/ui/UI_Window.h"

#include <algorithm>
#include <cstdint>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/signal/Signal.h"
#include "platform/ui/UI_Context.h"
#include "platform/ui/UI_Fonts_Internal.h"
#include "platform/window/Display.h"
#include "platform/window/Window_Frame.h"

namespace {

// Not owned: it is read at each centring, so it must stay alive until UI_SetOwner replaces it.
TWindow* ui_owner = nullptr;

// Keeps the caller's OpenGL and ImGui contexts current again after drawing a frame of ours.
struct ContextScope {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext gl = SDL_GL_GetCurrentContext();
  ImGuiContext* imgui = ImGui::GetCurrentContext();
  TUIFonts* fonts = UI().UI_CurrentFonts;
  ~ContextScope() {
    if (gl) SDL_GL_MakeCurrent(window, gl);
    ImGui::SetCurrentContext(imgui);
    UI().UI_CurrentFonts = fonts;
  }
};

}  // namespace

TUIWindow::TUIWindow() { SetOpenGL(true); }

TUIWindow::~TUIWindow() { Close(); }

bool TUIWindow::Open() {
  if (Window_Headless()) return false;  // a display lost meanwhile too
  if (u_imgui) return true;
  auto* sdl = static_cast<SDL_Window*>(Target().NativeHandle());
  if (!sdl) return false;
  ContextScope keep;
  u_gl = SDL_GL_CreateContext(sdl);
  if (!u_gl) return false;
  SDL_GL_MakeCurrent(sdl, u_gl);
  u_imgui = ImGui::CreateContext();
  u_fonts = new TUIFonts;
  ImGui::SetCurrentContext(u_imgui);
  // Stops ImGui from reading or writing its settings file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForOpenGL(sdl, u_gl);
  ImGui_ImplOpenGL2_Init();
  // Events can arrive while another ImGui context is current, and the backend feeds the current
  // one, so this window's is switched in for the call.
  auto feed = [this](const void* event) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(u_imgui);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
    ImGui::SetCurrentContext(previous);
  };
  if (u_host) {
    // The host's handler is kept and called after the widgets have had the event; Close puts it
    // back.
    u_hostEvents = u_host->OnNativeEvent;
    u_host->OnNativeEvent = [this, feed](const void* event) {
      feed(event);
      if (u_hostEvents) u_hostEvents(event);
    };
  } else {
    OnNativeEvent = feed;
  }
  return true;
}

bool TUIWindow::OpenOn(TWindow& host) {
  if (u_imgui && u_host == &host) return true;
  // Must come before u_host changes, because Close works on Target(), which follows u_host.
  Close();
  u_host = &host;
  if (Open()) return true;
  u_host = nullptr;
  return false;
}

void TUIWindow::Close() {
  if (u_imgui) {
    ContextScope keep;
    // The backend frees its textures in whichever OpenGL context is current, so this one has to be
    // current during shutdown.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(Target().NativeHandle()), u_gl);
    ImGui::SetCurrentContext(u_imgui);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(u_imgui);
    u_imgui = nullptr;
  }
  // The scope above has ended, so a caller that had a context has it current again before this one
  // is deleted.
  if (u_gl) SDL_GL_DeleteContext(u_gl);
  u_gl = nullptr;
  delete u_fonts;
  u_fonts = nullptr;
  if (u_host) {
    u_host->OnNativeEvent = u_hostEvents;
    u_hostEvents = nullptr;
    u_host = nullptr;
  } else {
    OnNativeEvent = nullptr;
  }
}

void TUIWindow::Frame(const std::function<void()>& draw) {
  if (!u_imgui) return;
  auto* sdl = static_cast<SDL_Window*>(Target().NativeHandle());
  ContextScope keep;
  SDL_GL_MakeCurrent(sdl, u_gl);
  ImGui::SetCurrentContext(u_imgui);
  UI().UI_CurrentFonts = u_fonts;
  // Has to precede NewFrame, which locks the atlas; fonts missed in the last frame are ready for
  // this one.
  u_fonts->MakeWanted();
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::Begin("##panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Pictures drawn to the window's edges are not cut at the panel's padding.
  ImGui::PushClipRect(
      viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y),
      false);
  draw();
  ImGui::PopClipRect();
  ImGui::End();
  ImGui::Render();
  int w = 0, h = 0;
  // Measured in pixels, which can outnumber the window's units on a high-density display.
  SDL_GL_GetDrawableSize(sdl, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(sdl);
}

void TUIWindow::Centre() {
  int left = 0, top = 0;
  UI_CentredPosition(Width(), Height(), left, top);
  SetBounds(left, top, Width(), Height());
}

void UI_RunModal(TUIWindow& window, const std::function<void()>& draw,
                 const std::function<bool()>& done) {
  // A signal that stops the game, or a display lost, closes the window as no one could (with its
  // default answer).
  auto over = [&] { return done() || Signal_Stopping() || Window_DisplayLost(); };
  // Tested again after pumping, since a message may have closed the window and no frame should
  // follow.
  while (!over()) {
    Window_PumpMessages();
    if (over()) break;
    window.Frame(draw);
    // Holds the loop to at most about 100 frames a second.
    SDL_Delay(10);
  }
}

void UI_SetOwner(TWindow* owner) { ui_owner = owner; }

void UI_CentredPosition(int width, int height, int& left, int& top) {
  int x = 0, y = 0, w = 0, h = 0;
  // The owner counts only while it is visible and has a handle and a client rectangle; otherwise
  // the current display is used, from 0, 0.
  if (!ui_owner || !ui_owner->Visible() || !ui_owner->HandleAllocated() ||
      !Window_GetClientRect(ui_owner->NativeHandle(), x, y, w, h)) {
    TDisplayMode screen;
    Window_DisplayCurrent(screen);
    x = y = 0;
    w = screen.width;
    h = screen.height;
  }
  // In 64 bits: a game may ask for any size; the result is held to what a window takes.
  auto centre = [](int start, int room, int size) {
    // Start 100, room 800 and size 632 give 184. A window larger than the room begins before
    // start: size 1000 gives 0.
    const int64_t at = start + (int64_t{room} - size) / 2;
    return static_cast<int>(std::clamp<int64_t>(at, -32767, 32767));
  };
  left = centre(x, w, width);
  top = centre(y, h, height);
}
