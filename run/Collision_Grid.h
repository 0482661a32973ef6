#pragma once
// A uniform grid over the bounding boxes of one list of a room's instances (an object's exact or
// recursive list, or the room's array). It gives, in ascending order, the list positions of the
// instances whose boxes may meet a region: every instance whose box meets the region is among
// them, so a walk over them finds what a walk over the whole list finds, in the same order. It
// follows changed boxes and appended instances through the collision watch, and is built again
// when a list changed in any other way.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "runner/foundation/BM32_Bitmap.h"

class CInstance;
class CRoom;

// Room pixels, both ends included.
struct TGridRegion {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};
// The pixels a box covers; an inverted box by its corners.
inline TGridRegion Grid_Region(const TRect& box) {
  return {std::min(box.Left, box.Right), std::min(box.Top, box.Bottom),
          std::max(box.Left, box.Right), std::max(box.Top, box.Bottom)};
}
// The pixels that a box meeting the figure from (minx, miny) to (maxx, maxy) must cover (the
// tests' own box check: minx < Right + 1, Left <= maxx, and likewise for y). False for NaN.
bool Grid_Region(double minx, double miny, double maxx, double maxy, TGridRegion& region);

enum class TGridList { Object, Recursive, All };

class CCollisionGrid {
 public:
  // A patient grid is built only when asked a second time since it went out of date, so a
  // single query between two changes of the lists costs no more than a walk.
  explicit CCollisionGrid(bool patient) : g_patient(patient) {}

  // The positions from .. limit - 1 of the room's list whose boxes may meet the region,
  // ascending. False, and out left as it was, when a walk over the whole list is the better
  // way (a short list, a region over much of the grid, or a patient grid not built yet).
  bool Candidates(CRoom* room, TGridList list, int32_t obj, const TGridRegion& region, int32_t from,
                  int32_t limit, std::vector<int32_t>& out);

 private:
  struct TEntry {
    CInstance* inst = nullptr;
    int32_t cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // the cells it is filed in
    bool filed = false;  // in its cells (or g_nobox) since the grid was built
    bool nobox = false;  // filed in g_nobox
    bool loose = false;  // in g_loose: looked at by every look-up
  };

  // What every look-up reads, per position, kept apart from the rest.
  struct THot {
    TRect box;           // filed ones: the box as last seen, corners in order
    uint32_t stamp = 0;  // the last look-up that took it
    bool filed = false;  // else the box is read from the instance (when there is one)
    bool present = false;
  };

  int32_t Count() const;
  CInstance* At(int32_t i) const;
  // Brings the grid up to date with the list; false when a patient grid waits.
  bool Sync(CRoom* room, TGridList list, int32_t obj);
  void Build();
  void Cells(const TGridRegion& region, int32_t& cx0, int32_t& cy0, int32_t& cx1,
             int32_t& cy1) const;
  // Loosens a filed instance that left its cells, files it again when it is back in them.
  void Refile(const CInstance* inst);
  size_t Slot(const CInstance* inst) const;  // where the look-up of inst in g_index begins
  void Loosen(int32_t pos);

  bool g_patient;
  bool g_wanted = false;  // a patient grid was asked while out of date
  CRoom* g_room = nullptr;
  TGridList g_list = TGridList::All;
  int32_t g_obj = -1;
  uint64_t g_lists = 0;        // the watch's list count when built; 0: never built
  size_t g_seen = 0;           // entries of the moved log taken in
  int64_t g_ox = 0, g_oy = 0;  // the first cell's corner
  int g_shift = 3;             // the cells' side is 2 to this power
  int32_t g_nx = 1, g_ny = 1;
  std::vector<int32_t>
      g_start;  // per cell where its positions begin in g_items; one more at the end
  std::vector<int32_t> g_items;
  std::vector<TEntry> g_entries;  // per position
  std::vector<THot> g_hot;        // per position
  std::vector<int32_t> g_loose;
  std::vector<int32_t> g_nobox;  // filed instances without a box
  std::vector<std::pair<const CInstance*, int32_t>>
      g_index;  // filed instances by address (hashed), made on demand
  uint32_t g_stamp = 0;
};
