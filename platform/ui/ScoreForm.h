#pragma once
// The high-score window "TScoreForm": ten rows of rank, name and score on a background picture,
// the row of a new entry in its own colour with the name being typed, and a closing hint.
// Where no one can see it, showing prints the table and takes the new entry's name from the
// next scripted answer (none: an empty name).
#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/UI_Font.h"
#include "platform/ui/UI_Picture.h"
#include "platform/ui/UI_Window.h"

class TScoreForm : public TUIWindow {
 public:
  struct TRow {
    std::string name;  // as shown
    int32_t score = 0;
  };

  TScoreForm();
  // Until Escape or Enter (or the close icon).
  void ShowModal();
  // Escape and Enter close; while a name is entered Backspace removes its last character and a
  // character from 32 up is appended. True when the window closes.
  bool FormKeyPress(char32_t key);

  std::array<TRow, 10> Rows;
  int NewRank = -1;                                                    // 1..10: the row being named
  std::string NewName;                                                 // UTF-8
  TUIImage BackImage;                                                  // hidden when empty
  uint32_t BackColor = 0xF0FBFF, NewColor = 0x0000FF, OtherColor = 0;  // 0x00BBGGRR
  TUIFont RowFont;
  std::string CloseText = "press <Escape> to close";
  bool Border = true;

 private:
  void Draw();
  void PrintHeadless();
  bool s_closed = false;
};
