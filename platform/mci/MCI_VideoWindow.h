#pragma once
// The window of a video device: its player's pictures at the video's size, in a window that first
// opens centred over the owner window (UI_SetOwner), captioned as given. It shows while showing()
// says so, drawn as the pump runs, and hides once it no longer does; where no one can see windows
// it never shows. Its close button runs OnClose.
#include <functional>

#include "platform/ui/UI_Picture.h"
#include "platform/ui/UI_Window.h"
#include "platform/video/Video.h"

class TMciVideoWindow : public TUIWindow {
 public:
  TMciVideoWindow(TVideo& player, std::function<bool()> showing);
  // Shows or hides the window as showing() now says, and draws the picture of the moment.
  void Refresh();
  std::function<void()> OnClose;

 private:
  bool Appear();
  void Disappear();
  TVideo& v_player;
  std::function<bool()> v_showing;
  TUIImage v_shown;
  TTimer v_paint;  // refreshes while shown
};
