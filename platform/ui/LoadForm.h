#pragma once
// The loading window: a picture with a progress bar and a text, missing where the picture has
// the transparent colour. Where video shows nothing (offscreen) it is still a real window, shown
// and hidden, but it is never drawn.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/picture/Picture.h"
#include "platform/ui/UI_Window.h"

class TLoadForm : public TUIWindow {
 public:
  struct TShape {
    TShape(int l, int t, int w, int h) : left(l), top(t), width(w), height(h) {}
    int left, top, width, height;
    bool visible = true;
    bool stretch = true;                // the picture is stretched over the shape, else cut
    std::unique_ptr<TPicture> picture;  // nullptr: the plain design look
    unsigned texture = 0;
    bool texture_stale = true;
  };
  struct TLabel {
    TLabel(int l, int t, int w, int h) : left(l), top(t), width(w), height(h) {}
    int left, top, width, height;
    bool visible = false;
    std::string text;
  };

  TLoadForm();
  ~TLoadForm() override;

  // Draws one frame when shown and someone can see it.
  void Paint();
  // Shows the window at the laid-out size with the hourglass cursor, or hides it.
  void SetShowing(bool on);

  TShape LoadImage{0, 0, 332, 92};
  TShape LoadEmptyShape{24, 72, 289, 16};
  TShape LoadFullShape{24, 72, 105, 16};
  TLabel LoadLabel{32, 72, 273, 17};
  int ClientWidth = 332, ClientHeight = 92;
  bool TransparentColor = false;
  uint32_t TransparentColorValue = 0;  // 0xAARRGGBB of the picture's bottom-left pixel
  int AlphaBlendValue = 255;

 private:
  void DrawShape(TShape& shape, int width);
  void* l_cursor = nullptr;
};
