#pragma once
// For each event type and number, the objects that react to it (directly or through an
// ancestor), and the pairs of objects with a collision event between them: the step visits only
// these.
#include <array>
#include <cstdint>
#include <vector>

#include "run/Event_Main.h"

struct TColPair {
  int32_t obj1;
  int32_t obj2;  // obj1 <= obj2
};

// Object_EventList[type][number]: the ascending indices of the objects with that event.
extern std::array<std::vector<std::vector<int32_t>>, Event_TypeCount> Object_EventList;
extern std::vector<TColPair> Object_ColPairs;
// Counts the rebuilds: an event found for an object stays the one to run until the next one,
// or until the object list changes (its Generation).
extern uint64_t Object_EventListsVersion;

// Every type's rows up to its last number (none for collisions), then the collision pairs.
void Object_BuildEventLists();
// Rows 0..n of the type.
void Object_BuildEventList(int32_t etype, int32_t n);
void Object_BuildCollisionPairs();
