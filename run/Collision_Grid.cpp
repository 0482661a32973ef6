/*
 * Narrows a walk over a room's instance list to the positions whose boxes meet a region.
 * Candidates turns away short lists, lets Sync replay the moved log or call Build, then gathers
 * positions from the region's cells, the loose list and the boxless list, tests their boxes and
 * sorts them. Boxes and regions go through the same Cells mapping, so two that meet share a cell.
 * Sync has to come before that mapping, which depends on the origin and shift set by Build.
 */
#include "run/Collision_Grid.h"

#include <algorithm>
#include <cmath>

#include "run/Collision_Watch.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"

namespace {

constexpr int32_t kShortest = 32;           // lists shorter than this are walked
constexpr int64_t kWidest = 16;             // cells an instance may span before it is loose
constexpr int64_t kMargin = 4;              // pixels around a box that its cells cover
constexpr int64_t kFar = int64_t{1} << 40;  // beyond any box, within reach of 64-bit sums

// Floors first, so -0.5 becomes -1, and holds infinities at 2^40 either way, where the cast is
// defined. A NaN would pass through the clamp, so the caller must refuse it.
int64_t Clamp64(double v) {
  return static_cast<int64_t>(std::clamp(std::floor(v), -double(kFar), double(kFar)));
}

bool Meets(const TGridRegion& a, const TGridRegion& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A box with its corners in order.
TRect Ordered(const TRect& b) {
  return {std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right),
          std::max(b.Top, b.Bottom)};
}

bool Meets(const TRect& a, const TGridRegion& b) {
  return a.Left <= b.right && b.left <= a.Right && a.Top <= b.bottom && b.top <= a.Bottom;
}

// The box of an instance without a mask sprite: far from every other.
bool NoBox(const TRect& b) {
  return b.Left == Instance_NoBox && b.Top == Instance_NoBox && b.Right == Instance_NoBox &&
         b.Bottom == Instance_NoBox;
}
constexpr TGridRegion kNoBox = {Instance_NoBox, Instance_NoBox, Instance_NoBox, Instance_NoBox};

}  // namespace

// Flooring both ends keeps the tests' own check exact for whole-pixel boxes: with minx 10.5, minx
// < Right + 1 holds from Right = 10 on, which is floor(10.5).
bool Grid_Region(double minx, double miny, double maxx, double maxy, TGridRegion& region) {
  if (std::isnan(minx) || std::isnan(miny) || std::isnan(maxx) || std::isnan(maxy)) return false;
  region = {Clamp64(minx), Clamp64(miny), Clamp64(maxx), Clamp64(maxy)};
  return true;
}

int32_t CCollisionGrid::Count() const {
  switch (g_list) {
    case TGridList::Object: return g_room->Obj_Number(g_obj);
    case TGridList::Recursive: return g_room->Obj_Number_Recursive(g_obj);
    case TGridList::All: break;
  }
  return g_room->Number();
}

CInstance* CCollisionGrid::At(int32_t i) const {
  switch (g_list) {
    case TGridList::Object: return g_room->Obj_Instance(g_obj, i);
    case TGridList::Recursive: return g_room->Obj_Instance_Recursive(g_obj, i);
    case TGridList::All: break;
  }
  return g_room->GetInstance(i);
}

// Coordinates outside the grid go to its border cells, so boxes and regions out there still share
// cells. With origin 0, shift 5 and 4 columns, 70 gives column 2, -10 gives 0 and 500 gives 3.
void CCollisionGrid::Cells(const TGridRegion& r, int32_t& cx0, int32_t& cy0, int32_t& cx1,
                           int32_t& cy1) const {
  auto cell = [this](int64_t v, int64_t origin, int32_t n) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v < origin ? 0 : (v - origin) >> g_shift, 0, n - 1));
  };
  cx0 = cell(r.left, g_ox, g_nx);
  cx1 = cell(r.right, g_ox, g_nx);
  cy0 = cell(r.top, g_oy, g_ny);
  cy1 = cell(r.bottom, g_oy, g_ny);
}

