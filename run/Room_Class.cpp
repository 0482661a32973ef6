#include "run/Room_Class.h"

#include <algorithm>
#include <cstring>

#include "run/Collision_Watch.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

using TInstanceArray = std::vector<std::unique_ptr<CInstance>>;

constexpr size_t Room_InstanceGrow = 5;
constexpr size_t Room_TileGrow = 10;
constexpr size_t Room_ListGrow = 5;
// The smallest size of one record, for refusing counts that cannot fit in the stream.
constexpr uint64_t Room_DefInstanceSize = 20, Room_DefTileSize = 36;
constexpr uint64_t Room_SaveInstanceSize = 4, Room_SaveTileSize = 80;

// Appends at count, growing the array in steps.
void Append(TInstanceArray& array, int32_t& count, std::unique_ptr<CInstance> inst) {
  if (static_cast<size_t>(count) == array.size()) array.resize(array.size() + Room_InstanceGrow);
  array[static_cast<size_t>(count++)] = std::move(inst);
}

// Hands every instance from slot from on that leave() picks to take(), in order; the others close
// up and the slots behind the new count are null. The first slot that changed (the old count when
// none did).
template <typename Leave, typename Take>
int32_t Compact(TInstanceArray& array, int32_t& count, Leave leave, Take take, int32_t from = 0) {
  const int32_t n = count;
  int32_t i = from;
  while (i < n && !leave(*array[static_cast<size_t>(i)])) i++;  // those stay where they are
  const int32_t first = i;
  int32_t kept = i;
  for (; i < n; i++) {
    std::unique_ptr<CInstance> inst = std::move(array[static_cast<size_t>(i)]);
    if (leave(*inst))
      take(std::move(inst));
    else
      array[static_cast<size_t>(kept++)] = std::move(inst);
  }
  count = kept;
  return first;
}

// What a sort did: the first entry it moved (count when none), and whether sorting again would
// leave the order as it is.
struct TSorted {
  int32_t first;
  bool settled;
};

// Stable, larger depth first; one pass when the order already holds. An insertion sort, which
// is quick for the small changes from one frame to the next; once it has moved more than a few
// places per element, a merge sort finishes (insertion moves keep equal depths in order, so the
// result is the same). ahead(entry) is called for the entry a few places beyond the one looked at.
// The insertion sort leaves no entry deeper than the one before it, so it is settled; the merge
// sort is not known to be for depths that do not compare (NaN).
template <typename T, typename Depth, typename Ahead>
TSorted SortByDepth(std::vector<T>& array, int32_t count, Depth depth, Ahead ahead) {
  constexpr int32_t kAhead = 8;
  int64_t budget = 8 * static_cast<int64_t>(count);
  int32_t first = count;
  for (int32_t i = 1; i < count; i++) {
    if (i + kAhead < count) ahead(array[i + kAhead]);
    if (!(depth(array[i]) > depth(array[i - 1]))) continue;
    T moving = std::move(array[i]);
    int32_t j = i;
    for (; j > 0 && depth(moving) > depth(array[j - 1]); j--) array[j] = std::move(array[j - 1]);
    array[j] = std::move(moving);
    first = std::min(first, j);
    budget -= i - j;
    if (budget >= 0) continue;
    std::stable_sort(array.begin(), array.begin() + count,
                     [&depth](const T& a, const T& b) { return depth(a) > depth(b); });
    return {0, false};
  }
  return {first, true};
}

bool Inside(double x, double y, const RTile& t, bool edges) {
  double right = t.x + t.w * t.xscale, bottom = t.y + t.h * t.yscale;
  if (edges) return t.x <= x && x <= right && t.y <= y && y <= bottom;
  return t.x <= x && x < right && t.y <= y && y < bottom;
}

}  // namespace

// Per-object lists.

void CRoom::TObjLists::Resize() {
  size_t n = static_cast<size_t>(std::max(Object_Count(), 0));
  instance.resize(n);
  number.resize(n, 0);
}

void CRoom::TObjLists::Clear() {
  Collision_ListsChanged();
  Resize();
  for (auto& list : instance) list.clear();
  std::fill(number.begin(), number.end(), 0);
}

void CRoom::TObjLists::Add(int32_t objind, CInstance* inst) {
  if (objind < 0 || static_cast<size_t>(objind) >= number.size()) return;
  std::vector<CInstance*>& list = instance[static_cast<size_t>(objind)];
  int32_t count = ++number[static_cast<size_t>(objind)];
  if (list.size() < static_cast<size_t>(count))
    list.resize(static_cast<size_t>(count) + Room_ListGrow);
  list[static_cast<size_t>(count - 1)] = inst;
}

