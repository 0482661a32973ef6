#pragma once
// A room: its definition as the game data stores it, and the run-time copy being played, which
// owns the room's instances, background layers, views and tiles and keeps per-object lists of
// its active instances.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/Instance_Class.h"

class CStream;

inline constexpr int32_t Room_RecordVersion = 541;  // the definition in the game data
inline constexpr int32_t Room_SaveVersion = 540;    // the run-time copy in saved games
inline constexpr int Room_LayerCount = 8;
inline constexpr int Room_ViewCount = 8;

// One background layer.
class CBack {
 public:
  bool visible = false;
  bool foreground = false;  // drawn after instances and tiles
  int32_t index = -1;       // background resource; -1 none
  double x = 0, y = 0;
  bool htiled = true, vtiled = true;
  double hspeed = 0, vspeed = 0;  // scrolling per step
  double xscale = 1, yscale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
};

// One view.
class CView {
 public:
  bool visible = false;
  int32_t xview = 0, yview = 0, wview = 640, hview = 480;  // the room region shown
  int32_t xport = 0, yport = 0, wport = 640, hport = 480;  // where it is shown in the window
  double angle = 0;
  int32_t hborder = 32, vborder = 32;  // margin kept around a followed instance
  int32_t hspeed = -1, vspeed = -1;    // largest move per step when following; -1 no limit
  int32_t index = -1;                  // object or instance followed; -1 none
};

// One tile: it covers (x, y) to (x + w * xscale, y + h * yscale).
struct RTile {
  double x = 0, y = 0;
  int32_t index = -1;  // background the tile is cut from
  int32_t xo = 0, yo = 0, w = 0, h = 0;
  double depth = 0;
  int32_t id = 0;
  double xscale = 1, yscale = 1;
  int32_t blend = 0xFFFFFF;
  double alpha = 1;
  bool visible = true;
};

// A room's settings, layers, views and code, as a fresh room has them.
struct RRoomSettings {
  std::string r_caption;
  int32_t r_speed = 30;
  int32_t r_width = 640, r_height = 480;
  bool r_persistent = false;
  int32_t r_color = 0xC0C0C0;
  bool r_showcolor = true;
  std::array<CBack, Room_LayerCount> r_background;
  bool r_enableviews = false;
  bool r_clearViewBackground = true;
  std::array<CView, Room_ViewCount> r_view;
  std::string r_code;
};

class CRoom : public RRoomSettings {
 public:
  CRoom();  // 8 layers and 8 views, then Clear
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // Back to the defaults; every instance is freed, tiles and lists emptied.
  void Clear();
  // Clear, then a copy of src (nothing more for nullptr): settings, layers, views, code, new
  // copies of the active and deactivated instances with their ids, tiles; lists rebuilt.
  void Assign(const CRoom* src);
  void Assign(const CRoom& src) { Assign(&src); }

  // The definition (541). False for another version or bad data (counts that cannot fit, an
  // instance of an object outside the object list, data cut short).
  bool LoadFromStream(CStream& str);
  // Writes the definition LoadFromStream reads (the game-data writer's side).
  void SaveToStream(CStream& str) const;
  // The save record (540); loading clears first and is false for another version.
  bool LoadGameFromStream(CStream& str);
  void SaveGameToStream(CStream& str) const;

  // nullptr outside 0..7.
  CBack* GetBackground(int i);
  CView* GetView(int i);
  // nullptr outside 0..Number - 1 and 0..Number_Deact - 1.
  CInstance* GetInstance(int32_t i) const {
    if (i < 0 || i >= r_numb) return nullptr;
    // Loops walk the instances in order, which after the depth sort is not their order in memory:
    // the one a few places ahead is fetched meanwhile.
    constexpr int32_t kAhead = 4;
    if (i + kAhead < r_numb) r_instance[static_cast<size_t>(i + kAhead)]->Prefetch();
    return r_instance[static_cast<size_t>(i)].get();
  }
  CInstance* GetInstanceDeact(int32_t i) const;
  int32_t Number() const { return r_numb; }
  int32_t Number_Deact() const { return r_numb_deact; }

  // A new instance with the next id, listed at once; no event is performed.
  CInstance* AddInstance(double x, double y, int32_t objectind);
  // Frees the active instances (the deactivated ones stay).
  void ClearInstances();
  int32_t Obj_Number(int32_t objind) const { return r_obj.Number(objind); }
  CInstance* Obj_Instance(int32_t objind, int32_t numb) const { return r_obj.Get(objind, numb); }
  // The same for a walk that performs an event for each: an object's instances need not lie
  // together, and the one a few places ahead is fetched meanwhile.
  CInstance* Obj_InstanceForEvent(int32_t objind, int32_t numb) const {
    return r_obj.GetForEvent(objind, numb);
  }
  int32_t Obj_Number_Recursive(int32_t objind) const { return r_obj_recursive.Number(objind); }
  CInstance* Obj_Instance_Recursive(int32_t objind, int32_t numb) const {
    return r_obj_recursive.Get(objind, numb);
  }
  // Stable: larger depth first, equal depths keep their order. Nothing to do while no depth has
  // changed and no instance has come since the last sort.
  void SortInstances();
  // Frees the marked active instances; the lists are rebuilt when one went.
  void RemoveMarked();
  // Moves instances between the active and deactivated arrays as their flags say.
  void UpdateActive();

