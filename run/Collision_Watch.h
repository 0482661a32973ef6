#pragma once
// What the collision grids follow between their uses: instances whose boxes changed, and the
// changes of the rooms' lists that no grid can follow (a list rebuilt, emptied, reordered or an
// instance freed). Main thread only; one record with its start values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/World_Context.h"

class CInstance;

// Every grid is out of date: the moved log is dropped until a grid is built again.
void Collision_ListsChanged();
// inst's box has changed (or may have).
inline void Collision_BoxChanged(CInstance* inst) {
  RWorld& w = World();
  w.Collision_Watch.changes++;
  if (!w.Collision_Watch.recording) return;
  // A log this long costs the grids more than building again.
  constexpr size_t kLongest = size_t{1} << 16;
  if (w.Collision_Watch.moved.size() >= kLongest)
    Collision_ListsChanged();
  else
    w.Collision_Watch.moved.push_back(inst);
}
