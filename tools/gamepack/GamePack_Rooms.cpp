/*
 * Builds the rooms of the world from game.json, with their layers, views, instances and tiles, and
 * sets the order in which the rooms are listed. Nested field tables write mostly straight into the
 * CRoom; instances are gathered first, and layer stretching is worked out when the whole room has
 * been read. Backgrounds and objects are looked up in their lists during reading, so those must be
 * filled before the rooms, and the rooms before an explicit room order. Creation code is queued
 * for the csRooms stage and not compiled on the spot.
 */
#include "tools/gamepack/GamePack_Rooms.h"

#include <memory>

#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "tools/gamepack/GamePack_Compile.h"

namespace {

// Every entry of a list of at most count, null keeping the entry's defaults.
void ReadEntries(TAt path, TValue v, size_t count,
                 const std::function<void(TAt, TValue, size_t)>& read) {
  // Too long a list is refused before any entry is read, so the index given to read is always
  // below count and can index a fixed array.
  if (!v.is_array() || v.size() > count)
    throw EDescription(path, "expected a list of at most " + std::to_string(count) + " entries");
  // A skipped null still uses up its position: in [null, {...}] the object sets up slot 1 and slot
  // 0 is left alone.
  for (size_t i = 0; i < v.size(); i++)
    if (!v[i].is_null()) read(GamePack_At(path, i), v[i], i);
}

int32_t Int(TAt path, TValue v) { return GamePack_Whole(path, v); }

// The readers of a field straight into a member.
template <auto F, typename E>
void FlagOf(TAt path, TValue v, E& e) {
  // The member is a template argument, so FlagOf<&CView::visible, CView> is an ordinary function
  // that a field table can hold without a lambda.
  e.*F = GamePack_Flag(path, v);
}
template <auto F, typename E>
void IntOf(TAt path, TValue v, E& e) {
  e.*F = Int(path, v);
}

// Turns a reference in the JSON into an index in Background_List; both layers and tiles use it.
int32_t Background(TAt path, TValue v) {
  return GamePack_Resource(World().Background_List, "background", path, v);
}

// A layer, and whether it is stretched: the loader scales a stretched layer to the room, so it
// is given that scale once the room's size is known.
struct TLayer {
  CBack& b;
  // Refers to this layer's flag in TRoom::stretch, which ReadRoom consults once all the fields are
  // in.
  bool& stretch;
};

// Fields left out keep what the room's layer already holds, because the setters write into it
// directly.
const TFieldTable<TLayer> kLayer(
    "/rooms/*/background/*",
    {
        {"visible", [](TAt p, TValue v, TLayer& l) { l.b.visible = GamePack_Flag(p, v); }},
        {"foreground", [](TAt p, TValue v, TLayer& l) { l.b.foreground = GamePack_Flag(p, v); }},
        {"index", [](TAt p, TValue v, TLayer& l) { l.b.index = Background(p, v); }},
        {"x", [](TAt p, TValue v, TLayer& l) { l.b.x = Int(p, v); }},
        {"y", [](TAt p, TValue v, TLayer& l) { l.b.y = Int(p, v); }},
        {"htiled", [](TAt p, TValue v, TLayer& l) { l.b.htiled = GamePack_Flag(p, v); }},
        {"vtiled", [](TAt p, TValue v, TLayer& l) { l.b.vtiled = GamePack_Flag(p, v); }},
        {"hspeed", [](TAt p, TValue v, TLayer& l) { l.b.hspeed = Int(p, v); }},
        {"vspeed", [](TAt p, TValue v, TLayer& l) { l.b.vspeed = Int(p, v); }},
        {"stretch", [](TAt p, TValue v, TLayer& l) { l.stretch = GamePack_Flag(p, v); }},
    });

const TFieldTable<CView> kView("/rooms/*/view/*", {
                                                      {"visible", FlagOf<&CView::visible, CView>},
                                                      {"xview", IntOf<&CView::xview, CView>},
                                                      {"yview", IntOf<&CView::yview, CView>},
                                                      {"wview", IntOf<&CView::wview, CView>},
                                                      {"hview", IntOf<&CView::hview, CView>},
                                                      {"xport", IntOf<&CView::xport, CView>},
                                                      {"yport", IntOf<&CView::yport, CView>},
                                                      {"wport", IntOf<&CView::wport, CView>},
                                                      {"hport", IntOf<&CView::hport, CView>},
                                                      {"hborder", IntOf<&CView::hborder, CView>},
                                                      {"vborder", IntOf<&CView::vborder, CView>},
                                                      {"hspeed", IntOf<&CView::hspeed, CView>},
                                                      {"vspeed", IntOf<&CView::vspeed, CView>},
                                                      {"index",
                                                       [](TAt p, TValue v, CView& view) {
                                                         // The object is looked up while the view is read, so
                                                         // at least the names of the objects must be in
                                                         // Object_List by then.
                                                         view.index = GamePack_Resource(
                                                             World().Object_List, "object", p, v);
                                                       }},
                                                  });

struct TInstance {
  // -1 marks an instance whose object was never given; the instances reader refuses it.
  int32_t object = -1, x = 0, y = 0;
  std::string code;
};

const TFieldTable<TInstance> kInstance(
    "/rooms/*/instances/*",
    {
        {"object",
         [](TAt p, TValue v, TInstance& i) {
           i.object = GamePack_Resource(World().Object_List, "object", p, v, false);
         }},
        {"x", [](TAt p, TValue v, TInstance& i) { i.x = Int(p, v); }},
        {"y", [](TAt p, TValue v, TInstance& i) { i.y = Int(p, v); }},
        {"code", [](TAt p, TValue v, TInstance& i) { i.code = GamePack_Text(p, v); }},
    });

// Fills a fresh RTile, so a field left out keeps that type's default.
const TFieldTable<RTile> kTile(
    "/rooms/*/tiles/*",
    {
        {"x", [](TAt p, TValue v, RTile& t) { t.x = Int(p, v); }},
        {"y", [](TAt p, TValue v, RTile& t) { t.y = Int(p, v); }},
        {"index", [](TAt p, TValue v, RTile& t) { t.index = Background(p, v); }},
        {"xo", IntOf<&RTile::xo, RTile>},
        {"yo", IntOf<&RTile::yo, RTile>},
        {"w", IntOf<&RTile::w, RTile>},
        {"h", IntOf<&RTile::h, RTile>},
        {"depth", [](TAt p, TValue v, RTile& t) { t.depth = Int(p, v); }},
    });

struct TRoom {
  TRoom(CRoom& room, std::string& n) : r(room), name(n) {}
  CRoom& r;
  std::string& name;
  // All false at the start: a layer is stretched only if its entry says so.
  std::array<bool, Room_LayerCount> stretch{};
};

// A program compiled when its room or instance is created.
void DeferCreationCode(TAt path, const std::string& text) {
  // Path and text are copied into the queued work, which therefore does not depend on the caller's
  // strings.
  GamePack_DeferCode(csRooms, [path, text] { GamePack_CompileText(path, "", text, false); });
}

// Most setters act as soon as their field is met, so none may count on another field having been
// read. That is why stretching, which needs the width and height, is left to ReadRoom.
const TFieldTable<TRoom> kRoom(
    "/rooms/*",
    {
        {"name", [](TAt p, TValue v, TRoom& e) { e.name = GamePack_Text(p, v); }},
        {"caption", [](TAt p, TValue v, TRoom& e) { e.r.r_caption = GamePack_Text(p, v); }},
        {"width", [](TAt p, TValue v, TRoom& e) { e.r.r_width = Int(p, v); }},
        {"height", [](TAt p, TValue v, TRoom& e) { e.r.r_height = Int(p, v); }},
        {"speed", [](TAt p, TValue v, TRoom& e) { e.r.r_speed = Int(p, v); }},
        {"persistent", [](TAt p, TValue v, TRoom& e) { e.r.r_persistent = GamePack_Flag(p, v); }},
        {"color",
         [](TAt p, TValue v, TRoom& e) { e.r.r_color = GamePack_Whole(p, v, 0, 0xFFFFFF); }},
        {"showcolor", [](TAt p, TValue v, TRoom& e) { e.r.r_showcolor = GamePack_Flag(p, v); }},
        {"clearViewBackground",
         [](TAt p, TValue v, TRoom& e) { e.r.r_clearViewBackground = GamePack_Flag(p, v); }},
        {"code",
         [](TAt p, TValue v, TRoom& e) {
           e.r.r_code = GamePack_Text(p, v);
           // Queued whenever the field is present, even with empty text; an instance's code is
           // queued only if it is not empty.
           DeferCreationCode(p, e.r.r_code);
         }},
        {"background",
         [](TAt p, TValue v, TRoom& e) {
           ReadEntries(p, v, Room_LayerCount, [&e](TAt at, TValue entry, size_t i) {
             // Pairs the layer with its stretch flag under one index, so that ReadRoom can match
             // them again.
             TLayer layer{e.r.r_background[i], e.stretch[i]};
             kLayer.Read(at, entry, layer);
           });
         }},
        {"enableviews", [](TAt p, TValue v, TRoom& e) { e.r.r_enableviews = GamePack_Flag(p, v); }},
        {"view",
         [](TAt p, TValue v, TRoom& e) {
           ReadEntries(p, v, Room_ViewCount, [&e](TAt at, TValue entry, size_t i) {
             kView.Read(at, entry, e.r.r_view[i]);
           });
         }},
        {"instances",
         [](TAt p, TValue v, TRoom& e) {
           // SIZE_MAX means no limit in practice: instances and tiles are appended, not put into
           // fixed slots.
           ReadEntries(p, v, SIZE_MAX, [&e](TAt at, TValue entry, size_t) {
             // Gathered in a local first, because AddInstance wants position and object together
             // and the fields may come in any order.
             TInstance inst;
             kInstance.Read(at, entry, inst);
             if (inst.object < 0) throw EDescription(at + "/object", "an instance needs an object");
             // AddInstance returns the new instance, which takes its creation code here; without a
             // code field that is an empty string.
             e.r.AddInstance(inst.x, inst.y, inst.object)->i_initcode = inst.code;
             if (!inst.code.empty()) DeferCreationCode(at + "/code", inst.code);
           });
         }},
        {"tiles",
         [](TAt p, TValue v, TRoom& e) {
           ReadEntries(p, v, SIZE_MAX, [&e](TAt at, TValue entry, size_t) {
             RTile t;
             kTile.Read(at, entry, t);
             e.r.AddTile(t);
           });
         }},
    });

// Reads the fields, then scales the stretched layers to the room's final size. In a room of 640 by
// 480, a stretched background of 320 by 240 gets xscale 2 and yscale 2.
void ReadRoom(TAt path, TValue entry, CRoom& r, std::string& name) {
  TRoom e{r, name};
  kRoom.Read(path, entry, e);
  for (size_t i = 0; i < e.stretch.size(); i++) {
    CBack& b = r.r_background[i];
    const CBackground* back = World().Background_List.Get(b.index);
    // A layer that is not stretched, or whose index yields no background, keeps its scale.
    if (!e.stretch[i] || !back) continue;
    // The cast keeps the fraction: 640 over 256 gives 2.5, where whole-number division would give
    // 2. A background of zero width or height leaves that scale alone and avoids dividing by zero.
    if (back->Width() > 0) b.xscale = static_cast<double>(r.r_width) / back->Width();
    if (back->Height() > 0) b.yscale = static_cast<double>(r.r_height) / back->Height();
  }
}

}  // namespace