void CRoom::Clear_ObjLists() { r_obj.Clear(); }
void CRoom::Clear_ObjLists_Recursive() { r_obj_recursive.Clear(); }

void CRoom::Add_ObjList(CInstance* inst) {
  r_obj.Resize();
  r_obj.Add(inst->objectindex(), inst);
}

void CRoom::Add_ObjList_Recursive(CInstance* inst) {
  r_obj_recursive.Resize();
  // The walk is bounded by the object count, so a parent cycle in bad data cannot hang it.
  int32_t obj = inst->objectindex();
  for (int32_t steps = Object_Count(); steps > 0 && World().Object_List.Exists(obj); steps--) {
    r_obj_recursive.Add(obj, inst);
    obj = World().Object_List.Get(obj)->o_parent;
  }
}

void CRoom::Build_ObjLists() {
  // Emptied rather than only zeroed, so no entry behind a count points at an instance.
  Clear_ObjLists();
  for (int32_t i = 0; i < r_numb; i++) Add_ObjList(r_instance[static_cast<size_t>(i)].get());
}

void CRoom::Build_ObjLists_Recursive() {
  Clear_ObjLists_Recursive();
  for (int32_t i = 0; i < r_numb; i++)
    Add_ObjList_Recursive(r_instance[static_cast<size_t>(i)].get());
}

void CRoom::RebuildLists() {
  Build_ObjLists();
  Build_ObjLists_Recursive();
}

// Life cycle.

CRoom::CRoom() { Clear(); }
CRoom::~CRoom() { Collision_ListsChanged(); }

void CRoom::Clear() {
  Settings() = RRoomSettings();
  r_instance.clear();
  r_numb = 0;
  r_acts.clear();
  r_sorted = false;
  r_instance_deact.clear();
  r_numb_deact = 0;
  ClearTiles();
  r_lasttile = -1;
  Clear_ObjLists();
  Clear_ObjLists_Recursive();
}

void CRoom::Assign(const CRoom* src) {
  Clear();
  if (!src) return;
  Settings() = *src;
  auto copy = [](const TInstanceArray& from, int32_t n, auto append) {
    for (int32_t i = 0; i < n; i++) {
      auto inst = std::make_unique<CInstance>();
      inst->Assign(*from[static_cast<size_t>(i)]);
      append(std::move(inst));
    }
  };
  copy(src->r_instance, src->r_numb, [this](auto inst) { AppendActive(std::move(inst)); });
  copy(src->r_instance_deact, src->r_numb_deact,
       [this](auto inst) { AppendDeact(std::move(inst)); });
  r_tile = src->r_tile;
  r_tnumb = src->r_tnumb;
  RebuildLists();
}

// Streams. The definition and the save record share one field list; the definition stores
// positions, speeds and depths as Integers and lacks the run-time fields (layer scale, blend and
// alpha, view angle, deactivated instances, the tiles' scale, blend, alpha and visibility).

namespace {

// A position, speed or depth: a Real in the save record, a rounded Integer in the definition.
template <typename Number, typename Io>
void NumberField(Io& io, bool save, Number& v) {
  if (save) {
    io(v);
    return;
  }
  int32_t whole = Fields_Reading<Number> ? 0 : Round_Int32(v);
  io(whole);
  if constexpr (Fields_Reading<Number>) v = whole;
}

// A count of fixed entries (layers, views) that the record holds exactly.
template <typename Io>
bool FixedCount(Io& io, int32_t count) {
  int32_t stored = count;
  io(stored);
  return stored == count;
}

}  // namespace

bool CRoom::LoadFromStream(CStream& str) { return Load(str, false); }
bool CRoom::LoadGameFromStream(CStream& str) { return Load(str, true); }
void CRoom::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}, false); }
void CRoom::SaveGameToStream(CStream& str) const { Fields(*this, RWriteFields{str}, true); }

bool CRoom::Load(CStream& str, bool save) {
  Clear();
  bool ok = false;
  try {
    ok = Fields(*this, RReadFields{str}, save);
  } catch (const EStreamError&) {
  }
  if (ok)
    RebuildLists();
  else
    Clear();
  return ok;
}

