/*
 * Raises the list count that Sync compares, then stops and empties the moved log.
 */
#include "run/Collision_Watch.h"

#include "run/World_Context.h"

void Collision_ListsChanged() {
  RWorld& w = World();
  w.Collision_Watch.changes++;
  w.Collision_Watch.lists++;
  w.Collision_Watch.recording = false;
  w.Collision_Watch.moved.clear();
}
