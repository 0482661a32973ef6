/*
 * Turns loaded game data into a game ready to start. Runner_PrepareGame sets the process priority
 * and then runs the table of steps in order, showing progress before each one and stopping at the
 * first that fails. The last step, graphics, settles the display mode, sets up the game window,
 * starts the device and makes the textures. Input is set up and the loading window hidden only
 * after every step has succeeded.
 */
#include "runner/application/Runner_Prepare.h"

#include <sys/resource.h>

#include "code/Code_Constant.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Window.h"
#include "media/Sound_DirectX.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "runner/application/Application_Context.h"
#include "runner/application/Runner_Form.h"
#include "runner/application/Runner_Load.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"

namespace {

// One row of the preparing table; run returns false to stop the whole preparation.
struct TPrepareStep {
  int percent;
  const char* text;
  bool (*run)();
  const char* failure;  // nullptr: the step has shown its own message
};

// The sound engine for the game window, started when the game has sounds, then the sounds.
bool Runner_PrepareSounds() {
  // The engine has to be up before the sounds are prepared. If preparing them fails it stays up
  // until Runner_Finalize stops it.
  SND_Init(Application().RunnerForm, Sound_CountExisting());
  return Sound_PrepareAll();
}

// A graphics start that fails stops the sound engine again.
bool Runner_PrepareGraphics() {
  // The sounds step came earlier, so the engine may already be running when graphics fail.
  if (Init_Graphics()) return true;
  SND_Shutdown();
  return false;
}

// The rows run from top to bottom, and the percentages continue after the 49 of the last data
// chunk. Graphics come last, so a script or action that does not compile ends the start before the
// display mode is touched.
const TPrepareStep kSteps[] = {
    {50, "Extracting included files", DataFile_PrepareAll, nullptr},
    {55, "Preparing extension pacakges", Extension_Prepare,
     "Failed to prepare extension packages."},
    {60, "Preparing constants", Code_Constant_DefineAll, "Failed to define the constants."},
    {61, "Preparing triggers", Trigger_PrepareAll, "Failed to prepare triggers."},
    {62, "Compiling scripts", Script_CompileAll, "Failed to compile the scripts."},
    {70, "Compiling time line actions", TimeLine_CompileAll,
     "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", Object_CompileAll,
     "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", Runner_PrepareSounds, "Failed to prepare the sounds."},
    {90, "Preparing graphics", Runner_PrepareGraphics, nullptr},
};

// Marks a display value for which the settings ask no change.
constexpr int kKeep = 0;

// Setting 1 gives 16 bits and 2 gives 32; other values keep the depth.
int WantedDepth() {
  return Foundation().ROptions.colordepth == 1   ? 16
         : Foundation().ROptions.colordepth == 2 ? 32
                                                 : kKeep;
}

// The setting counts from 1 and the table from 0: resolution 3 reads row 2, 800 by 600. Values
// outside 1 to 6 leave both at kKeep.
void WantedSize(int& width, int& height) {
  RFoundation& f = Foundation();
  static const int sizes[][2] = {{320, 240},  {640, 480},   {800, 600},
                                 {1024, 768}, {1280, 1024}, {1600, 1200}};
  width = height = kKeep;
  if (f.ROptions.resolution >= 1 && f.ROptions.resolution <= 6) {
    width = sizes[f.ROptions.resolution - 1][0];
    height = sizes[f.ROptions.resolution - 1][1];
  }
}

// Same scheme as the size: frequency 3 gives 85, and values outside 1 to 5 give kKeep.
int WantedFrequency() {
  RFoundation& f = Foundation();
  static const int rates[] = {60, 70, 85, 100, 120};
  return f.ROptions.frequency >= 1 && f.ROptions.frequency <= 5 ? rates[f.ROptions.frequency - 1]
                                                                : kKeep;
}

// Changes the display mode when the settings ask for it or the desktop's depth will not do.
bool Init_DisplayMode() {
  int width = kKeep, height = kKeep, frequency = kKeep, depth = kKeep;
  bool change = Foundation().ROptions.setresolution;
  if (change) {
    depth = WantedDepth();
    WantedSize(width, height);
    frequency = WantedFrequency();
  }
  int current = Display_GetColorDepth();
  // A depth chosen by the settings skips the question. With a 24-bit desktop and no chosen depth
  // the player is asked; Yes sets 16 bits and leaves size and frequency as they were determined
  // above.
  if (depth == kKeep && current != 16 && current != 32) {
    int answer = UI_MessageBox(
        Application_Title(),
        "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color "
        "mode?",
        {"Yes", "No"}, 0);
    // The answer is the button's index, so 0 is Yes. Otherwise false travels through Init_Graphics
    // and ends the preparation.
    if (answer != 0) return false;
    depth = 16;
    change = true;
  }
  // Not called when neither the settings nor the desktop's depth call for a change.
  if (change) Display_SetMode(width, height, frequency, depth);
  return true;
}

void Init_GameWindow() {
  RFoundation& f = Foundation();
  GR_Window_Init(Application().RunnerForm);
  GR_Window_Set_Region_Size(8, 8, true);
  // The setting is a percentage: 150 becomes a factor of 1.5.
  GR_Window_Set_Region_Scale(true, f.ROptions.scale / 100.0);
  GR_Window_Set_Sizeable(f.ROptions.sizeable);
  GR_Window_Set_Stay_On_Top(f.ROptions.stayontop);
  GR_Window_Set_Color(static_cast<uint32_t>(f.ROptions.windowcolor));
  GR_Window_Set_Show_Border(!f.ROptions.noborder);
  GR_Window_Set_Show_Icons(!f.ROptions.nobuttons);
  GR_Window_Set_Fullscreen(f.ROptions.fullscreen);
}

}  // namespace

