#pragma once
// The game information window "THelpForm": a read-only rich-text view (the editor) filling the
// window, shown modally, without waiting, or drawn inside another window (the game window).
// Where no one can see it, showing prints "[caption] text" and returns at once.
#include <cstdint>
#include <string>

#include "platform/ui/RichText.h"
#include "platform/ui/UI_Window.h"

class THelpForm : public TUIWindow {
 public:
  THelpForm();
  // The editor's text: rich text, or plain text in the default style (black 12-point Arial).
  void LoadText(const std::string& data);
  void ClearText() { Text = {}; }
  // Until the window is closed (its close icon or Escape).
  void ShowModal();
  // Shows the window and returns; the pump keeps drawing it until it is closed.
  void ShowModeless();
  // Draws the editor over host until Unembed; false (nothing shown) where no one can see it.
  bool Embed(TWindow& host);
  void Unembed();
  // One frame of the embedded editor.
  void PaintEmbedded();
  // Escape closes the window.
  void FormKeyDown(int key);
  // Prints the text as a headless box does.
  void PrintHeadless() const;

  TRichText Text;
  uint32_t EditorColor = 0xE1FFFF;  // 0x00BBGGRR
  bool Border = true, Sizeable = true, StayOnTop = false;
  static TRichStyle DefaultStyle();

 private:
  void Draw();
  void Apply();
  TTimer h_paint;
  bool h_closed = false;
  bool h_scrollToTop = false;
};
