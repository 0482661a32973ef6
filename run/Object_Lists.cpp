/*
 * Rebuilds from scratch, out of the current object list, which objects answer each event and which
 * pairs collide; rows and pairs hold object indices in ascending order.
 */
#include "run/Object_Lists.h"

#include "run/Object_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"

void Object_BuildEventLists() {
  World().Object_EventListsVersion++;
  for (int32_t t = 0; t < Event_TypeCount; t++) Object_BuildEventList(t, Event_LastNumber(t));
  Object_BuildCollisionPairs();
}

void Object_BuildEventList(int32_t etype, int32_t n) {
  RWorld& w = World();
  if (etype < 0 || etype >= Event_TypeCount) return;
  std::vector<std::vector<int32_t>>& rows = w.Object_EventList[static_cast<size_t>(etype)];
  // A negative n leaves the type with no rows, and the loop below then does nothing.
  rows.assign(static_cast<size_t>(n < 0 ? 0 : n + 1), {});
  for (int32_t e = 0; e <= n; e++)
    for (int32_t j = 0; j < w.Object_List.Count(); j++) {
      CObject* obj = w.Object_List.Get(j);
      if (obj && obj->GetEventRecursive(etype, e)) rows[static_cast<size_t>(e)].push_back(j);
    }
}

void Object_BuildCollisionPairs() {
  RWorld& w = World();
  w.Object_ColPairs.clear();
  for (int32_t i = 0; i < w.Object_List.Count(); i++) {
    CObject* a = w.Object_List.Get(i);
    if (!a) continue;
    // Starting at i stores each unordered pair once, smaller index first: objects 2 and 5 give {2,
    // 5} whichever has the event, and {2, 2} is possible.
    for (int32_t j = i; j < w.Object_List.Count(); j++) {
      CObject* b = w.Object_List.Get(j);
      if (b && (a->GetEventRecursive(etCollision, j) || b->GetEventRecursive(etCollision, i)))
        w.Object_ColPairs.push_back({i, j});
    }
  }
}