template <typename Self, typename Io>
bool CRoom::Fields(Self& r, Io&& io, bool save) {
  constexpr bool kReading = Fields_Reading<Self>;
  if (!io.Version(save ? Room_SaveVersion : Room_RecordVersion)) return false;
  Fields_Each(io, r.r_caption, r.r_width, r.r_height, r.r_speed, r.r_persistent, r.r_color);
  int32_t flags = (r.r_showcolor ? 1 : 0) | (r.r_clearViewBackground ? 0 : 2);
  io(flags);
  if constexpr (kReading) {
    r.r_showcolor = (flags & 1) != 0;
    r.r_clearViewBackground = (flags & 2) == 0;
  }
  io(r.r_code);
  if (!FixedCount(io, Room_LayerCount)) return false;
  for (auto& b : r.r_background) {
    Fields_Each(io, b.visible, b.foreground, b.index);
    NumberField(io, save, b.x);
    NumberField(io, save, b.y);
    Fields_Each(io, b.htiled, b.vtiled);
    if (save) Fields_Each(io, b.xscale, b.yscale);
    NumberField(io, save, b.hspeed);
    NumberField(io, save, b.vspeed);
    if (save) {
      Fields_Each(io, b.blend, b.alpha);
      continue;
    }
    // The definition keeps no scale: a scaled layer is stored as stretched to the room.
    bool stretched = b.xscale != 1 || b.yscale != 1;
    io(stretched);
    if constexpr (kReading) {
      const CBackground* back = World().Background_List.Get(b.index);
      if (stretched && back) {
        if (back->Width() > 0) b.xscale = static_cast<double>(r.r_width) / back->Width();
        if (back->Height() > 0) b.yscale = static_cast<double>(r.r_height) / back->Height();
      }
    }
  }
  io(r.r_enableviews);
  if (!FixedCount(io, Room_ViewCount)) return false;
  for (auto& v : r.r_view) {
    Fields_Each(io, v.visible, v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport,
                v.hport);
    if (save) io(v.angle);
    Fields_Each(io, v.hborder, v.vborder, v.hspeed, v.vspeed, v.index);
  }
  if (!(save ? InstanceRecords(r, io, true) && InstanceRecords(r, io, false)
             : PlacedInstances(r, io)))
    return false;
  int32_t tiles = r.r_tnumb;  // the slots behind the count are not stored
  if (!io.Count(tiles, save ? Room_SaveTileSize : Room_DefTileSize)) return false;
  Fields_Size(r.r_tile, tiles);
  for (size_t i = 0; i < static_cast<size_t>(tiles); i++) {
    auto& t = r.r_tile[i];
    NumberField(io, save, t.x);
    NumberField(io, save, t.y);
    Fields_Each(io, t.index, t.xo, t.yo, t.w, t.h);
    NumberField(io, save, t.depth);
    io(t.id);
    if (save) Fields_Each(io, t.xscale, t.yscale, t.blend, t.alpha, t.visible);
  }
  if constexpr (kReading) r.r_tnumb = tiles;
  return true;
}

template <typename Self, typename Io>
bool CRoom::InstanceRecords(Self& r, Io& io, bool active) {
  int32_t count = active ? r.r_numb : r.r_numb_deact;
  if (!io.Count(count, Room_SaveInstanceSize)) return false;
  for (size_t i = 0; i < static_cast<size_t>(count); i++) {
    if constexpr (Fields_Reading<Self>) {
      auto inst = std::make_unique<CInstance>();
      if (!io.Record(*inst)) return false;
      if (active)
        r.AppendActive(std::move(inst));
      else
        r.AppendDeact(std::move(inst));
    } else {
      io.Record(*(active ? r.r_instance : r.r_instance_deact)[i]);
    }
  }
  return true;
}

template <typename Self, typename Io>
bool CRoom::PlacedInstances(Self& r, Io& io) {
  int32_t count = r.r_numb;
  if (!io.Count(count, Room_DefInstanceSize)) return false;
  for (size_t i = 0; i < static_cast<size_t>(count); i++) {
    int32_t x = 0, y = 0, obj = 0, id = 0;
    if constexpr (!Fields_Reading<Self>) {
      const CInstance& inst = *r.r_instance[i];
      x = Round_Int32(inst.x());
      y = Round_Int32(inst.y());
      obj = inst.objectindex();
      id = inst.i_id;
    }
    Fields_Each(io, x, y, obj, id);
    if constexpr (Fields_Reading<Self>) {
      // The objects are read before the rooms: an instance of an object beyond them is bad data.
      if (obj < 0 || obj >= Object_Count()) return false;
      r.AppendActive(std::make_unique<CInstance>(x, y, id, obj));
    }
    io(r.r_instance[i]->i_initcode);
  }
  return true;
}

