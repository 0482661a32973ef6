/*
 * Connects the script engine to the game by storing functions in the engine's global records. They
 * look up World() at each call instead of keeping a room or instance, so they stay valid across
 * room changes. RunningEvent serves the error reports by describing the event being performed at
 * that moment.
 */
#include "run/Run_Hooks.h"

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Variable_Main.h"
#include "run/Event_Name.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Resource_Names.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"

namespace {

// The event type that marks a time line moment; Run_EventObject then indexes TimeLine_List instead
// of Object_List.
constexpr int32_t kTimeLineEvent = 100000;

RErrorEvent RunningEvent() {
  RErrorEvent e;
  e.action = World().Run_EventAction;
  e.number = World().Run_EventNumber;
  e.timeline = World().Run_EventType == kTimeLineEvent;
  // A time line moment gets no display name, so event keeps its default.
  if (e.timeline) {
    e.owner = World().TimeLine_List.GetName(World().Run_EventObject);
  } else {
    e.event = Event_DisplayName(World().Run_EventType, World().Run_EventNumber);
    e.owner = World().Object_List.GetName(World().Run_EventObject);
  }
  return e;
}

}  // namespace

void Run_InstallHooks() {
  // The entries are matched to the record's fields by position, so their order matters. Between
  // rooms Run_CurrentRoom is null: the counts are then 0 and the lookups null, and code run at
  // that time finds no instances.
  Variable_World = {
      [](CInstance* inst) { return &inst->i_vars; },
      [](const CInstance* inst) { return inst->i_id; },
      [](const CInstance* inst) { return inst->marked(); },
      [] { return World().Run_CurrentRoom ? World().Run_CurrentRoom->Number() : 0; },
      [](int32_t n) {
        return World().Run_CurrentRoom ? World().Run_CurrentRoom->GetInstance(n) : nullptr;
      },
      [](int32_t obj) {
        return World().Run_CurrentRoom ? World().Run_CurrentRoom->Obj_Number_Recursive(obj) : 0;
      },
      [](int32_t obj, int32_t n) {
        return World().Run_CurrentRoom ? World().Run_CurrentRoom->Obj_Instance_Recursive(obj, n)
                                       : nullptr;
      },
  };
  Code_Constant_World = {[](const CCode& code, RValue& value) {
    // The code needs an instance to run on; this one lives only for the call, and what the code
    // stores in it is lost.
    CInstance temporary(0, 0, 0, 0);
    return Code_Execute_Quiet(&temporary, &temporary, &code, value);
  }};
  Code_Script_Install(Script_World);
  Code_Function_World.extensionCall = Extension_CallFunction;
  Code_Error_World.running = RunningEvent;
  Code_Error_World.clearInput = IO_Clear;
  // Only leaves a request, replacing a pending room change; the game stops when
  // Run_HandlePendingChange next sees it.
  Code_Error_World.stopGame = [] { World().Run_PendingRoomChange = Run_RoomChangeFatal; };
  // Each list is paired with its own kind; a new resource list needs a line here for its names to
  // be followed.
  Resource_FollowNames(World().Object_List, rkObject);
  Resource_FollowNames(World().Sprite_List, rkSprite);
  Resource_FollowNames(World().Sound_List, rkSound);
  Resource_FollowNames(World().Background_List, rkBackground);
  Resource_FollowNames(World().Path_List, rkPath);
  Resource_FollowNames(World().Font_List, rkFont);
  Resource_FollowNames(World().TimeLine_List, rkTimeLine);
  Resource_FollowNames(World().Script_List, rkScript);
  Resource_FollowNames(World().Room_List, rkRoom);
}
