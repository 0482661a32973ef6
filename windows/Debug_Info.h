#pragma once
// The debugger's information windows (296 x 518, kept on top): the global variables, the local
// variables of an instance, all instances, the messages. Each shows a read-only text and offers
// to save it or print it. When no one can see them, what is added to the messages goes to
// standard error instead.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/InfoWindow.h"

class TDebugInfoForm : public TUIInfoWindow {
 public:
  explicit TDebugInfoForm(const std::string& caption);

  void ShowForm();
  void Paint();          // a frame, and what its buttons ask, while the window is shown
  void SaveBtnClick();   // the text to the file the debugger's save dialog chooses
  void PrintBtnClick();  // the text to the printer the print dialog chooses
  void CloseBtnClick();  // hides the window
};

// One local-variable window: the instance id asked for (-1 when an object name was given) and
// the object name asked for ("##########" when an id was given).
struct RInfoRec {
  std::unique_ptr<TDebugInfoForm> LocalInfoForm;
  int32_t localvarid = -1;
  std::string localvarname;
};

// Replaces the window's text, keeping its first visible line.
void Debug_SetInfoText(TDebugInfoForm& window, const std::string& text);
// Appends a line; when the window is not the active one and shows its last line, it scrolls to
// the new last line.
void Debug_AddInfoLine(TDebugInfoForm& window, const std::string& line);
