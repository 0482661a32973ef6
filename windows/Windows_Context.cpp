/*
 * Holds the windows' shared state and resets it.
 */
#include "windows/Windows_Context.h"

#include "windows/Debug_Main.h"

RWindows Windows_Context;

void Windows_Reset() {
  RWindows& w = Windows();
  // Must precede the assignment, which nulls this pointer.
  delete w.DebugForm;
  w = RWindows{};
}
