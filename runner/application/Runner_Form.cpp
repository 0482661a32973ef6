#include "runner/application/Runner_Form.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "functions/Function_File.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_D3DX8.h"
#include "graphics/device/Graphics_Surface.h"
#include "graphics/world/Graphics_Text.h"
#include "graphics/world/Particle_Form.h"
#include "graphics/world/Particle_Main.h"
#include "media/Sound_DirectX.h"
#include "media/Support_DLL.h"
#include "platform/d3d8/D3D8.h"
#include "platform/process/Memory.h"
#include "platform/signal/Signal.h"
#include "platform/stacktrace/StackTrace.h"
#include "platform/ui/ErrorForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Context.h"
#include "platform/ui/UI_Window.h"
#include "platform/window/Window.h"
#include "run/Run_Command.h"
#include "run/Run_Main.h"
#include "run/World_Context.h"
#include "runner/application/Application_Context.h"
#include "runner/application/Runner_Error.h"
#include "runner/application/Runner_Load.h"
#include "runner/application/Runner_Modules.h"
#include "runner/application/Runner_Prepare.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "windows/Debug_Main.h"
#include "windows/Help_Main.h"
#include "windows/Run_Score.h"
#include "windows/Runner_Splash.h"
#include "windows/Support_Message.h"
#include "windows/Windows_Context.h"

namespace {

const char* const kBannerStars =
    "**************************************************************************************";

template <typename T>
void Destroy(T*& form) {
  delete form;
  form = nullptr;
}

}  // namespace

TRunnerForm::TRunnerForm() {
  SetBorderless(true);
  SetBounds(0, 0, 0, 0);
}

void TRunnerForm::FilterSysCommand(TMessage& message) {
  constexpr uint32_t kMonitorPower = 0xF170, kScreenSave = 0xF140;
  if (Foundation().ROptions.noscreensaver &&
      (message.param == kMonitorPower || message.param == kScreenSave)) {
    message.result = -1;
    message.handled = true;
    return;
  }
  TWindow::WindowProc(message);
}

void TRunnerForm::WindowProc(TMessage& message) {
  if (message.kind == TMessageKind::SysCommand) {
    FilterSysCommand(message);
  } else {
    TWindow::WindowProc(message);
  }
}

void TRunnerForm::StartTimerTimer() {
  StartTimer.SetEnabled(false);
  Hide();
  bool ok = Runner_LoadAndRun();
  if (ok && World().Runner_DebugMode) {
    EndTimer.SetEnabled(true);
    return;
  }
  if (ok) {
    Runner_Shutdown();
    Hide();
  }
  if (!ok || Script().Code_Aborting)
    Application().exit_code = 1;  // a game stopped by a fatal error failed too
  Application_Terminate();
}

void TRunnerForm::EndTimerTimer() {
  if (World().Run_Running) return;
  EndTimer.SetEnabled(false);
  Runner_Shutdown();
  Hide();
  if (Script().Code_Aborting) Application().exit_code = 1;
  Application_Terminate();
}

void Runner_Quit() {
  if (World().Run_Running) Game_RequestEnd();
  Application_Terminate();
}

bool Runner_LoadAndRun() {
  RApplication& a = Application();
  RWindows& w = Windows();
  bool loaded = false;
  try {
    loaded = Runner_ReadGameFile();
  } catch (const std::exception&) {
    UI_ShowMessage("Failed to load the game data. File seems corrupted.");
    return false;
  }
  if (!loaded) return false;
  Window_ApplyScreenSaverPolicy(*a.RunnerForm);
  try {
    if (!Runner_PrepareGame()) return false;
    if (Application_Terminated()) return true;  // asked to quit while loading: no game starts
    if (World().Runner_DebugMode) {
      w.DebugForm->Show();
    } else {
      Destroy(w.DebugForm);
    }
    Run_Start();
    return true;
  } catch (const std::exception& e) {
    a.exception_handler->PLExceptionHandler(nullptr, e);
    UI_ShowMessage("Unexpected error occured when running the game.");
    return false;
  }
}

