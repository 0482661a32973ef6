/*
 * Shows a text in a window of its own, which the debugger replaces whole or extends line by line.
 * Paint draws a frame and then carries out the button that frame reported. Saving and printing
 * borrow the dialogs of the debugger window, so without that window they do nothing.
 */
#include "windows/Debug_Info.h"

#include <cstdio>

#include "platform/print/Print.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window_Frame.h"
#include "windows/Debug_File.h"
#include "windows/Debug_Main.h"
#include "windows/Windows_Context.h"

namespace {

// Beside the debugger window.
constexpr int kLeft = 296, kTop = 10, kWidth = 296, kHeight = 518;
// Printed pages: the job's title, and the margin inside every edge in the printer's dots.
const char* const kPrintTitle = "Debug Information";
constexpr int kPrintMargin = 200;

}  // namespace

TDebugInfoForm::TDebugInfoForm(const std::string& caption) {
  SetCaption(caption);
  SetBounds(kLeft, kTop, kWidth, kHeight);
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::Close) CloseBtnClick();
  };
}

void TDebugInfoForm::ShowForm() {
  // The style is set last because it needs the native window that Open makes.
  Show();
  Open();
  Window_SetStyle(NativeHandle(), true, true, true);
}

void TDebugInfoForm::Paint() {
  if (!Visible()) return;
  RUIInfoChoice choice = Draw();
  if (choice.save) SaveBtnClick();
  if (choice.print) PrintBtnClick();
}

void TDebugInfoForm::SaveBtnClick() {
  RWindows& w = Windows();
  if (w.DebugForm) Debug_SaveText(w.DebugForm->SaveDialog, ui_text);
}

void TDebugInfoForm::PrintBtnClick() {
  RWindows& w = Windows();
  if (!w.DebugForm || !w.DebugForm->PrintDialog.Execute()) return;
  std::string error;
  if (!Print_Text(w.DebugForm->PrintDialog.PrinterName, kPrintTitle, ui_text, kPrintMargin, error))
    UI_ShowMessage("Cannot print: " + error);
}

// Only hides: the text stays, and ShowForm can bring the same window back.
void TDebugInfoForm::CloseBtnClick() { Hide(); }

void Debug_SetInfoText(TDebugInfoForm& window, const std::string& text) { window.ui_text = text; }

void Debug_AddInfoLine(TDebugInfoForm& window, const std::string& line) {
  // Asked before the line is added: afterwards the old last line is no longer the end, and the
  // window would not follow.
  const bool follow = !window.Active() && window.AtEnd();
  window.ui_text += line + "\r\n";
  if (follow) window.ui_scrollToEnd = true;
  if (UI_Headless()) std::fprintf(stderr, "[%s] %s\n", window.Caption().c_str(), line.c_str());
}
