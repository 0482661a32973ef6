#pragma once
// The error window "Error Messages": the messages of the run in a read-only memo in Courier New
// 9 point (through the font finder: its metric-compatible free font), Abort (the default), Ignore
// (for errors that allow it), Copy and Clear.
#include <string>
#include <vector>

#include "platform/ui/UI_Font.h"
#include "platform/ui/UI_Window.h"

class TErrorForm : public TUIWindow {
 public:
  enum TModalResult { mrAbort, mrIgnore };

  TErrorForm();
  // Shows the window modally, scrolled to the end, until Abort, Ignore or the close icon (which
  // counts as Abort). When no one can see it, prints text and takes the default or scripted
  // answer instead.
  TModalResult ShowModal(const std::string& text);
  void CopyBtnClick();   // the whole memo to the clipboard
  void ClearBtnClick();  // empties the memo

  std::vector<std::string> ErrorMemo;  // every line shown in this run until Clear
  TUIFont ErrorMemoFont{"Courier New", 9};
  bool IgnoreBtnVisible = true;

 private:
  void Draw(int& chosen);
  bool e_scrollToEnd = false;
};
