#pragma once
// Script errors: the first compile or execution error of a code object with its line and caret,
// run-time errors with the running action, event and object, and their report to the player.
#include <cstdint>
#include <string>

class CCode;

// What a run-time report names and what it stops: installed by the game world at start-up; until
// then a report names action 1 of no event of no object, and a fatal one stops the script engine
// alone.
struct RErrorEvent {
  int32_t action = 0;     // index of the running action
  bool timeline = false;  // a time-line moment: number is its step
  int32_t number = 0;
  std::string event;      // the event's display name (not for moments)
  std::string owner;      // the name of the event's object, or of the time line
};
struct RErrorWorld {
  RErrorEvent (*running)();  // the running event
  void (*clearInput)();      // after every report
  void (*stopGame)();        // after a fatal report
};
extern RErrorWorld Code_Error_World;

extern std::string Code_ErrorLast;   // the last reported message (error_last)
extern bool Code_ErrorOccurred;      // set by every report (error_occurred)
extern bool Code_Aborting;           // set by the first fatal report; later reports are ignored
extern bool Code_ErrorLogFirst;      // the log has not been written to in this run

void Code_Error_Set(const CCode* code, int32_t position, const std::string& message);
// Reports message in the context of the running action, event and object.
void Code_Error_Runtime(const std::string& message, bool fatal);
// Reports a finished message: window, log, error_last; a fatal one ends the game.
void Code_Error_Report(const std::string& message, bool fatal);
// Shows the error window; true unless the player chose Ignore.
bool Code_Error_Show(const std::string& message, bool allowIgnore);
