#pragma once
// A window of information text on Dear ImGui: a tool bar with a save and a print button above
// the text, read-only, in Courier New (through the font finder: its metric-compatible free font)
// with a vertical scroll bar. Replacing the text keeps the first visible line.
#include <string>

#include "platform/ui/UI_Font.h"
#include "platform/ui/UI_Window.h"

struct RUIInfoChoice {
  bool save = false, print = false;
};

class TUIInfoWindow : public TUIWindow {
 public:
  // Draws a frame when the window is open.
  RUIInfoChoice Draw();
  // Whether the last line is in view (always while the window has not been drawn).
  bool AtEnd() const { return ui_atEnd; }

  std::string ui_text;
  TUIFont ui_font{"Courier New"};
  bool ui_scrollToEnd = false;  // the next frame scrolls to the last line

 private:
  bool ui_atEnd = true;
};
