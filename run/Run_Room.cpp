#include "run/Run_Room.h"

#include <memory>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Graphics_Transition.h"
#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Room_Draw.h"
#include "run/Event_Action.h"
#include "run/Event_Library.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Random.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

constexpr int32_t kGameStart = 2, kGameEnd = 3, kRoomStart = 4, kRoomEnd = 5;

// A fatal error has asked the game to stop: nothing may reset that request.
bool Stopping() { return World().Run_PendingRoomChange == Run_RoomChangeFatal; }

std::string UnexistingRoom(int32_t index) {
  return "Unexisting room number: " + std::to_string(index);
}

// False, after a fatal report, for an index that is not a room.
bool RoomAccepted(int32_t index) {
  if (World().Room_List.Exists(index)) return true;
  Code_Error_Report(UnexistingRoom(index), true);
  World().Run_PendingRoomChange = Run_RoomChangeFatal;
  return false;
}

// A request of the game's code that cannot be met: a fatal run-time error.
void RequestRefused(const std::string& message) {
  Code_Error_Runtime(message, true);
  World().Run_PendingRoomChange = Run_RoomChangeFatal;
}

// Compiles text as a program and runs it quietly on self; a failure is reported (not fatal) as
// what + " " + where with the compiler's or the interpreter's text.
void RunCreationCode(const std::string& text, CInstance* self, const std::string& where) {
  CCode code(text, false);
  if (!code.Compile()) {
    Code_Error_Report(
        "COMPILATION ERROR in creation code " + where + "\r" + Script().Code_ErrorText, false);
    return;
  }
  RValue result;
  if (!Code_Execute_Quiet(self, self, &code, result))
    Code_Error_Report("EXECUTION ERROR in creation code " + where + "\r" + Script().Code_ErrorText,
                      false);
}

// The persistent instances in transit replace the room's instances with their ids; the number
// brought in.
int32_t BringInPersistent(CRoom& room) {
  RWorld& w = World();
  const int32_t carried = static_cast<int32_t>(w.Run_PersistentInstances.size());
  for (std::unique_ptr<CInstance>& copy : w.Run_PersistentInstances) {
    for (int32_t i = 0; i < room.Number(); i++) {
      CInstance* inst = room.GetInstance(i);
      if (inst && inst->i_id == copy->i_id) inst->SetMarked(true);
    }
    room.AddInstance(copy->x(), copy->y(), copy->objectindex())->Assign(*copy);
    copy.reset();
  }
  w.Run_PersistentInstances.clear();
  return carried;
}

// Creation code and create event of the first count instances of a fresh room.
void CreateInstances(CRoom& room, int32_t count, const std::string& roomname) {
  for (int32_t i = 0; i < count; i++) {
    CInstance* inst = room.GetInstance(i);
    if (!inst || inst->marked()) continue;
    if (!inst->i_initcode.empty())
      RunCreationCode(inst->i_initcode, inst,
                      "for instance " + std::to_string(inst->i_id) + " in room " + roomname);
    Event_PerformObject(inst, inst, inst->objectindex(), etCreate, 0);
  }
}

// The persistent instances of the room leave it as copies; the originals are marked.
void TakeOutPersistent(CRoom& room) {
  World().Run_PersistentInstances.clear();
  const int32_t n = room.Number();
  for (int32_t i = 0; i < n; i++) {
    CInstance* inst = room.GetInstance(i);
    if (!inst || inst->marked() || !inst->i_persistent) continue;
    auto copy = std::make_unique<CInstance>(inst->x(), inst->y(), inst->i_id, inst->objectindex());
    copy->Assign(*inst);
    World().Run_PersistentInstances.push_back(std::move(copy));
    inst->SetMarked(true);
  }
}

// Runs part of a room change; an error that stops it lets go of the transition's pictures, so
// that the screen takes the drawing again.
template <typename F>
void DroppingTransitionOnError(F part) {
  try {
    part();
  } catch (...) {
    GR_Transition_Drop();
    throw;
  }
}

void EndRoom(bool gameend) {
  RWorld& w = World();
  CRoom* room = w.Run_CurrentRoom;
  if (!room) return;
  GR_Transition_Prepare(*room, w.Run_TransitionKind);
  room->RemoveMarked();
  const int32_t saved = w.Run_PendingRoomChange;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  Event_PerformAll(*room, etOther, kRoomEnd);
  if (gameend) Event_PerformAll(*room, etOther, kGameEnd);
  if (!Stopping()) w.Run_PendingRoomChange = saved;
  TakeOutPersistent(*room);
  if (!room->r_persistent) {
    const size_t slot = static_cast<size_t>(w.Run_CurrentRoomIndex);
    if (slot < w.Run_RoomCopies.size() && w.Run_RoomCopies[slot].get() == room)
      w.Run_RoomCopies[slot].reset();
  }
  w.Run_CurrentRoom = nullptr;
}

