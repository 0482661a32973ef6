#include "platform/ui/UI_Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace {

// Keeps the caller's OpenGL and ImGui contexts current again after drawing a frame of ours.
struct ContextScope {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext gl = SDL_GL_GetCurrentContext();
  ImGuiContext* imgui = ImGui::GetCurrentContext();
  ~ContextScope() {
    if (gl) SDL_GL_MakeCurrent(window, gl);
    ImGui::SetCurrentContext(imgui);
  }
};

}  // namespace

TUIWindow::TUIWindow() { SetOpenGL(true); }

TUIWindow::~TUIWindow() {
  if (u_imgui) {
    ContextScope keep;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(NativeHandle()), u_gl);
    ImGui::SetCurrentContext(u_imgui);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(u_imgui);
  }
  if (u_gl) SDL_GL_DeleteContext(u_gl);
}

bool TUIWindow::Open() {
  if (u_imgui) return true;
  if (Window_Headless()) return false;
  auto* sdl = static_cast<SDL_Window*>(NativeHandle());
  if (!sdl) return false;
  ContextScope keep;
  u_gl = SDL_GL_CreateContext(sdl);
  if (!u_gl) return false;
  SDL_GL_MakeCurrent(sdl, u_gl);
  u_imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(u_imgui);
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForOpenGL(sdl, u_gl);
  ImGui_ImplOpenGL2_Init();
  OnNativeEvent = [this](const void* event) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(u_imgui);
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
    ImGui::SetCurrentContext(previous);
  };
  return true;
}

void TUIWindow::Frame(const std::function<void()>& draw) {
  if (!u_imgui) return;
  auto* sdl = static_cast<SDL_Window*>(NativeHandle());
  ContextScope keep;
  SDL_GL_MakeCurrent(sdl, u_gl);
  ImGui::SetCurrentContext(u_imgui);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::Begin("##panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  draw();
  ImGui::End();
  ImGui::Render();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(sdl);
}

void UI_RunModal(TUIWindow& window, const std::function<void()>& draw,
                 const std::function<bool()>& done) {
  while (!done()) {
    Window_PumpMessages();
    if (done()) break;
    window.Frame(draw);
    SDL_Delay(10);
  }
}
