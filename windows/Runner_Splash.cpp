#include "windows/Runner_Splash.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "graphics/device/Graphics_Window.h"
#include "platform/filename/FileRead.h"
#include "platform/picture/Picture.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Display.h"
#include "run/Run_Global.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Round.h"

RSplashSettings Splash_Settings;

void Splash_Settings_Reset() { Splash_Settings = RSplashSettings{}; }

namespace {

bool splash_embedded = false;
uint32_t saved_window_color = 0;

TSplashForm& Form() {
  if (!SplashForm) SplashForm = new TSplashForm;
  return *SplashForm;
}

bool Exists(const std::string& file) {
  std::error_code error;
  return std::filesystem::is_regular_file(file, error);
}

// The desktop's opener runs whatever program it ties to a file: never in secure mode.
bool OpenerAllowed() { return !Run_SecureMode; }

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
  if (SplashForm) SplashForm->CloseTimer.SetEnabled(false);
}

bool Splash_IsEmbedded() { return splash_embedded; }

void Splash_HandleKey(int32_t key) {
  if (!splash_embedded || !SplashForm) return;
  if (key == 0 || (key == 27 && Splash_StopKey)) SplashForm->CloseForm();
}

bool Splash_ShowVideo(const std::string& file, bool) {
  if (!Exists(file) || file.size() >= 127) return false;
  // The runner's windows play no video: the desktop's player shows it.
  return OpenerAllowed() && File_ShellOpen(file, "", "");
}

bool Splash_ShowImage(const std::string& file, int32_t delay) {
  std::vector<TPicture> frames;
  if (!Exists(file)) return false;
  Splash_Prepare();
  TSplashForm& f = Form();
  if (Picture_LoadFile(file, frames) && !frames.empty()) {
    const TPicture& p = frames.front();
    RSplashRect r = Splash_Fit(p.width, p.height, f.PanelWidth, f.PanelHeight);
    if (Splash_Adapt && !splash_embedded && !Splash_Fullscreen) {
      f.SetClientSize(r.width, r.height);
      f.PanelWidth = r.width;
      f.PanelHeight = r.height;
      r.left = r.top = 0;
    }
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
  std::string text;
  if (!File_ReadWhole(file, File_LargestText, text)) return false;
  Splash_Prepare();
  TSplashForm& f = Form();
  f.SplashText = RichText_Read(text, TRichStyle{});
  f.Content = TSplashForm::TContent::Text;
  f.Description = f.SplashText.PlainText();
  StartCloseTimer(delay);
  Show();
  return true;
}

// The runner's windows show no web pages: the desktop's browser does (a delay is for splashes
// that close by themselves; the browser's window is the user's to close).
bool Splash_ShowWeb(const std::string& address, int32_t) {
  if (!OpenerAllowed()) return false;
  if (File_ShellOpen(address, "", "") || File_ShellOpen(address, "", "")) return true;
  UI_ShowMessage("Failed to display the webpage");
  return true;
}