// Indexed access.

CBack* CRoom::GetBackground(int i) {
  return i >= 0 && i < Room_LayerCount ? &r_background[i] : nullptr;
}
CView* CRoom::GetView(int i) { return i >= 0 && i < Room_ViewCount ? &r_view[i] : nullptr; }

CInstance* CRoom::GetInstanceDeact(int32_t i) const {
  return i >= 0 && i < r_numb_deact ? r_instance_deact[static_cast<size_t>(i)].get() : nullptr;
}

// Instances.

CInstance* CRoom::AddInstance(double x, double y, int32_t objectind) {
  auto made = std::make_unique<CInstance>(x, y, ++World().Instance_LastId, objectind);
  CInstance* inst = made.get();
  AppendActive(std::move(made));
  Add_ObjList(inst);
  Add_ObjList_Recursive(inst);
  return inst;
}

void CRoom::ClearInstances() {
  r_instance.clear();
  r_numb = 0;
  r_acts.clear();
  r_sorted = false;
  Clear_ObjLists();
  Clear_ObjLists_Recursive();
}

void CRoom::SortInstances() {
  if (r_sorted) return;
  const TSorted sorted = SortByDepth(
      r_instance, r_numb, [](const std::unique_ptr<CInstance>& i) { return i->depth(); },
      [](const std::unique_ptr<CInstance>& i) { i->Prefetch(); });
  r_sorted = sorted.settled;
  if (sorted.first == r_numb) return;
  Collision_ListsChanged();
  Replace(sorted.first);
}

void CRoom::RemoveMarked() {
  const int32_t marked = Slot_Find(0, r_numb, Instance_ActsMarked);
  if (marked == r_numb) return;
  Replace(Compact(
      r_instance, r_numb, [](const CInstance& i) { return i.marked(); },
      [](std::unique_ptr<CInstance>) {}, marked));
  RebuildLists();
}

void CRoom::UpdateActive() {
  int32_t j = 0, l = 0;
  for (int32_t i = 0; i < r_numb; i++) j += r_instance[static_cast<size_t>(i)]->i_deactivated;
  for (int32_t i = 0; i < r_numb_deact; i++)
    l += !r_instance_deact[static_cast<size_t>(i)]->i_deactivated;
  if (j == 0 && l == 0) return;
  if (l > 0)
    Compact(
        r_instance_deact, r_numb_deact, [](const CInstance& i) { return !i.i_deactivated; },
        [this](std::unique_ptr<CInstance> i) { AppendActive(std::move(i)); });
  if (j > 0)
    Replace(Compact(
        r_instance, r_numb, [](const CInstance& i) { return i.i_deactivated; },
        [this](std::unique_ptr<CInstance> i) { AppendDeact(std::move(i)); }));
  RebuildLists();
}

void CRoom::AppendActive(std::unique_ptr<CInstance> inst) {
  CInstance* placed = inst.get();
  Append(r_instance, r_numb, std::move(inst));
  r_acts.resize(r_instance.size());
  placed->SetPlace(this, r_numb - 1);
  r_sorted = false;
}

void CRoom::AppendDeact(std::unique_ptr<CInstance> inst) {
  inst->SetPlace(nullptr, -1);
  Append(r_instance_deact, r_numb_deact, std::move(inst));
}

void CRoom::Replace(int32_t from) {
  for (int32_t i = from; i < r_numb; i++) r_instance[static_cast<size_t>(i)]->SetPlace(this, i);
}

int32_t CRoom::Slot_Find(int32_t from, int32_t to, uint8_t bits) const {
  const int32_t end = std::min(to, r_numb);
  int32_t i = std::max(from, 0);
  // Eight slots at a time over a run that has none of the bits.
  const uint64_t mask = bits * uint64_t{0x0101010101010101};
  for (uint64_t eight; i + 8 <= end; i += 8) {
    std::memcpy(&eight, r_acts.data() + i, sizeof eight);
    if (eight & mask) break;
  }
  for (; i < end; i++)
    if (r_acts[static_cast<size_t>(i)] & bits) return i;
  return to;
}

// Layers.

void CRoom::ScrollBackground() {
  for (CBack& b : r_background) {
    b.x += b.hspeed;
    b.y += b.vspeed;
  }
}

// Tiles.

bool CRoom::GetTile(int32_t i, RTile& tile) const {
  if (i < 0 || i >= r_tnumb) return false;
  tile = r_tile[static_cast<size_t>(i)];
  return true;
}

