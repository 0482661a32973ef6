#pragma once
// The splash window "TSplashForm": a picture, a rich text, a video or a web page on a coloured
// panel with a close button, in a window of its own or drawn inside the game window; closed by its
// close button, its timer, a click or Escape, as allowed. Where no one can see it, showing prints
// "[caption] what is shown" and the splash ends at once.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/RichText.h"
#include "platform/ui/UI_Picture.h"
#include "platform/ui/UI_Window.h"
#include "platform/video/Video.h"
#include "platform/webview/WebView.h"

class TSplashForm : public TUIWindow {
 public:
  enum class TContent { None, Image, Text, Video, Web };
  TSplashForm();

  // Modal: returns when it closes. Modeless: returns at once and the pump draws it.
  void ShowModal();
  void ShowModeless();
  // Draws the panel over host; false where no one can see it.
  bool Embed(TWindow& host);
  void PaintEmbedded();
  // Closes the splash: OnClose runs once (the engine's finishing).
  void CloseForm();
  // Escape, a click: close when allowed.
  void FormKeyDown(int key);
  void FormMouseDown();
  bool Showing() const { return s_showing; }

  TContent Content = TContent::None;
  TUIImage SplashImage;
  int ImageLeft = 0, ImageTop = 0, ImageWidth = 0, ImageHeight = 0;  // in the panel
  TRichText SplashText;
  TVideo MoviePlayer;  // drawn over the movie panel, black where it shows no picture
  int MovieLeft = 0, MovieTop = 0, MovieWidth = 0, MovieHeight = 0;  // in the panel
  TWebView SplashWeb;  // fills the panel; its engine runs as the splash is drawn
  uint32_t Color = 0;  // 0x00BBGGRR
  int PanelWidth = 632, PanelHeight = 453;
  bool CloseButton = true, StopKey = true, StopMouse = true, ShowCursor = true;
  bool Border = true, StayOnTop = true;
  std::string Description;  // what the headless line names
  TTimer CloseTimer;
  TTimer RewindTimer;  // 100 ms: runs OnRewind
  std::function<void()> OnRewind;
  std::function<void()> OnClose;

 private:
  void Draw();
  void Begin();
  void PrintHeadless() const;
  void CloseIfAsked();
  TUIImage s_movie;  // the player's picture being shown
  TUIImage s_page;   // the web page's
  TTimer s_paint;
  bool s_showing = false;
  bool s_close_asked = false;  // a click while drawing a frame
};
