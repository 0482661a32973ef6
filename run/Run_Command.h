#pragma once
// The instance commands behind the game-play built-ins: queries by collision, position and
// distance, place tests, snapping, wrapping and moving, bouncing, creating, destroying and
// changing instances, all on the current room; and the requests from the game's code that the
// main loop carries out after the step.
#include <cstdint>

#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"

// Selectors: -3 every active instance in array order; 0..99999 the instances of that object and
// its descendants in the order of its recursive list; 100000 and above the active instances with
// that id (a changed instance and the one it replaced share it until the end of the step); any
// other value nothing. Calls fn(inst) for each selected instance (marked ones
// only when withmarked) until fn returns true, and returns that instance, else nullptr. The count
// is read before the first call, so instances added meanwhile are not visited.
inline constexpr int32_t Instance_All = -3;
inline constexpr int32_t Instance_FirstId = 100000;
template <typename Fn>
CInstance* Instance_Select(int32_t obj, Fn fn, bool withmarked = false) {
  CRoom* room = World().Run_CurrentRoom;
  if (!room) return nullptr;
  const bool all = obj == Instance_All || obj >= Instance_FirstId;
  if (!all && obj < 0) return nullptr;
  const int32_t n = all ? room->Number() : room->Obj_Number_Recursive(obj);
  for (int32_t i = 0; i < n; i++) {
    CInstance* inst = all ? room->GetInstance(i) : room->Obj_Instance_Recursive(obj, i);
    if (!inst || (inst->marked() && !withmarked)) continue;
    if (obj >= Instance_FirstId && inst->i_id != obj) continue;
    if (fn(inst)) return inst;
  }
  return nullptr;
}

// Collision queries: the first selected instance whose shape meets the point or the figure,
// skipping inst when notme. Ellipses (and circles) by their bounding box.
CInstance* Instance_CollisionPoint(CInstance* inst, double x, double y, int32_t obj, bool prec,
                                   bool notme);
CInstance* Instance_CollisionRectangle(CInstance* inst, double x1, double y1, double x2, double y2,
                                       int32_t obj, bool prec, bool notme);
CInstance* Instance_CollisionEllipse(CInstance* inst, double x1, double y1, double x2, double y2,
                                     int32_t obj, bool prec, bool notme);
CInstance* Instance_CollisionLine(CInstance* inst, double x1, double y1, double x2, double y2,
                                  int32_t obj, bool prec, bool notme);

// Non-marked instances the selector picks.
int32_t Instance_Count(int32_t obj);
// The first selected instance whose precise shape contains the point.
CInstance* Instance_AtPosition(double x, double y, int32_t obj);
bool Instance_PositionOccupied(double x, double y, int32_t obj);
// By the instance's position; nullptr for an id selector; the first wins a tie.
CInstance* Instance_Nearest(double x, double y, int32_t obj);
CInstance* Instance_Furthest(double x, double y, int32_t obj);

// Place tests: inst as if at (x, y), put back afterwards. Place: the first selected instance met;
// Empty: no instance met; Free: no solid instance met; Clear: Empty when all, else Free.
CInstance* Instance_Place(CInstance* inst, double x, double y, int32_t obj);
bool Instance_PlaceMeeting(CInstance* inst, double x, double y, int32_t obj);
bool Instance_PlaceEmpty(CInstance* inst, double x, double y);
bool Instance_PlaceFree(CInstance* inst, double x, double y);
bool Instance_PlaceClear(CInstance* inst, bool all, double x, double y);

// Moving.
void Instance_MoveSnap(CInstance* inst, double hsnap, double vsnap);
// An instance that left the room on the side it is moving to comes in at the other.
void Instance_Wrap(CInstance* inst, bool horizontal, bool vertical);
void Instance_MoveTowardsPoint(CInstance* inst, double x, double y, double sp);
// Steps of one pixel along dir (degrees), at most round(maxdist), or 1000 when maxdist <= 0.
// Contact: from a clear place, up to just before a collision. Outside: until clear; whether it
// is clear at the end.
void Instance_MoveContact(CInstance* inst, double dir, double maxdist, bool all);
bool Instance_MoveOutside(CInstance* inst, double dir, double maxdist, bool all);
void Instance_MoveBounce(CInstance* inst, bool advanced, bool all);

// Creating, destroying and changing; object and sprite errors are reported, not fatal.
CInstance* Instance_Create(double x, double y, int32_t objind);  // nullptr for a missing object
void Instance_Destroy(CInstance* inst);                          // destroy event, then marked
// A new instance of objind takes inst's place with its id and state; inst is marked.
void Instance_Change(CInstance* inst, int32_t objind, bool perf);
void Instance_PositionDestroy(double x, double y);
void Instance_PositionChange(double x, double y, int32_t objind, bool perf);
void Instance_SetSprite(CInstance* inst, int32_t spriteind);

// The game ends after this step (Run_RoomChangeEnd pending).
void Game_RequestEnd();
// The game restarts after this step (Run_RoomChangeRestart pending).
void Game_RequestRestart();