// Process 0 means the calling process, and a lower nice value means a higher priority, so setting
// 2 asks for more than setting 1. Other values change nothing.
void Runner_SetPriority() {
  RFoundation& f = Foundation();
  // Raising the priority needs the right to; without it the run goes on at normal priority.
  if (f.ROptions.priority == 1) setpriority(PRIO_PROCESS, 0, -5);
  if (f.ROptions.priority == 2) setpriority(PRIO_PROCESS, 0, -10);
}

// The order matters: the display mode is settled before the window is set up, the device needs the
// window's handle, and the textures need the device. Only the display mode and the device start
// can make this return false.
bool Init_Graphics() {
  RFoundation& f = Foundation();
  if (!Init_DisplayMode()) return false;
  Init_GameWindow();
  Trace_Log("Init_Graphics :: GR_D3D_Init");
  if (!GR_D3D_Init(GR_Window_Get_Handle(), 640, 480, f.ROptions.vsync)) return false;
  GR_D3D_Set_Texture_Interpolation(f.ROptions.interpolate);
  Trace_Log("Init_Graphics :: Background_InitTextures");
  Background_InitTextures();
  Trace_Log("Init_Graphics :: Sprite_InitTextures");
  Sprite_InitTextures();
  Trace_Log("Init_Graphics :: Background_FontTextures");
  Font_InitTextures();
  Trace_Log("Init_Graphics :: GR_D3D_Start_Frame");
  GR_D3D_Start_Frame();
  Trace_Log("Init_Graphics :: Finished");
  return true;
}

bool Runner_PrepareGame() {
  Runner_SetPriority();
  for (const TPrepareStep& step : kSteps) {
    LoadScreen_SetProgress(step.percent, step.text);
    // On failure the loading window is not hidden here, and Runner_LoadAndRun returns false
    // without starting the game.
    if (!step.run()) {
      if (step.failure) UI_ShowMessage(step.failure);
      return false;
    }
  }
  IO_Init(Application().RunnerForm);
  LoadScreen_SetProgress(100, "Ready");
  LoadScreen_Hide();
  return true;
}
