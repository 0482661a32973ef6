#include "windows/Runner_Splash.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "graphics/device/Graphics_Window.h"
#include "media/Sound_DirectX.h"
#include "platform/filename/FileRead.h"
#include "platform/filename/GamePath.h"
#include "platform/picture/Picture.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Round.h"

RSplashSettings Splash_Settings;

void Splash_Settings_Reset() { Splash_Settings = RSplashSettings{}; }

namespace {

bool splash_embedded = false;
bool splash_loop = false;  // the video plays again at its end
// A web page that neither shows nor fails within this long is shown as it comes.
constexpr auto kPageWait = std::chrono::seconds(30);
uint32_t saved_window_color = 0;

TSplashForm& Form() {
  if (!SplashForm) SplashForm = new TSplashForm;
  return *SplashForm;
}

// The game's file of that name, found as the game's files are (File_GamePath); "" when there is
// none.
std::string GameFile(const std::string& name) {
  const std::string path = File_GamePath(name);
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? path : "";
}

// The embedded splash holds the game until it ends; the own window waits when modal.
void Show() {
  TSplashForm& f = Form();
  if (splash_embedded) {
    if (!f.Embed(*GR_Window_Form)) return Splash_Finish();  // printed instead
    while (splash_embedded && f.Showing() && !Application_Terminated()) {
      Support_PumpMessages();
      if (splash_embedded && f.Showing()) f.PaintEmbedded();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    f.CloseForm();
    return;
  }
  if (Splash_Interrupt) {
    f.ShowModal();
  } else {
    f.ShowModeless();
  }
}

// A picture or video of w x h in the panel; an own window that adapts takes its size.
RSplashRect Place(int32_t w, int32_t h) {
  TSplashForm& f = Form();
  RSplashRect r = Splash_Fit(w, h, f.PanelWidth, f.PanelHeight);
  if (Splash_Adapt && !splash_embedded && !Splash_Fullscreen) {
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
  if (!splash_loop) return f.CloseForm();
  f.MoviePlayer.Seek(0);
  f.MoviePlayer.Play();
}

// Loads the page into the panel, waiting (messages pumped) until it begins to show or fails, or
// for at most kPageWait; false when it failed.
bool OpenPage(const std::string& address) {
  TSplashForm& f = Form();
  if (!f.SplashWeb.Navigate(address, f.PanelWidth, f.PanelHeight)) return false;
  const auto until = std::chrono::steady_clock::now() + kPageWait;
  while (f.SplashWeb.State() == TWebView::TState::Loading && !Application_Terminated() &&
         std::chrono::steady_clock::now() < until) {
    Support_PumpMessages();
    f.SplashWeb.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return f.SplashWeb.State() != TWebView::TState::Failed;
}

void StartCloseTimer(int32_t delay) {
  TSplashForm& f = Form();
  f.CloseTimer.SetEnabled(false);
  if (delay <= 0) return;
  f.CloseTimer.SetInterval(delay);
  f.CloseTimer.SetEnabled(true);
}

}  // namespace

RSplashRect Splash_Fit(int32_t w, int32_t h, int32_t panel_width, int32_t panel_height) {
  double scale = Splash_Scale;
  if (scale <= 0)
    scale = w > 0 && h > 0 ? std::min(double(panel_height) / h, double(panel_width) / w) : 1.0;
  const int32_t width = Round_Int32(w * scale), height = Round_Int32(h * scale);
  return {(panel_width - width) / 2, (panel_height - height) / 2, width, height};
}

void Splash_Prepare() {
  TSplashForm& f = Form();
  f.OnClose = Splash_Finish;
  f.OnRewind = Rewind;
  f.ShowCursor = Splash_ShowCursor;
  splash_embedded = Splash_Main && GR_Window_Form && GR_Window_Form->Visible();
  f.Content = TSplashForm::TContent::None;
  f.Border = Splash_Border && !Splash_Fullscreen;
  f.StayOnTop = Splash_StayOnTop;
  f.SetCaption(Splash_Caption);
  if (splash_embedded) {
    f.PanelWidth = GR_Window_Form->Width();
    f.PanelHeight = GR_Window_Form->Height();
  } else if (Splash_Fullscreen) {
    TDisplayMode screen;
    Window_DisplayCurrent(screen);
    f.SetBounds(0, 0, screen.width, screen.height);
  } else {
    int left = 0, top = 0;
    UI_CentredPosition(Splash_Width, Splash_Height, left, top);
    f.SetBounds(Splash_Left >= 0 ? Splash_Left : (f.HandleAllocated() ? f.Left() : left),
                Splash_Top >= 0 ? Splash_Top : (f.HandleAllocated() ? f.Top() : top), Splash_Width,
                Splash_Height);
  }
  if (!splash_embedded) {
    f.PanelWidth = f.Width();
    f.PanelHeight = f.Height();
  }
  f.CloseButton = Splash_CloseButton;
  f.StopKey = Splash_StopKey;
  f.StopMouse = Splash_StopMouse;
  f.Color = Splash_Color;
  if (splash_embedded) {
    saved_window_color = GR_Window_Get_Color();
    GR_Window_Set_Color(Splash_Color);
  }
}

void Splash_Finish() {
  if (splash_embedded) {
    GR_Window_Set_Color(saved_window_color);
    splash_embedded = false;
  }
  if (!SplashForm) return;
  SplashForm->MoviePlayer.Close();
  SplashForm->SplashWeb.Close();
  SplashForm->CloseTimer.SetEnabled(false);
  SplashForm->RewindTimer.SetEnabled(false);
}

bool Splash_IsEmbedded() { return splash_embedded; }

void Splash_HandleKey(int32_t key) {
  if (!splash_embedded || !SplashForm) return;
  if (key == 0 || (key == 27 && Splash_StopKey)) SplashForm->CloseForm();
}

bool Splash_ShowVideo(const std::string& file, bool loop) {
  const std::string path = GameFile(file);
  if (path.empty() || file.size() >= 127) return false;
  SND_LazyStart();  // the video's sound plays through the sound engine's output
  TSplashForm& f = Form();
  if (!f.MoviePlayer.Open(path)) return false;
  Splash_Prepare();
  splash_loop = loop;
  if (f.MoviePlayer.HasPicture()) {
    const RSplashRect r = Place(f.MoviePlayer.Width(), f.MoviePlayer.Height());
    f.MovieLeft = r.left;
    f.MovieTop = r.top;
    f.MovieWidth = r.width;
    f.MovieHeight = r.height;
  } else {
    f.MovieLeft = f.MovieTop = 0;
    f.MovieWidth = f.PanelWidth;
    f.MovieHeight = f.PanelHeight;
  }
  f.Content = TSplashForm::TContent::Video;
  f.Description = file;
  f.MoviePlayer.Play();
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
  if (Picture_LoadFile(path, frames) && !frames.empty()) {
    const TPicture& p = frames.front();
    const RSplashRect r = Place(p.width, p.height);
    f.ImageLeft = r.left;
    f.ImageTop = r.top;
    f.ImageWidth = r.width;
    f.ImageHeight = r.height;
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
  if (!Window_Headless() && !OpenPage(address) && !OpenPage(address)) {
    Splash_Finish();
    UI_ShowMessage("Failed to display the webpage");
    return true;
  }
  f.Content = TSplashForm::TContent::Web;
  StartCloseTimer(delay);
  Show();
  return true;
}
