#pragma once
// A window of the runner's own, drawn with Dear ImGui on its own OpenGL context.
#include <functional>

#include "platform/window/Window.h"

struct ImGuiContext;
struct TUIFonts;

class TUIWindow : public TWindow {
 public:
  TUIWindow();
  ~TUIWindow() override;
  // Makes the window with its drawing context; false when no one can see windows.
  bool Open();
  // Draws into host instead of a window of its own (a display embedded in the game window): the
  // host's events reach the widgets until Close. False when no one can see windows.
  bool OpenOn(TWindow& host);
  // Ends the drawing context (and gives an embedding host its events back).
  void Close();
  // Draws one frame: draw() issues the widgets into one full-window panel.
  void Frame(const std::function<void()>& draw);
  // The window opens centred over the owner window (see UI_SetOwner) at its present size.
  void Centre();

 private:
  TWindow& Target() { return u_host ? *u_host : *this; }
  void* u_gl = nullptr;
  ImGuiContext* u_imgui = nullptr;
  TWindow* u_host = nullptr;
  std::function<void(const void*)> u_hostEvents;  // the host's own raw-event handler
  TUIFonts* u_fonts = nullptr;
};

// Runs a modal loop over window: pumps messages and draws frames until done() says so, or a
// signal stops the game.
void UI_RunModal(TUIWindow& window, const std::function<void()>& draw,
                 const std::function<bool()>& done);

// The window the runner's boxes open centred over (the game window) while it is shown; before
// that they open centred on the screen.
void UI_SetOwner(TWindow* owner);
// The top-left corner that centres a width x height window over the owner, or the screen.
void UI_CentredPosition(int width, int height, int& left, int& top);
