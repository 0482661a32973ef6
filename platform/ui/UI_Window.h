#pragma once
// A window of the runner's own, drawn with Dear ImGui on its own OpenGL context.
#include <functional>

#include "platform/window/Window.h"

struct ImGuiContext;

class TUIWindow : public TWindow {
 public:
  TUIWindow();
  ~TUIWindow() override;
  // Makes the window with its drawing context; false when no one can see windows.
  bool Open();
  // Draws one frame: draw() issues the widgets into one full-window panel.
  void Frame(const std::function<void()>& draw);

 private:
  void* u_gl = nullptr;
  ImGuiContext* u_imgui = nullptr;
};

// Runs a modal loop over window: pumps messages and draws frames until done() says so.
void UI_RunModal(TUIWindow& window, const std::function<void()>& draw,
                 const std::function<bool()>& done);
