/*
 * Builds, resets and tears down the one world record that the layer shares. Teardown and full
 * reset both free the rooms first, because room destructors still use other parts of the record. A
 * game start resets only a handful of run values and leaves resources and rooms alone.
 */
#include "run/World_Context.h"

#include "graphics/world/Graphics_Text.h"
#include "graphics/world/Particle_Form.h"
#include "graphics/world/Particle_Main.h"
#include "run/Collision_Watch.h"
#include "run/Instance_Class.h"
#include "run/Motion_Grid.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Class.h"
#include "runner/resources/DataNew_Class.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Class.h"
#include "runner/resources/Path_Class.h"
#include "runner/resources/Script_Class.h"
#include "runner/resources/Sound_Class.h"
#include "runner/resources/Sprite_Class.h"
#include "runner/resources/TimeLine_Class.h"
#include "runner/resources/Trigger_Main.h"

RWorld::RWorld()
    : Run_Clock{Timing_GetMicroseconds, Timing_WaitMicroseconds},
      Sprite_List("__newsprite"),
      Sound_List("__newsound"),
      Background_List("__newbackground"),
      Path_List("__newpath"),
      Script_List(""),
      Font_List("__newfont", 5),
      TimeLine_List("__newtimeline"),
      Object_List("__newobject"),
      Room_List("__newroom"),
      Trigger_List("", 1, false) {}
RWorld::~RWorld() {
  // The rooms' and sprites' destructors reach the watches and the shape count, which are
  // members and go before the parts.
  Run_CurrentRoom = nullptr;
  // Cleared by hand because members are destroyed before base classes: left to the compiler, the
  // rooms in a base part would outlive the watch members.
  Run_RoomCopies.clear();
  Run_PersistentInstances.clear();
  for (std::unique_ptr<CSprite>& shape : Particle_Shapes) shape.reset();
  GR_Text_DefaultFont.reset();
}

// Has static storage, so its destructor runs at program exit.
RWorld World_Context;

void World_Reset() {
  RWorld& w = World();
  // The rooms first: their destructors reach the watches and the lists.
  w.Run_CurrentRoom = nullptr;
  // The current room pointer does not own its room, so it is nulled before the copies are freed
  // and never dangles.
  w.Run_RoomCopies.clear();
  w.Run_PersistentInstances.clear();
  // The cast to a base assigns that part alone; RWorld itself cannot be copied, and its clock and
  // input sink must stay.
  static_cast<RRunGlobal&>(w) = RRunGlobal{};
  GR_Text_State_Reset();
  static_cast<RTransitionState&>(w) = RTransitionState{};
  Particle_Global_Reset();
  static_cast<REffectGlobal&>(w) = REffectGlobal{};
  static_cast<RExtensionGlobal&>(w) = RExtensionGlobal{};
  static_cast<RGameData&>(w) = RGameData{};
  static_cast<RInputState&>(w) = RInputState{};
  static_cast<RMotionState&>(w) = RMotionState{};
  // Cleared in place rather than replaced, which keeps each list's own counters running.
  w.Room_List.Clear();
  w.Object_List.Clear();
  w.TimeLine_List.Clear();
  w.Trigger_List.Clear();
  w.Script_List.Clear();
  w.Path_List.Clear();
  w.Font_List.Clear();
  w.Background_List.Clear();
  w.Sound_List.Clear();
  w.Sprite_List.Clear();
  w.Event_RetireState = REventRetire{};
  Collision_ListsChanged();
  // Raised, not zeroed: a cache filled at version 7 must find 8 here, or it would take its old
  // event for current.
  w.Object_EventListsVersion++;
}

void World_ResetGameStart() {
  RWorld& w = World();
  w.Run_Score = 0;
  w.Run_Lives = -1;
  w.Run_CursorSprite = -1;
  w.Run_StepCount = 0;
  w.Run_TransitionKind = 0;
}
