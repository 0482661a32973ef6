#pragma once
// The debugger window "Debug Information" of debug mode, kept on top beside the game: run,
// pause, step, restart and stop the game, watches re-evaluated after every step, executed code,
// the room speed, and the information windows. Without debug mode it is destroyed at start-up,
// and every routine here does nothing.
//
// When no one can see it, its refresh timer presses the command that the next scripted answer
// (RUNNER_DIALOG_ANSWERS, see platform/ui/MessageBox.h) names by its caption without "&", one per
// tick, leaving other answers for the boxes they belong to; it prints "[Debug Information] ->
// caption" and, once the command is done, a line "expression: value" per watch.
//
// Its state is the windows', in RWindows (windows/Windows_Context.h).
#include <array>
#include <memory>
#include <string>

#include "platform/ui/DebugWindow.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PrintDialog.h"
#include "platform/window/Window.h"
#include "windows/Debug_Info.h"
#include "windows/Debug_Watch.h"

class TDebugForm : public TUIDebugWindow {
 public:
  // The actions in the order of their table (Debug_Main.cpp).
  enum TAction {
    Action_Run,
    Action_Pause,
    Action_Step,
    Action_Restart,
    Action_Stop,
    Action_Watch_Add,
    Action_Watch_Change,
    Action_Watch_Delete,
    Action_Watch_Clear,
    Action_Watch_Load,
    Action_Watch_Save,
    Action_Execute,
    Action_Speed,
    Action_Show_Global,
    Action_Show_Local,
    Action_Show_Instances,
    Action_Show_Messages,
    Action_Count
  };

  TDebugForm();  // FormCreate
  ~TDebugForm() override;

  // Shows the window at its place (FormShow starts the refresh timer).
  void Show();
  void FormShow();
  // The close icon: a paused game ends; a running one goes on without the window.
  void FormClose();
  void Timer1Timer();
  void WatchGridDblClick();
  // Each action enabled as its condition says.
  void UpdateTheActions();
  // Chosen in the window (or scripted): ignored when disabled. Run, Step and Restart are carried
  // out from their own timer, so that the refresh timer keeps drawing while the game runs.
  void Choose(TAction action, bool scripted = false);
  // The action's handler; those that need a running or paused game test it themselves.
  void Execute(TAction action);
  // What the game window's key combinations call.
  void DoExecute() { Execute(Action_Execute); }
  void DoRun() { Execute(Action_Run); }
  void DoPause() { Execute(Action_Pause); }
  void DoStep() { Execute(Action_Step); }
  void DoRestart() { Execute(Action_Restart); }

  TWatchGrid WatchGrid;
  TTimer Timer1{50, false, [this] { Timer1Timer(); }};
  TUIFileDialog OpenDialog, SaveDialog;
  TUIPrintDialog PrintDialog;
  std::string LastCode;  // the code last executed, offered again

  // The information windows: each made on first use and kept; up to 100 local windows.
  std::unique_ptr<TDebugInfoForm> GlobalInfoForm, InstanceInfoForm, MessageInfoForm;
  static constexpr int kLocalMax = 100;
  std::array<RInfoRec, kLocalMax> LocalInfo;
  int LocalInfoCount = 0;

 private:
  void CommandTimerTimer();
  void TakeScriptedCommand();
  void PrintWatches() const;
  TTimer CommandTimer{0, false, [this] { CommandTimerTimer(); }};
  int d_pending = -1;              // the action CommandTimer carries out, -1 none
  bool d_pendingScripted = false;  // ... chosen by a scripted answer
  bool d_busy = false;             // CommandTimer is carrying its action out
  bool d_headless = false;         // no one can see the window
};

// Refreshes everything: the status panels, the watches and every information window shown.
void Debug_Update();
// show_debug_message: the text as a new line of the "Messages" window (made when absent, not
// shown by this), and as a line of standard error when that is a terminal or a file (where no
// one can see the window, the window's own printed line).
void Debug_ShowMessage(const std::string& text);
void Debug_ShowMouseId();
void Debug_ShowGlobals();
void Debug_ShowLocals(RInfoRec& rec);
void Debug_ShowInstances();
// Asks for an instance id or an object name and shows its local variables.
void Debug_OpenLocals();