  // The first of the active slots from..to - 1 whose instance's Acts has any of bits; to when
  // none has (slots from the count on have none).
  int32_t Slot_Find(int32_t from, int32_t to, uint8_t bits) const;
  // Kept by the instances that the room holds active (CInstance::SetPlace).
  void Slot_Acts(int32_t slot, uint8_t acts) { r_acts[static_cast<size_t>(slot)] = acts; }
  void Slot_DepthChanged() { r_sorted = false; }

  // Every layer moves by its speeds.
  void ScrollBackground();

  int32_t TileNumber() const { return r_tnumb; }
  // A copy of tile i; false (tile untouched) outside 0..TileNumber - 1.
  bool GetTile(int32_t i, RTile& tile) const;
  void SetTile(int32_t i, const RTile& tile);  // ignored outside the range
  // Appends the tile with the next tile id; its index.
  int32_t AddTile(RTile tile);
  void ClearTiles();
  void DeleteTile(int32_t ind);
  int32_t FindTile(int32_t id);  // -1 when none
  // Right and bottom edges excluded; foreground true looks at depths < 0, false at >= 0.
  int32_t FindTileAt(int32_t x, int32_t y, bool foreground);
  // Right and bottom edges included; foreground true removes depths <= 0, false >= 0.
  void DeleteTilesAt(int32_t x, int32_t y, bool foreground);
  void SortTiles();
  void HideTilesDepth(double depth);
  void ShowTilesDepth(double depth);
  void DeleteTilesDepth(double depth);
  void ShiftTilesDepth(double depth, double x, double y);
  int32_t FindTileAtDepth(double depth, double x, double y);
  void DeleteTilesAtDepth(double depth, double x, double y);
  void ChangeTilesDepth(double olddepth, double newdepth);

 private:
  RRoomSettings& Settings() { return *this; }
  using TInstanceArray = std::vector<std::unique_ptr<CInstance>>;
  // Per object: the instances listed and their count; entries behind the count are null.
  struct TObjLists {
    std::vector<std::vector<CInstance*>> instance;
    std::vector<int32_t> number;
    void Resize();  // one entry per object, content kept
    void Clear();
    void Add(int32_t objind, CInstance* inst);
    int32_t Number(int32_t objind) const {
      if (objind < 0 || static_cast<size_t>(objind) >= number.size()) return 0;
      return number[static_cast<size_t>(objind)];
    }
    CInstance* Get(int32_t objind, int32_t numb) const {
      if (numb < 0 || numb >= Number(objind)) return nullptr;
      return instance[static_cast<size_t>(objind)][static_cast<size_t>(numb)];
    }
    CInstance* GetForEvent(int32_t objind, int32_t numb) const {
      const int32_t n = Number(objind);
      if (numb < 0 || numb >= n) return nullptr;
      CInstance* const* list = instance[static_cast<size_t>(objind)].data();
      constexpr int32_t kAhead = 4;
      if (numb + kAhead < n) list[numb + kAhead]->PrefetchForEvent();
      return list[numb];
    }
  };

  void Build_ObjLists();
  void Clear_ObjLists();
  void Add_ObjList(CInstance* inst);
  void Build_ObjLists_Recursive();
  void Clear_ObjLists_Recursive();
  void Add_ObjList_Recursive(CInstance* inst);
  void RebuildLists();
  // Appends an active instance, which takes its place, or a deactivated one, which leaves it.
  void AppendActive(std::unique_ptr<CInstance> inst);
  void AppendDeact(std::unique_ptr<CInstance> inst);
  // The active instances from slot from on take their places anew.
  void Replace(int32_t from);
  // save picks the save record, else the definition. Load clears, reads and rebuilds the lists;
  // false (and cleared again) for a refused record or one cut short.
  bool Load(CStream& str, bool save);
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h); save picks the form as for Load.
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io, bool save);
  // The save record's active (or deactivated) instances, as their own records.
  template <typename Self, typename Io>
  static bool InstanceRecords(Self& r, Io& io, bool active);
  // The definition's instances: position, object, id and creation code.
  template <typename Self, typename Io>
  static bool PlacedInstances(Self& r, Io& io);
  // Removes the tiles drop() picks, the rest keep their order; behind the count stay blanks.
  template <typename Drop>
  void RemoveTiles(Drop drop);

  int32_t r_numb = 0;
  TInstanceArray r_instance;    // active; slots behind r_numb are null
  std::vector<uint8_t> r_acts;  // per slot of r_instance its instance's Acts; 0 behind r_numb
  bool r_sorted = false;        // in depth order since the last sort
  int32_t r_numb_deact = 0;
  TInstanceArray r_instance_deact;
  TObjLists r_obj;            // exactly that object
  TObjLists r_obj_recursive;  // that object or a descendant
  int32_t r_tnumb = 0;
  std::vector<RTile> r_tile;  // slots behind r_tnumb are blank
  int32_t r_lasttile = -1;    // it and the row after it are tried first by FindTile
};