void GamePack_ClearRooms() {
  RWorld& w = World();
  w.Room_List.Clear();
  w.Room_Order.clear();
  // The id counters go back to their starting values with the lists, so that a new read does not
  // carry on from the ids of an earlier one.
  w.Instance_LastId = 100000;
  w.Tile_LastId = 10000000;
}

void GamePack_ReadRooms(TAt path, TValue value) {
  GamePack_ReadList<CRoom>(World().Room_List, "room", path, value, ReadRoom);
}

// Replaces the order with the listed rooms, each looked up in Room_List. A room named twice is
// entered twice. If an entry is refused, the old order is already gone and the entries before it
// remain.
void GamePack_ReadRoomOrder(TAt path, TValue value) {
  RWorld& w = World();
  if (!value.is_array()) throw EDescription(path, "expected a list of rooms");
  w.Room_Order.clear();
  for (size_t i = 0; i < value.size(); i++)
    w.Room_Order.push_back(
        GamePack_Resource(w.Room_List, "room", GamePack_At(path, i), value[i], false));
}

// Lists every room that ForEach visits, by its index and in the order of the visit, replacing any
// earlier order.
void GamePack_DefaultRoomOrder() {
  World().Room_Order.clear();
  World().Room_List.ForEach([](int32_t i, CRoom&) {
    World().Room_Order.push_back(i);
    return true;
  });
}
