#include "run/Run_Global.h"

#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"

void Run_Global_Reset() {
  RWorld& w = World();
  // The current room is one of the copies: forget it before they go.
  w.Run_CurrentRoom = nullptr;
  w.Run_RoomCopies.clear();
  w.Run_PersistentInstances.clear();
  static_cast<RRunGlobal&>(w) = RRunGlobal{};
}
