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

// Every type's rows up to its last number (none for collisions), then the collision pairs.
void Object_BuildEventLists();
// Rows 0..n of the type.
void Object_BuildEventList(int32_t etype, int32_t n);
void Object_BuildCollisionPairs();
