#pragma once
// The entry routine and the main window, which is also the game window (RunnerForm, in
// RApplication: runner/application/Application_Context.h).
#include "platform/window/Window.h"

class TRunnerForm : public TWindow {
 public:
  TRunnerForm();  // placed at (0, 0) with no size: invisible until the graphics size it
  void StartTimerTimer();
  void EndTimerTimer();
  // Swallows the screen-saver and monitor-power commands when the game asks for that.
  void FilterSysCommand(TMessage& message);
  void WindowProc(TMessage& message) override;

  TTimer StartTimer{100, true, [this] { StartTimerTimer(); }};  // runs the whole game, once
  TTimer EndTimer{100, false, [this] { EndTimerTimer(); }};     // debug mode: ends the runner
};

// The program's main block: sets up tracing and error handling, creates the windows and runs the
// message loop until the game ends. Returns the process exit code.
int Runner_Entry(int argc, char** argv);

// An interrupt or termination request: a running game ends after its step, with its game-end
// events, then the program.
void Runner_Quit();
// Loads, prepares and runs one game; false when loading or preparing failed.
bool Runner_LoadAndRun();
// Releases what the run holds: graphics, audio and the exported included files.
void Runner_Shutdown();
// Reads the game data appended behind the executable; false after showing why not.
bool Runner_ReadGameFile();
// Reads and deciphers the game file and takes its header apart ahead of Runner_ReadGameFile,
// acting on nothing: the start timer's wait is otherwise idle. Runner_ReadGameFile reports what
// it found as if it had read the file itself. True when the file and its header read cleanly.
bool Runner_ReadAhead();

// Everything the modules hold until the program ends: the temporary directory, the display mode,
// the windows. Runs once, on every way out of the program.
void Runner_Finalize();
