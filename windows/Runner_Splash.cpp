/*
 * Prepares one shared form for a video, picture, text or web page and shows it inside the game
 * window, modally or modelessly. Files are checked before Splash_Prepare, so a missing one changes
 * nothing; a page is opened after it, because it needs the panel's size. Splash_Prepare sets the
 * embedded flag and saves the window colour in RWindows. Splash_Finish, installed as the form's
 * close handler, restores both, closes the video and page and stops the timers.
 */
#include "windows/Runner_Splash.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "media/Sound_DirectX.h"
#include "platform/filename/FileRead.h"
#include "platform/filename/GamePath.h"
#include "platform/picture/Picture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Context.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Round.h"
#include "windows/Windows_Context.h"

namespace {

// A web page that neither shows nor fails within this long is shown as it comes.
constexpr auto kPageWait = std::chrono::seconds(30);

TSplashForm& Form() {
  RUI& u = UI();
  if (!u.SplashForm) u.SplashForm = new TSplashForm;
  return *u.SplashForm;
}

// The game's file of that name, found as the game's files are (File_GamePath); "" when there is
// none.
std::string GameFile(const std::string& name) {
  const std::string path = File_GamePath(name);
  std::error_code error;
  // The error_code overload reports a bad path as no file instead of throwing.
  return std::filesystem::is_regular_file(path, error) ? path : "";
}

// The embedded splash holds the game until it ends; the own window waits when modal.
void Show() {
  RWindows& w = Windows();
  TSplashForm& f = Form();
  if (w.splash_embedded) {
    if (!f.Embed(*Device().GR_Window_Form)) return Splash_Finish();  // printed instead
    // Splash_Finish clears splash_embedded, and a message handled in the pump can end the splash,
    // so both conditions are tested again before painting.
    while (w.splash_embedded && f.Showing() && !Application_Terminated()) {
      Support_PumpMessages();
      if (w.splash_embedded && f.Showing()) f.PaintEmbedded();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    f.CloseForm();
    return;
  }
  if (w.Splash_Interrupt) {
    f.ShowModal();
  } else {
    // Returns at once; from here on the timers and the close handler run the splash.
    f.ShowModeless();
  }
}

// A picture or video of w x h in the panel; an own window that adapts takes its size.
RSplashRect Place(int32_t w, int32_t h) {
  TSplashForm& f = Form();
  // Needs Splash_Prepare to have run, as it reads the panel size and the embedded flag set there.
  RSplashRect r = Splash_Fit(w, h, f.PanelWidth, f.PanelHeight);
  const RWindows& windows = Windows();
  if (windows.Splash_Adapt && !windows.splash_embedded && !windows.Splash_Fullscreen) {
    // The window shrinks or grows to the scaled picture, so the centring offsets from Splash_Fit
    // no longer apply and become 0.
    f.SetClientSize(r.width, r.height);
    f.PanelWidth = r.width;
    f.PanelHeight = r.height;
    r.left = r.top = 0;
  }
  return r;
}

// Every 100 ms: a video that has stopped plays again when looping, else the splash closes.
void Rewind() {
  TSplashForm& f = Form();
  if (f.MoviePlayer.Playing()) return;
  if (!Windows().splash_loop) return f.CloseForm();
  // Back to the start before Play, so that the next pass shows the whole video.
  f.MoviePlayer.Seek(0);
  f.MoviePlayer.Play();
}

// Loads the page into the panel, waiting (messages pumped) until it begins to show or fails, or
// for at most kPageWait; false when it failed.
bool OpenPage(const std::string& address) {
  TSplashForm& f = Form();
  if (!f.SplashWeb.Navigate(address, f.PanelWidth, f.PanelHeight)) return false;
  // A steady clock, so that changing the system time neither cuts nor stretches the wait.
  const auto until = std::chrono::steady_clock::now() + kPageWait;
  while (f.SplashWeb.State() == TWebView::TState::Loading && !Application_Terminated() &&
         std::chrono::steady_clock::now() < until) {
    Support_PumpMessages();
    f.SplashWeb.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A page still loading counts as success, both at the time limit and when the application is
  // terminating.
  return f.SplashWeb.State() != TWebView::TState::Failed;
}

void StartCloseTimer(int32_t delay) {
  TSplashForm& f = Form();
  // Stopped even when no delay follows; otherwise a timer from an earlier splash could close this
  // one.
  f.CloseTimer.SetEnabled(false);
  if (delay <= 0) return;
  f.CloseTimer.SetInterval(delay);
  f.CloseTimer.SetEnabled(true);
}

}  // namespace

RSplashRect Splash_Fit(int32_t w, int32_t h, int32_t panel_width, int32_t panel_height) {
  double scale = Windows().Splash_Scale;
  // Without a set scale the picture fits entirely: 800 x 600 in a 640 x 640 panel takes the
  // smaller of 1.07 and 0.8, giving 640 x 480 at left 0, top 80. A set scale may exceed the panel:
  // 400 x 300 at 2 in 640 x 480 starts at -80, -60. The size test avoids dividing by 0.
  if (scale <= 0)
    scale = w > 0 && h > 0 ? std::min(double(panel_height) / h, double(panel_width) / w) : 1.0;
  const int32_t width = Round_Int32(w * scale), height = Round_Int32(h * scale);
  return {(panel_width - width) / 2, (panel_height - height) / 2, width, height};
}

void Splash_Prepare() {
  RWindows& w = Windows();
  RDevice& d = Device();
  TSplashForm& f = Form();
  f.OnClose = Splash_Finish;
  f.OnRewind = Rewind;
  f.ShowCursor = w.Splash_ShowCursor;
  // Decided once for the whole splash. If the game window is absent or hidden, Splash_Main has no
  // effect and the splash gets its own window.
  w.splash_embedded = w.Splash_Main && d.GR_Window_Form && d.GR_Window_Form->Visible();
  // Cleared so that a source that fails to load leaves an empty panel, not the previous splash's
  // content.
  f.Content = TSplashForm::TContent::None;
  f.Border = w.Splash_Border && !w.Splash_Fullscreen;
  f.StayOnTop = w.Splash_StayOnTop;
  f.SetCaption(w.Splash_Caption);
  if (w.splash_embedded) {
    f.PanelWidth = d.GR_Window_Form->Width();
    f.PanelHeight = d.GR_Window_Form->Height();
  } else if (w.Splash_Fullscreen) {
    TDisplayMode screen;
    Window_DisplayCurrent(screen);
    f.SetBounds(0, 0, screen.width, screen.height);
  } else {
    int left = 0, top = 0;
    UI_CentredPosition(w.Splash_Width, w.Splash_Height, left, top);
    // A negative place keeps an existing window where it is and centres only one not yet created.
    f.SetBounds(w.Splash_Left >= 0 ? w.Splash_Left : (f.HandleAllocated() ? f.Left() : left),
                w.Splash_Top >= 0 ? w.Splash_Top : (f.HandleAllocated() ? f.Top() : top),
                w.Splash_Width, w.Splash_Height);
  }
  if (!w.splash_embedded) {
    // Read after SetBounds, so the panel matches the window just placed.
    f.PanelWidth = f.Width();
    f.PanelHeight = f.Height();
  }
  f.CloseButton = w.Splash_CloseButton;
  f.StopKey = w.Splash_StopKey;
  f.StopMouse = w.Splash_StopMouse;
  f.Color = w.Splash_Color;
  if (w.splash_embedded) {
    // Splash_Finish must run before the next embedded Splash_Prepare, or the splash colour would
    // be saved as the game's.
    w.saved_window_color = GR_Window_Get_Color();
    GR_Window_Set_Color(w.Splash_Color);
  }
}

void Splash_Finish() {
  RUI& u = UI();
  RWindows& w = Windows();
  // The flag guards the restore, so a repeated call does not set the colour again.
  if (w.splash_embedded) {
    GR_Window_Set_Color(w.saved_window_color);
    w.splash_embedded = false;
  }
  if (!u.SplashForm) return;
  u.SplashForm->MoviePlayer.Close();
  u.SplashForm->SplashWeb.Close();
  u.SplashForm->CloseTimer.SetEnabled(false);
  u.SplashForm->RewindTimer.SetEnabled(false);
}

bool Splash_IsEmbedded() { return Windows().splash_embedded; }

void Splash_HandleKey(int32_t key) {
  RUI& u = UI();
  RWindows& w = Windows();
  if (!w.splash_embedded || !u.SplashForm) return;
  // The close button works whatever Splash_StopKey says; Escape (27) needs it.
  if (key == 0 || (key == 27 && w.Splash_StopKey)) u.SplashForm->CloseForm();
}

bool Splash_ShowVideo(const std::string& file, bool loop) {
  const std::string path = GameFile(file);
  // The limit counts the bytes of the name as given, not of the resolved path: 126 pass, 127 do
  // not.
  if (path.empty() || file.size() >= 127) return false;
  SND_LazyStart();  // the video's sound plays through the sound engine's output
  TSplashForm& f = Form();
  // Opened before Splash_Prepare, so a video that cannot be played leaves the window colour and
  // embedded flag alone.
  if (!f.MoviePlayer.Open(path)) return false;
  Splash_Prepare();
  Windows().splash_loop = loop;
  if (f.MoviePlayer.HasPicture()) {
    const RSplashRect r = Place(f.MoviePlayer.Width(), f.MoviePlayer.Height());
    f.MovieLeft = r.left;
    f.MovieTop = r.top;
    f.MovieWidth = r.width;
    f.MovieHeight = r.height;
  } else {
    // A file without a picture, such as plain sound, is given the whole panel.
    f.MovieLeft = f.MovieTop = 0;
    f.MovieWidth = f.PanelWidth;
    f.MovieHeight = f.PanelHeight;
  }
  f.Content = TSplashForm::TContent::Video;
  f.Description = file;
  f.MoviePlayer.Play();
  // Started before Show, which may not return until the splash ends; Rewind is what notices the
  // end of the video.
  f.RewindTimer.SetEnabled(true);
  Show();
  return true;
}

bool Splash_ShowImage(const std::string& file, int32_t delay) {
  std::vector<TPicture> frames;
  const std::string path = GameFile(file);
  if (path.empty()) return false;
  Splash_Prepare();
  TSplashForm& f = Form();
  // An unreadable picture still shows the splash with an empty panel, and the result is true:
  // false means only that the file is absent. Of an animation the first frame is used.
  if (Picture_LoadFile(path, frames) && !frames.empty()) {
    const TPicture& p = frames.front();
    const RSplashRect r = Place(p.width, p.height);
    f.ImageLeft = r.left;
    f.ImageTop = r.top;
    f.ImageWidth = r.width;
    f.ImageHeight = r.height;
    // The form gets its own copy, as frames ends with this function while a modeless splash lives
    // on.
    f.SplashImage.Set(std::make_shared<TPicture>(p));
    f.Content = TSplashForm::TContent::Image;
  }
  f.Description = file;
  StartCloseTimer(delay);
  Show();
  return true;
}

bool Splash_ShowText(const std::string& file, int32_t delay) {
  const std::string path = GameFile(file);
  std::string text;
  if (path.empty() || !File_ReadWhole(path, File_LargestText, text)) return false;
  Splash_Prepare();
  TSplashForm& f = Form();
  f.SplashText = RichText_Read(text, TRichStyle{});
  f.Content = TSplashForm::TContent::Text;
  f.Description = f.SplashText.PlainText();
  StartCloseTimer(delay);
  Show();
  return true;
}

bool Splash_ShowWeb(const std::string& address, int32_t delay) {
  Splash_Prepare();
  TSplashForm& f = Form();
  f.Description = address;
  // A failed page is tried once more; without a display no page is loaded at all.
  if (!Window_Headless() && !OpenPage(address) && !OpenPage(address)) {
    // Undoes Splash_Prepare before the message appears, so the game window has its own colour
    // back.
    Splash_Finish();
    UI_ShowMessage("Failed to display the webpage");
    return true;
  }
  f.Content = TSplashForm::TContent::Web;
  // The delay counts from here, so the time spent loading is not taken from it.
  StartCloseTimer(delay);
  Show();
  return true;
}
