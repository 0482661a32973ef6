/*
 * Gives the number range of each event type and looks up an object's event by its index.
 */
#include "run/Event_Main.h"

#include "run/Object_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Trigger_Main.h"

int32_t Event_LastNumber(int32_t etype) {
  // Indexed by type: alarm (2) gives 12. The trigger entry is not reached, since triggers are
  // counted first.
  static constexpr int32_t last[Event_TypeCount] = {0,   0,   12, 16,  -1,  128,
                                                    128, 128, 0,  128, 128, 0};
  if (etype == etTrigger) return World().Trigger_List.Count() - 1;
  return etype >= 0 && etype < Event_TypeCount ? last[etype] : -1;
}

int32_t Event_LastStoredNumber(int32_t etype) {
  return etype == etCollision ? World().Object_List.Count() - 1 : Event_LastNumber(etype);
}

CEvent* Event_Find(int32_t objind, int32_t etype, int32_t enumb, int32_t& defobj) {
  // Set even when objind names no object and nullptr is returned.
  defobj = objind;
  CObject* obj = World().Object_List.Get(objind);
  return obj ? Object_FindEvent(*obj, objind, etype, enumb, defobj) : nullptr;
}
