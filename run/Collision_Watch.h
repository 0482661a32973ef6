#pragma once
// What the collision grids follow between their uses: instances whose boxes changed, and the
// changes of the rooms' lists that no grid can follow (a list rebuilt, emptied, reordered or an
// instance freed). Main thread only; one record with its start values.
#include <cstddef>
#include <cstdint>
#include <vector>

class CInstance;

struct RCollisionWatch {
  uint64_t changes = 0;           // every box change and every list change
  uint64_t lists = 1;             // every list change; a grid built at another value is built again
  bool recording = false;         // a grid is up to date with lists and reads moved
  std::vector<CInstance*> moved;  // boxes changed since lists last changed, while recording
};
extern RCollisionWatch Collision_Watch;

// Every grid is out of date: the moved log is dropped until a grid is built again.
void Collision_ListsChanged();
// inst's box has changed (or may have).
inline void Collision_BoxChanged(CInstance* inst) {
  Collision_Watch.changes++;
  if (!Collision_Watch.recording) return;
  // A log this long costs the grids more than building again.
  constexpr size_t kLongest = size_t{1} << 16;
  if (Collision_Watch.moved.size() >= kLongest)
    Collision_ListsChanged();
  else
    Collision_Watch.moved.push_back(inst);
}
