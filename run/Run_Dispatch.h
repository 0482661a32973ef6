#pragma once
// The dispatch every phase of the step shares: for event (etype, enumb), the room's instances of
// the objects listed for it, object by object in list order, each object's count read once before
// its loop, marked instances skipped; each gets the event with itself as other.
#include <cstdint>
#include <vector>

#include "run/Event_Action.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"

// The objects listed for (etype, enumb); none for a number without a row.
inline const std::vector<int32_t>& Run_ListedObjects(int32_t etype, int32_t enumb) {
  static const std::vector<int32_t> none;
  if (etype < 0 || etype >= Event_TypeCount) return none;
  const std::vector<std::vector<int32_t>>& rows =
      World().Object_EventList[static_cast<size_t>(etype)];
  if (enumb < 0 || static_cast<size_t>(enumb) >= rows.size()) return none;
  return rows[static_cast<size_t>(enumb)];
}

// visit(objind) for each listed object.
template <typename Visit>
void Run_ForEachListedObject(int32_t etype, int32_t enumb, Visit visit) {
  // A copy: an event may rebuild the lists (an event added to an object) while they are walked.
  const std::vector<int32_t> objects = Run_ListedObjects(etype, enumb);
  for (int32_t objind : objects) visit(objind);
}

// visit(inst) for every non-marked instance of the listed objects in the room.
template <typename Visit>
void Run_ForEachListed(CRoom& room, int32_t etype, int32_t enumb, Visit visit) {
  Run_ForEachListedObject(etype, enumb, [&room, &visit](int32_t objind) {
    const int32_t n = room.Obj_Number(objind);
    for (int32_t i = 0; i < n; i++) {
      CInstance* inst = room.Obj_InstanceForEvent(objind, i);
      if (inst && !inst->marked()) visit(inst);
    }
  });
}

// The event for the listed instances that pass test.
template <typename Test>
void Run_DispatchIf(CRoom& room, int32_t etype, int32_t enumb, Test test) {
  CEventPerformer performer(etype, enumb);
  Run_ForEachListed(room, etype, enumb, [&](CInstance* inst) {
    if (test(inst)) performer.Perform(inst);
  });
}

// The event for every listed instance, as Run_DispatchIf with a test that always passes.
inline void Run_Dispatch(CRoom& room, int32_t etype, int32_t enumb) {
  CEventPerformer performer(etype, enumb);
  Run_ForEachListedObject(
      etype, enumb, [&room, &performer](int32_t objind) { performer.PerformListed(room, objind); });
}
