#include "run/Run_Main.h"

#include <filesystem>
#include <string>

#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/signal/Signal.h"
#include "run/IO_Main.h"
#include "run/Room_Class.h"
#include "run/Run_Command.h"
#include "run/Run_Room.h"
#include "run/Run_Save.h"
#include "run/Run_Screenshot.h"
#include "run/Run_Step.h"
#include "run/Run_Timing.h"
#include "run/Run_Windows.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Various.h"

namespace {

// Runs one part of a loop iteration; an exception ends that part silently.
template <typename F>
bool Guarded(F part) {
  try {
    part();
    return true;
  } catch (...) {
    return false;
  }
}

// The current room's speed, raised to 1 in the room when it is lower.
int32_t RoomSpeed() {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return 1;
  if (w.Run_CurrentRoom->r_speed < 1) w.Run_CurrentRoom->r_speed = 1;
  return w.Run_CurrentRoom->r_speed;
}

// While a change is pending the room change draws its own frame.
void PresentFrame(bool allow_reset) {
  RWorld& w = World();
  if (w.Run_PendingRoomChange != Run_RoomChangeNone || !w.Run_AutomaticDraw) return;
  GR_D3D_End_Frame();
  if (allow_reset && w.Display_ResetPending) {
    Display_RestoreMode();
    GR_D3D_Reset();
    w.Display_ResetPending = false;
  }
  GR_D3D_Start_Frame();
}

void ToggleFullscreen() { GR_Window_Set_Fullscreen(!GR_Window_Get_Fullscreen()); }

void SaveGame() { Game_Save(Game_SaveFileName()); }

void LoadGame() { Game_Load(Game_SaveFileName()); }

void SaveScreenshot() {
  for (int n = 100;; n++) {
    std::string name = "screenshot" + std::to_string(n) + ".png";
    std::error_code error;  // a symbolic link of that name takes it too, wherever it leads
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
      Screen_SaveSnapshot(name);
      return;
    }
  }
}

void ShowHelp() {
  if (Run_Windows.helpShow) Run_Windows.helpShow();
  IO_Clear();
}

struct TFunctionKey {
  bool TOptions::*setting;
  int32_t key;
  void (*act)();
};

const TFunctionKey kFunctionKeys[] = {
    {&TOptions::keyf1, 112, ShowHelp},         {&TOptions::keyesc, 27, Game_RequestEnd},
    {&TOptions::keyf4, 115, ToggleFullscreen}, {&TOptions::keyf5f6, 116, SaveGame},
    {&TOptions::keyf5f6, 117, LoadGame},       {&TOptions::keyf9, 120, SaveScreenshot},
};

// The game's end; after a signal that stopped its code, the end's own code runs again.
void EndGame() {
  Signal_SetPhase(TSignalPhase::Ending);
  Run_EndGame();
  Signal_SetPhase(TSignalPhase::ShuttingDown);
}

}  // namespace

bool Run_HandlePendingChange() {
  RWorld& w = World();
  switch (int32_t code = w.Run_PendingRoomChange) {
    case -1: return true;
    case Run_RoomChangeEnd:
    case Run_RoomChangeFatal: w.Run_Running = false; return false;
    case Run_RoomChangeLoad: Run_LoadGame(); break;
    case Run_RoomChangeRestart:
      Run_EndGame();
      Run_StartGame();
      break;
    default: Run_ChangeRoom(code); break;
  }
  // A fatal error inside the room end, the game end or the game start stops the game now.
  if (w.Run_PendingRoomChange != Run_RoomChangeFatal) return true;
  w.Run_Running = false;
  return false;
}

void Run_MainLoop() {
  if (!Run_HandlePendingChange()) return;
  Timing_Init();
  Run_Timing_Start();
  Support_PumpMessages();
  while (World().Run_Running && !World().Run_Paused) {
    // An iteration whose step failed still waits and dispatches the messages, so that a fault
    // that repeats every step leaves the window usable and closable.
    bool ok = Guarded(Run_Step);
    ok = Guarded([] { Run_Timing_Wait(RoomSpeed()); }) && ok;
    ok = ok && Guarded([] { PresentFrame(true); });
    bool stopped = false;
    if (ok) Guarded([&] { stopped = !Run_HandlePendingChange(); });
    if (stopped) return;
    Support_PumpMessages();
  }
}

void Run_Start() {
  RWorld& w = World();
  if (!w.Run_Running) {
    Signal_SetPhase(TSignalPhase::Running);
    w.Run_Running = true;
    Run_StartGame();
  }
  w.Run_Running = true;
  w.Run_Paused = false;
  Run_MainLoop();
  if (!w.Run_Running) EndGame();
}

void Run_Stop() {
  RWorld& w = World();
  if (w.Run_Paused) EndGame();
  w.Run_Running = false;
  w.Run_Paused = false;
}

void Run_Pause() { World().Run_Paused = true; }

void Run_StepOnce() {
  if (World().Run_Running && World().Run_Paused) Run_SingleStep();
}

void Run_SingleStep() {
  Support_PumpMessages();
  Run_Step();
  PresentFrame(false);
  if (!Run_HandlePendingChange()) return;
  Support_PumpMessages();
}

bool Run_HandleFunctionKeys() {
  int32_t key = IO_GetLastKey();
  for (const TFunctionKey& row : kFunctionKeys) {
    if (!(Foundation().ROptions.*row.setting) || key != row.key) continue;
    IO_SetLastKey(0);
    row.act();
    break;
  }
  return false;
}
