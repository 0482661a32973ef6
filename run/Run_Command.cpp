/*
 * Creates, destroys, changes and re-sprites instances and passes on requests to end or restart the
 * game. Events run inside these calls. A destroyed or replaced instance is only marked, not
 * removed here, so index loops over the room can go on.
 */
#include "run/Run_Command.h"

#include <string>

#include "code/Code_Error.h"
#include "run/Event_Action.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"

namespace {

constexpr int32_t kCreateEvent = 0;
constexpr int32_t kDestroyEvent = 1;

// Object and sprite numbers in messages are whole numbers.
void ReportMissing(const char* what, int32_t number) {
  Code_Error_Runtime(std::string(what) + std::to_string(number), false);
}

constexpr const char* kChangeMissing = "Asking to change into non-existing object: ";

// Every active instance whose precise shape contains the point, in array order; those added
// meanwhile are not visited.
template <typename Fn>
void ForEachAtPosition(double x, double y, Fn fn) {
  CRoom* room = World().Run_CurrentRoom;
  if (!room) return;
  // Instance_Change puts its replacement at the same point, so a count read anew could reach it
  // and change it again.
  const int32_t n = room->Number();
  for (int32_t i = 0; i < n; i++) {
    CInstance* inst = room->GetInstance(i);
    if (inst && inst->Collision_Point(x, y, true)) fn(inst);
  }
}

}  // namespace

CInstance* Instance_Create(double x, double y, int32_t objind) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return nullptr;
  if (!w.Object_List.Exists(objind)) {
    ReportMissing("Creating instance for non-existing object: ", objind);
    return nullptr;
  }
  CInstance* inst = w.Run_CurrentRoom->AddInstance(x, y, objind);
  Event_Perform(inst, inst, kCreateEvent, 0);
  return inst;
}

void Instance_Destroy(CInstance* inst) {
  // The instance is still unmarked here, so Instance_Select can find it during its own destroy
  // event.
  Event_Perform(inst, inst, kDestroyEvent, 0);
  inst->SetMarked(true);
}

void Instance_Change(CInstance* inst, int32_t objind, bool perf) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return;
  if (!w.Object_List.Exists(objind)) {
    ReportMissing(kChangeMissing, objind);
    return;
  }
  // Runs before Assign, so what the event changes in inst's state carries over.
  if (perf) Event_Perform(inst, inst, kDestroyEvent, 0);
  CInstance* made = w.Run_CurrentRoom->AddInstance(inst->x(), inst->y(), objind);
  made->Assign(*inst);
  // Set after Assign, so the copied state cannot leave the old object's index.
  made->SetObjectIndex(objind);
  inst->SetMarked(true);
  // inst is already marked, so Instance_Select by the shared id skips it by default.
  if (perf) Event_Perform(made, made, kCreateEvent, 0);
}

void Instance_PositionDestroy(double x, double y) {
  ForEachAtPosition(x, y, [](CInstance* inst) { Instance_Destroy(inst); });
}

void Instance_PositionChange(double x, double y, int32_t objind, bool perf) {
  // Tested here, a missing object is reported once, however many instances are hit, even none.
  if (!World().Object_List.Exists(objind)) {
    ReportMissing(kChangeMissing, objind);
    return;
  }
  ForEachAtPosition(x, y, [&](CInstance* inst) { Instance_Change(inst, objind, perf); });
}

void Instance_SetSprite(CInstance* inst, int32_t spriteind) {
  RInstanceSprite spr;
  // The lookup is only an existence test; spr is not read afterwards.
  if (!Instance_World.sprite(spriteind, 0, spr)) {
    ReportMissing("Setting instance to non-existing sprite: ", spriteind);
    return;
  }
  inst->SetSpriteIndex(spriteind);
}

void Game_RequestEnd() { Run_RequestRoomChange(Run_RoomChangeEnd); }

void Game_RequestRestart() { Run_RequestRoomChange(Run_RoomChangeRestart); }