void GotoRoom(int32_t index, bool first) {
  RWorld& w = World();
  if (Stopping() || !RoomAccepted(index)) return;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  IO_Clear();
  Effect_Clear();
  const size_t slot = static_cast<size_t>(index);
  if (w.Run_RoomCopies.size() <= slot) w.Run_RoomCopies.resize(slot + 1);
  w.Run_CurrentRoomIndex = index;
  const bool fresh = !w.Run_RoomCopies[slot];
  if (fresh) {
    w.Run_RoomCopies[slot] = std::make_unique<CRoom>();
    w.Run_RoomCopies[slot]->Assign(w.Room_List.Get(index));
  }
  CRoom& room = *w.Run_RoomCopies[slot];
  w.Run_CurrentRoom = &room;
  GR_Screen_Fit_Region_To_Views(room);
  if (first) GR_Window_Set_Visible(true);

  const std::string name = w.Room_List.GetName(index);
  const int32_t carried = BringInPersistent(room);
  if (fresh) CreateInstances(room, room.Number() - carried, name);
  if (first) Event_PerformAll(room, etOther, kGameStart);
  if (fresh && !room.r_code.empty()) {
    CInstance temporary(0, 0, 0, 0);
    RunCreationCode(room.r_code, &temporary, "of room " + name);
  }
  Event_PerformAll(room, etOther, kRoomStart);
  if (w.Run_PendingRoomChange == Run_RoomChangeNone && w.Run_AutomaticDraw) {
    GR_Screen_Redraw(room);
    GR_Transition_Perform();
    GR_D3D_Start_Frame();
    w.Run_TransitionKind = 0;
  } else {
    GR_Transition_Drop();  // the screen, not a surface, takes the next drawing
  }
}

}  // namespace

void Run_EndRoom(bool gameend) {
  DroppingTransitionOnError([gameend] { EndRoom(gameend); });
}

void Run_GotoRoom(int32_t index, bool first) {
  DroppingTransitionOnError([index, first] { GotoRoom(index, first); });
}

void Run_ChangeRoom(int32_t index) {
  if (!RoomAccepted(index)) return;  // the current room stays for the game's end
  Run_EndRoom(false);
  Run_GotoRoom(index, false);
}

void Run_StartGame() {
  RWorld& w = World();
  if (Stopping()) return;
  Object_BuildEventLists();
  Variable_InitGlobals();
  World_ResetGameStart();
  Action_Part_Release();
  Random_Randomize();
  Action_RunLibraryInitCode();
  if (Stopping() || !Extension_RunInitFunctions()) return;
  GR_Window_Set_Cursor(Foundation().ROptions.showcursor ? 0 : -1);
  w.Run_CurrentRoom = nullptr;
  w.Run_RoomCopies.clear();
  w.Run_RoomCopies.resize(static_cast<size_t>(Room_Count() < 0 ? 0 : Room_Count()));
  w.Run_PersistentInstances.clear();
  Run_GotoRoom(Room_First(), true);
}

void Run_EndGame() {
  Run_EndRoom(true);
  World().Run_RoomCopies.clear();
  if (Extension_RunFinalFunctions()) GR_Window_Set_Cursor(0);
}

void Room_Goto(int32_t index, int32_t transition) {
  if (!World().Room_List.Exists(index)) return RequestRefused(UnexistingRoom(index));
  Run_RequestRoomChange(index);
  World().Run_TransitionKind = transition;
}

void Room_GotoPrevious(int32_t transition) {
  if (World().Run_CurrentRoomIndex == Room_First())
    return RequestRefused("Moving to previous room before the first room.");
  Room_Goto(Room_Previous(World().Run_CurrentRoomIndex), transition);
}

void Room_GotoNext(int32_t transition) {
  if (World().Run_CurrentRoomIndex == Room_Last())
    return RequestRefused("Moving to next room after the last room.");
  Room_Goto(Room_Next(World().Run_CurrentRoomIndex), transition);
}

void Room_Restart(int32_t transition) { Room_Goto(World().Run_CurrentRoomIndex, transition); }
