#pragma once
// Script errors: the first compile or execution error of a code object with its line and caret,
// run-time errors with the running action, event and object, and their report to the player.
#include <cstdint>
#include <string>

class CCode;

// What a report names, shows and stops: the running event and the game's stop are installed by the
// game world at start-up, what the player sees and the end of the program by the application.
// Until then a report names action 1 of no event of no object, shows nothing, and a fatal one
// stops the script engine alone; a message is not shown either.
struct RErrorEvent {
  int32_t action = 0;     // index of the running action
  bool timeline = false;  // a time-line moment: number is its step
  int32_t number = 0;
  std::string event;  // the event's display name (not for moments)
  std::string owner;  // the name of the event's object, or of the time line
};
struct RErrorWorld {
  RErrorEvent (*running)();  // the running event
  // Shows a report; the result is whether it is fatal, given whether the error is.
  bool (*show)(const std::string& message, bool fatal);
  void (*clearInput)();  // after every report
  void (*stopGame)();    // after a fatal report
  void (*end)();         // after a fatal report, once the game is stopped
  // Shows a message box that is no report: a bad constant, too many built-in variables.
  void (*message)(const std::string& text);
};
extern RErrorWorld Code_Error_World;

void Code_Error_Set(const CCode* code, int32_t position, const std::string& message);
// Reports message in the context of the running action, event and object; source, when given,
// is shown on a line below it (Code_ErrorSource of the error the message holds).
void Code_Error_Runtime(const std::string& message, bool fatal, const std::string& source = "");
// Reports a finished message: shown (with source below it), logged, error_last; a fatal one ends
// the game.
void Code_Error_Report(const std::string& message, bool fatal, const std::string& source = "");
