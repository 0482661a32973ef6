#include "run/Collision_Watch.h"

RCollisionWatch Collision_Watch;

void Collision_ListsChanged() {
  Collision_Watch.changes++;
  Collision_Watch.lists++;
  Collision_Watch.recording = false;
  Collision_Watch.moved.clear();
}