void CCollisionGrid::Build() {
  RWorld& w = World();
  const int32_t n = Count();
  g_entries.assign(static_cast<size_t>(n), TEntry{});
  g_hot.assign(static_cast<size_t>(n), THot{});
  g_loose.clear();
  g_index.clear();
  g_stamp = 0;
  // Cells about as wide as the boxes (a power of two), over the boxes' extent; instances without a
  // box on a list of their own.
  TGridRegion extent{kFar, kFar, -kFar, -kFar};
  int64_t sizes = 0, counted = 0;
  for (int32_t i = 0; i < n; i++) {
    CInstance* inst = At(i);
    g_entries[static_cast<size_t>(i)].inst = inst;
    if (!inst || NoBox(inst->bbox())) continue;
    const TGridRegion r = Grid_Region(inst->bbox());
    extent = {std::min(extent.left, r.left), std::min(extent.top, r.top),
              std::max(extent.right, r.right), std::max(extent.bottom, r.bottom)};
    // Width plus height, capped so that one huge box cannot dominate the average. Two 32 by 32
    // boxes add 64 each, so side is 128 / 4 = 32 and the shift starts at 5.
    sizes += std::min<int64_t>(r.right - r.left + r.bottom - r.top + 2, int64_t{1} << 24);
    counted++;
  }
  if (counted == 0) extent = {0, 0, 0, 0};
  const int64_t side = counted > 0 ? sizes / (2 * counted) : 0;
  const int64_t most = 4 * static_cast<int64_t>(n) + 64;
  int64_t nx = 0, ny = 0;
  for (g_shift = 3; (int64_t{1} << g_shift) < side; g_shift++) {
  }
  // Widely scattered boxes would need too many cells, so the cells double in size until at most 4n
  // + 64 remain, which is 464 for 100 instances.
  for (;; g_shift++) {
    nx = ((extent.right - extent.left) >> g_shift) + 1;
    ny = ((extent.bottom - extent.top) >> g_shift) + 1;
    if (nx * ny <= most) break;
  }
  g_ox = extent.left;
  g_oy = extent.top;
  g_nx = static_cast<int32_t>(nx);
  g_ny = static_cast<int32_t>(ny);
  // Counts go one slot past their cell, so the running sum turns them into starts: counts 2, 0, 3
  // become 0, 2, 2, 5.
  g_start.assign(static_cast<size_t>(nx * ny) + 1, 0);
  g_nobox.clear();
  for (int32_t i = 0; i < n; i++) {
    TEntry& e = g_entries[static_cast<size_t>(i)];
    if (!e.inst) continue;
    THot& h = g_hot[static_cast<size_t>(i)];
    h.present = true;
    h.box = Ordered(e.inst->bbox());
    if (NoBox(h.box)) {
      e.filed = e.nobox = h.filed = true;
      g_nobox.push_back(i);
      continue;
    }
    // A few pixels more, so that the small moves of a step (a solid instance put back) stay inside.
    TGridRegion r = Grid_Region(h.box);
    r = {r.left - kMargin, r.top - kMargin, r.right + kMargin, r.bottom + kMargin};
    Cells(r, e.cx0, e.cy0, e.cx1, e.cy1);
    // A box over 5 by 4 cells, 20 in all, goes loose here. It stays unfiled, so Refile never sees
    // it and look-ups read its box from the instance.
    if (int64_t{e.cx1 - e.cx0 + 1} * (e.cy1 - e.cy0 + 1) > kWidest) {
      Loosen(i);
      continue;
    }
    e.filed = h.filed = true;
    for (int32_t cy = e.cy0; cy <= e.cy1; cy++)
      for (int32_t cx = e.cx0; cx <= e.cx1; cx++)
        g_start[static_cast<size_t>(cy * g_nx + cx) + 1]++;
  }
  for (size_t c = 1; c < g_start.size(); c++) g_start[c] += g_start[c - 1];
  g_items.resize(static_cast<size_t>(g_start.back()));
  // A write cursor per cell, leaving g_start intact for the look-ups.
  std::vector<int32_t> fill(g_start.begin(), g_start.end() - 1);
  for (int32_t i = 0; i < n; i++) {
    const TEntry& e = g_entries[static_cast<size_t>(i)];
    // Must pass over the same entries as the counting loop did, or cells would overrun their share
    // of g_items.
    if (!e.inst || e.loose || e.nobox) continue;
    for (int32_t cy = e.cy0; cy <= e.cy1; cy++)
      for (int32_t cx = e.cx0; cx <= e.cx1; cx++)
        g_items[static_cast<size_t>(fill[static_cast<size_t>(cy * g_nx + cx)]++)] = i;
  }
  g_lists = w.Collision_Watch.lists;
  w.Collision_Watch.recording = true;
  // The boxes were read just now, so earlier log entries have nothing to add.
  g_seen = w.Collision_Watch.moved.size();
}

// The mask works only while the size of g_index is a power of two, which Refile keeps.
size_t CCollisionGrid::Slot(const CInstance* inst) const {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(inst) >> 4) * 0x9E3779B97F4A7C15ull >>
                             20) &
         (g_index.size() - 1);
}

