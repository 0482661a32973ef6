#include "run/Run_Global.h"

#include "run/Instance_Class.h"
#include "run/Room_Class.h"

RRunGlobal Run_Global;

void Run_Global_Reset() {
  // The current room is one of the copies: forget it before they go.
  Run_CurrentRoom = nullptr;
  Run_RoomCopies.clear();
  Run_PersistentInstances.clear();
  Run_Global = RRunGlobal{};
}