void CRoom::SetTile(int32_t i, const RTile& tile) {
  if (i >= 0 && i < r_tnumb) r_tile[static_cast<size_t>(i)] = tile;
}

int32_t CRoom::AddTile(RTile tile) {
  if (static_cast<size_t>(r_tnumb) == r_tile.size()) r_tile.resize(r_tile.size() + Room_TileGrow);
  tile.id = ++World().Tile_LastId;
  r_tile[static_cast<size_t>(r_tnumb)] = tile;
  r_lasttile = r_tnumb++;
  return r_lasttile;
}

void CRoom::ClearTiles() {
  r_tile.clear();
  r_tile.shrink_to_fit();
  r_tnumb = 0;
}

template <typename Drop>
void CRoom::RemoveTiles(Drop drop) {
  auto end = r_tile.begin() + r_tnumb;
  auto kept = std::remove_if(r_tile.begin(), end, drop);
  std::fill(kept, end, RTile());
  r_tnumb = static_cast<int32_t>(kept - r_tile.begin());
}

void CRoom::DeleteTile(int32_t ind) {
  if (ind < 0 || ind >= r_tnumb) return;
  auto end = r_tile.begin() + r_tnumb;
  std::move(r_tile.begin() + ind + 1, end, r_tile.begin() + ind);
  *(end - 1) = RTile();
  r_tnumb--;
}

int32_t CRoom::FindTile(int32_t id) {
  // The row found last and the one after it first: code walking the tiles in order finds each
  // at once.
  for (int32_t i = r_lasttile; i >= 0 && i < r_tnumb && i <= r_lasttile + 1; i++)
    if (r_tile[static_cast<size_t>(i)].id == id) return r_lasttile = i;
  for (int32_t i = 0; i < r_tnumb; i++)
    if (r_tile[static_cast<size_t>(i)].id == id) return r_lasttile = i;
  return -1;
}

int32_t CRoom::FindTileAt(int32_t x, int32_t y, bool foreground) {
  for (int32_t i = 0; i < r_tnumb; i++) {
    const RTile& t = r_tile[static_cast<size_t>(i)];
    if (Inside(x, y, t, false) && (foreground ? t.depth < 0 : t.depth >= 0)) return r_lasttile = i;
  }
  return -1;
}

void CRoom::DeleteTilesAt(int32_t x, int32_t y, bool foreground) {
  RemoveTiles([=](const RTile& t) {
    return Inside(x, y, t, true) && (foreground ? t.depth <= 0 : t.depth >= 0);
  });
}

void CRoom::SortTiles() {
  SortByDepth(
      r_tile, r_tnumb, [](const RTile& t) { return t.depth; }, [](const RTile&) {});
}

void CRoom::HideTilesDepth(double depth) {
  for (int32_t i = 0; i < r_tnumb; i++)
    if (r_tile[static_cast<size_t>(i)].depth == depth)
      r_tile[static_cast<size_t>(i)].visible = false;
}

void CRoom::ShowTilesDepth(double depth) {
  for (int32_t i = 0; i < r_tnumb; i++)
    if (r_tile[static_cast<size_t>(i)].depth == depth)
      r_tile[static_cast<size_t>(i)].visible = true;
}

void CRoom::DeleteTilesDepth(double depth) {
  RemoveTiles([depth](const RTile& t) { return t.depth == depth; });
}

void CRoom::ShiftTilesDepth(double depth, double x, double y) {
  for (int32_t i = 0; i < r_tnumb; i++) {
    RTile& t = r_tile[static_cast<size_t>(i)];
    if (t.depth != depth) continue;
    t.x += x;
    t.y += y;
  }
}

int32_t CRoom::FindTileAtDepth(double depth, double x, double y) {
  for (int32_t i = 0; i < r_tnumb; i++) {
    const RTile& t = r_tile[static_cast<size_t>(i)];
    if (t.depth == depth && Inside(x, y, t, false)) return r_lasttile = i;
  }
  return -1;
}

void CRoom::DeleteTilesAtDepth(double depth, double x, double y) {
  RemoveTiles([=](const RTile& t) { return t.depth == depth && Inside(x, y, t, false); });
}

void CRoom::ChangeTilesDepth(double olddepth, double newdepth) {
  for (int32_t i = 0; i < r_tnumb; i++)
    if (r_tile[static_cast<size_t>(i)].depth == olddepth)
      r_tile[static_cast<size_t>(i)].depth = newdepth;
}