void CCollisionGrid::Refile(const CInstance* inst) {
  if (g_index.empty()) {
    // Open addressing, at most half full.
    size_t size = 16;
    while (size < 2 * g_entries.size()) size *= 2;
    g_index.assign(size, {nullptr, -1});
    for (size_t i = 0; i < g_entries.size(); i++) {
      if (!g_entries[i].filed) continue;
      size_t k = Slot(g_entries[i].inst);
      while (g_index[k].first) k = (k + 1) & (size - 1);
      g_index[k] = {g_entries[i].inst, static_cast<int32_t>(i)};
    }
  }
  // A list may hold an instance twice (a parent cycle in bad data).
  for (size_t k = Slot(inst); g_index[k].first; k = (k + 1) & (g_index.size() - 1)) {
    // The probe goes on after a match, to reach duplicates, and ends at an empty slot. An instance
    // that was not filed matches nothing.
    if (g_index[k].first != inst) continue;
    const int32_t pos = g_index[k].second;
    TEntry& e = g_entries[static_cast<size_t>(pos)];
    // Stored even when the cells stay the same, because the look-up tests this copy.
    const TRect box = g_hot[static_cast<size_t>(pos)].box = Ordered(e.inst->bbox());
    int32_t cx0, cy0, cx1, cy1;
    Cells(Grid_Region(box), cx0, cy0, cx1, cy1);
    const bool inside =
        e.nobox ? NoBox(box) : cx0 >= e.cx0 && cy0 >= e.cy0 && cx1 <= e.cx1 && cy1 <= e.cy1;
    if (!inside && !e.loose) Loosen(pos);
    // Back in its cells (a place test puts the instance back where it was).
    if (inside && e.loose) {
      e.loose = false;
      *std::find(g_loose.begin(), g_loose.end(), pos) = g_loose.back();
      g_loose.pop_back();
    }
  }
}

// The position also stays in its cells' items; the stamp keeps a look-up from taking it twice.
void CCollisionGrid::Loosen(int32_t pos) {
  g_entries[static_cast<size_t>(pos)].loose = true;
  g_loose.push_back(pos);
}

bool CCollisionGrid::Sync(CRoom* room, TGridList list, int32_t obj) {
  bool stale =
      room != g_room || list != g_list || obj != g_obj || g_lists != World().Collision_Watch.lists;
  g_room = room;
  g_list = list;
  g_obj = obj;
  const int32_t n = Count();
  const std::vector<CInstance*>& moved = World().Collision_Watch.moved;
  // An equal list count means the log was not cleared, so the subtraction cannot wrap. With 100
  // entries, more than 41 new moves call for a new build.
  if (!stale)
    stale = n < static_cast<int32_t>(g_entries.size()) ||
            moved.size() - g_seen > g_entries.size() / 4 + 16;
  if (!stale) {
    // Moved instances that left their cells, and appended ones, are looked at by every look-up.
    for (; g_seen < moved.size(); g_seen++) Refile(moved[g_seen]);
    for (int32_t i = static_cast<int32_t>(g_entries.size()); i < n; i++) {
      g_entries.push_back(TEntry{At(i)});
      g_hot.push_back(THot{{}, 0, false, g_entries.back().inst != nullptr});
      Loosen(i);
    }
    // Each look-up walks the loose list, so it is kept short: at most 19 for 100 entries.
    stale = g_loose.size() > g_entries.size() / 32 + 16;
  }
  if (!stale) return true;
  if (g_patient && !g_wanted) {
    g_wanted = true;
    return false;
  }
  g_wanted = false;
  Build();
  return true;
}

bool CCollisionGrid::Candidates(CRoom* room, TGridList list, int32_t obj, const TGridRegion& region,
                                int32_t from, int32_t limit, std::vector<int32_t>& out) {
  if (!room) return false;
  if ((list == TGridList::All      ? room->Number()
       : list == TGridList::Object ? room->Obj_Number(obj)
                                   : room->Obj_Number_Recursive(obj)) < kShortest)
    return false;
  if (!Sync(room, list, obj)) return false;
  int32_t cx0, cy0, cx1, cy1;
  Cells(region, cx0, cy0, cx1, cy1);
  // Visiting more cells than there are entries would cost more than the plain walk.
  if (int64_t{cx1 - cx0 + 1} * (cy1 - cy0 + 1) > static_cast<int64_t>(g_entries.size()))
    return false;
  // 0 marks a position not taken yet, so when the counter wraps the old stamps are wiped and it
  // restarts at 1.
  if (++g_stamp == 0) {
    for (THot& h : g_hot) h.stamp = 0;
    g_stamp = 1;
  }
  out.clear();
  limit = std::min(limit, static_cast<int32_t>(g_entries.size()));
  auto take = [&](int32_t pos) {
    if (pos < from || pos >= limit) return;
    THot& h = g_hot[static_cast<size_t>(pos)];
    if (h.stamp == g_stamp || !h.present) return;
    // Set before the box test, so a position that fails is not tested again in the next cell.
    h.stamp = g_stamp;
    // Filed instances are seen in the moved log; the others may not be.
    if (Meets(h.filed ? h.box : Ordered(g_entries[static_cast<size_t>(pos)].inst->bbox()), region))
      out.push_back(pos);
  };
  for (int32_t cy = cy0; cy <= cy1; cy++)
    for (int32_t cx = cx0; cx <= cx1; cx++) {
      const size_t c = static_cast<size_t>(cy * g_nx + cx);
      for (int32_t k = g_start[c]; k < g_start[c + 1]; k++) take(g_items[static_cast<size_t>(k)]);
    }
  for (int32_t pos : g_loose) take(pos);
  // Boxless instances can only meet a region that reaches their far-off place.
  if (Meets(region, kNoBox))
    for (int32_t pos : g_nobox) take(pos);
  // Positions were gathered cell by cell, and callers need them in list order.
  std::sort(out.begin(), out.end());
  return true;
}