void Runner_Shutdown() {
  GR_D3DX8_Free();
  GR_D3D_Free();
  SND_Shutdown();
  DataFile_RemoveAll();
}

void Runner_Finalize() {
  RWorld& w = World();
  RApplication& a = Application();
  RUI& u = UI();
  static bool done = false;  // the routine's own: it runs once, however the program ends
  if (done) return;
  done = true;
  // The textures go while the device and its window still exist; after a run that an error ended,
  // the surfaces are still there too.
  GR_Surface_Free_All();
  w.Sprite_List.Clear();
  w.Background_List.Clear();
  w.Font_List.Clear();
  // A run that failed once the sounds were prepared stops the sound engine here, before the
  // sounds' own destructors run at exit.
  SND_Shutdown();
  GR_Text_State_Reset();  // the default font
  Particle_Global_Reset();
  Function_File_Finalize();
  File_RemoveTempDir();
  Display_RestoreMode();
  DLL_Finalize();
  Destroy(u.ErrorForm);
  Destroy(w.ParticleForm);
  Destroy(u.MessageForm);
  Destroy(a.LoadForm);
  Destroy(u.SplashForm);
  Destroy(u.ScoreForm);
  Destroy(Windows().DebugForm);
  Destroy(u.HelpForm);
  Destroy(a.RunnerForm);
  Window_UnloadOpenGL();
}

int Runner_Entry(int argc, char** argv) {
  RWorld& w = World();
  RApplication& a = Application();
  RFoundation& f = Foundation();
  RUI& u = UI();
  Signal_Install();
  Memory_LimitToMachine();
  Memory_FitArenasToAddressSpace();
  Runner_InitModules(TModulesFor::Runner);
  StackTrace_Start();
  a.exception_handler = new ExceptionHandler;
  Application_SetExceptionHandler([](const std::exception& e) {
    Application().exception_handler->PLExceptionHandler(nullptr, e);
  });

  const char* trace = std::getenv("PLLOG_TRACE");
  f.Trace_Enabled = trace && std::strcmp(trace, "1") == 0;
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "--PLTrace") == 0) f.Trace_Enabled = true;

  Trace_Log(kBannerStars);
  Trace_Log(std::string("               Corvane Runner v8.1.") + std::to_string(113) + "." +
            "6892");
  Trace_Log(kBannerStars);

  Window_Init();
  a.RunnerForm = new TRunnerForm;
  UI_SetOwner(a.RunnerForm);
  u.HelpForm = new THelpForm;
  Windows().DebugForm = new TDebugForm;
  u.ScoreForm = new TScoreForm;
  u.SplashForm = new TSplashForm;
  a.LoadForm = new TLoadForm;
  u.MessageForm = new TMessageForm;
  w.ParticleForm = new TParticleForm;
  u.ErrorForm = new TErrorForm;
  Application_SetQuitHandler(Runner_Quit);
  // The graphics driver loads and the game file is read while the start timer runs, which would
  // otherwise only wait; for a game that will be loaded the driver also sets itself up then (a
  // first device is made and dropped).
  Window_PreloadOpenGL();
  if (Runner_ReadAhead()) D3D8_WarmUp();

  try {
    Application_Run();
    // A debug-mode game that the player or a signal ended before the end timer came round (or
    // while the debugger held it paused) still gets its game end and the shut-down.
    if (a.RunnerForm->EndTimer.Enabled()) {
      a.RunnerForm->EndTimer.SetEnabled(false);
      if (w.Run_Running && w.Run_Paused) Run_Stop();
      Runner_Shutdown();
    }
  } catch (const std::exception& e) {
    a.exception_handler->PLExceptionHandler(nullptr, e);
  }
  StackTrace_Stop();
  Runner_Finalize();
  return a.exit_code;
}
