#pragma once
// The runner's own message, question and input box "TMessageForm": a text on a background
// picture, up to three picture buttons (TMyButton) and an optional input line. Its look is set
// field by field (windows/Support_Message does it for the game). Where no one can see it, showing
// prints "[caption] text" and takes the next scripted answer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/picture/Picture.h"
#include "platform/ui/UI_Font.h"
#include "platform/ui/UI_Picture.h"
#include "platform/ui/UI_Window.h"

// A picture button: image 0 normal, 1 with the mouse over it, 2 pressed, and a caption whose
// letter after the last "&" is its shortcut.
class TMyButton {
 public:
  TMyButton();
  void SetText(const std::string& str);
  // The images' size becomes the button's size.
  void SetButtonImages(std::shared_ptr<std::array<TUIImage, 3>> list, int width, int height);

  int tag = 0;
  bool visible = true;
  int left = 0, top = 0, width = 80, height = 25;
  std::string caption;
  char32_t shortkey = 0;  // 0: none
  std::shared_ptr<std::array<TUIImage, 3>> images;
  bool inside = false, down = false;
  uint32_t col = 0xFFFFFF;  // caption colour while the mouse is over it (MouseColor)
  TUIFont font;
};

class TMessageForm : public TUIWindow {
 public:
  struct TLabel {
    int left = 24, top = 16, width = 300, height = 13;
    std::string text;
    TUIFont font;
  };
  struct TEdit {
    int left = 32, top = 72, width = 265, height = 21;
    bool visible = false;
    std::string text;
    uint32_t color = 3947580;  // 0x3C3C3C
    TUIFont font;
    bool selectAll = false;
  };

  TMessageForm();
  // Shows the window modally; the answer is Tag (0 for Escape or the close icon).
  int ShowModal();
  // Lays out the label, buttons and input line; textHeight measures the label's wrapped text.
  void CalculatePositions(const std::function<int(const std::string&, int width)>& textHeight);
  // The Part's answering keys; true when they gave an answer (the window then closes).
  bool FormKeyDown(int key, bool ctrl);
  bool FormKeyPress(char32_t ch);
  // Where no one can see the window: the printed box and its scripted answer.
  int HeadlessShow();

  // Translucency (255 opaque); transparency by colour of the background's corner pixel.
  void SetAlpha(int value);
  void SetBackground(const TPicture& picture);

  TUIImage BackgroundImage;
  TLabel TextLabel;
  TEdit TextEdit;
  std::shared_ptr<std::array<TUIImage, 3>> TheImages;
  int ImageWidth = 80, ImageHeight = 25;
  bool ImagesMasked = false;
  std::array<TMyButton, 3> Message_Buttons;
  int fixedleft = -1, fixedtop = -1, fixedwidth = -1, fixedheight = -1;
  bool Border = false;
  int AlphaBlendValue = 255;
  bool AlphaBlend = false;
  bool TransparentColor = false;
  uint32_t TransparentColorValue = 0;  // 0xAARRGGBB
  uint32_t Color = 0xF0F0F0;           // button face, 0x00BBGGRR
  int Tag = 0;
  int ClientWidth = 348, ClientHeight = 129;

 private:
  void Draw();
  void DrawButton(TMyButton& b);
  bool Answer(int tag);
  bool m_closed = false;
  bool m_focusEdit = false;
};
