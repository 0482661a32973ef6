#include "run/Object_Lists.h"

#include "run/Object_Class.h"
#include "runner/resources/Object_Main.h"

std::array<std::vector<std::vector<int32_t>>, Event_TypeCount> Object_EventList;
std::vector<TColPair> Object_ColPairs;
uint64_t Object_EventListsVersion = 0;

void Object_BuildEventLists() {
  Object_EventListsVersion++;
  for (int32_t t = 0; t < Event_TypeCount; t++) Object_BuildEventList(t, Event_LastNumber(t));
  Object_BuildCollisionPairs();
}

void Object_BuildEventList(int32_t etype, int32_t n) {
  if (etype < 0 || etype >= Event_TypeCount) return;
  std::vector<std::vector<int32_t>>& rows = Object_EventList[static_cast<size_t>(etype)];
  rows.assign(static_cast<size_t>(n < 0 ? 0 : n + 1), {});
  for (int32_t e = 0; e <= n; e++)
    for (int32_t j = 0; j < Object_List.Count(); j++) {
      CObject* obj = Object_List.Get(j);
      if (obj && obj->GetEventRecursive(etype, e)) rows[static_cast<size_t>(e)].push_back(j);
    }
}

void Object_BuildCollisionPairs() {
  Object_ColPairs.clear();
  for (int32_t i = 0; i < Object_List.Count(); i++) {
    CObject* a = Object_List.Get(i);
    if (!a) continue;
    for (int32_t j = i; j < Object_List.Count(); j++) {
      CObject* b = Object_List.Get(j);
      if (b && (a->GetEventRecursive(etCollision, j) || b->GetEventRecursive(etCollision, i)))
        Object_ColPairs.push_back({i, j});
    }
  }
}
