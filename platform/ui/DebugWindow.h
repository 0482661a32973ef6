#pragma once
// The debugger's main window on Dear ImGui: a menu bar and a tool bar of commands, a grid of two
// columns with a selected row, and a status bar of three panels. The engine fills in what it
// shows; Draw() draws one frame and tells what the user chose.
#include <array>
#include <string>
#include <vector>

#include "platform/ui/UI_Window.h"

// How a command looks on the tool bar.
enum class TUIGlyph { Text, Run, Pause, Step, Restart, Stop };

struct RUICommand {
  std::string caption;   // "&" marks the accelerator letter and is not shown
  std::string shortcut;  // as the menu shows it, e.g. "Ctrl+Alt+R"
  int key = 0;           // virtual-key code of the shortcut, 0 for none
  bool ctrl = false, alt = false;
  TUIGlyph glyph = TUIGlyph::Text;
  std::string tool;  // the tool bar's text for TUIGlyph::Text
  bool enabled = true;
};

struct RUIMenu {
  std::string caption;
  std::vector<int> items;  // command indices; -1 a separator
};

// What the user did in one frame.
struct RUIDebugChoice {
  int command = -1;  // -1 none
  bool gridDblClick = false;
};

class TUIDebugWindow : public TUIWindow {
 public:
  using TGridRows = std::vector<std::array<std::string, 2>>;

  // Draws a frame when the window is open: grid row 0 is the header; a click selects a row
  // (never the header).
  RUIDebugChoice Draw(const TGridRows& grid, int& row);

  std::vector<RUICommand> ui_commands;
  std::vector<RUIMenu> ui_menus;
  std::vector<int> ui_toolbar;  // command indices; -1 a gap
  float ui_col0width = 136;     // column 1 takes the rest of the grid's width
  std::array<std::string, 3> ui_status;
  std::array<float, 3> ui_statuswidth{60, 60, 200};
};

// The caption as shown: without its "&".
std::string UI_PlainCaption(const std::string& caption);
