#pragma once
// The application's state: every field of the layer in one record with its start values, reached
// by its name (RApplication& a = Application(); then a.RunnerForm). Main thread only.
class ExceptionHandler;
class TLoadForm;
class TRunnerForm;

struct RApplication {
  TRunnerForm* RunnerForm = nullptr;  // the main window, which is also the game window
  TLoadForm* LoadForm = nullptr;      // the loading window
  ExceptionHandler* exception_handler = nullptr;
  int exit_code = 0;  // the program's exit status
};

extern RApplication Application_Context;  // reached through Application()
inline RApplication& Application() { return Application_Context; }

// Every field to its start value; the windows are their maker's to free.
void Application_Reset();
