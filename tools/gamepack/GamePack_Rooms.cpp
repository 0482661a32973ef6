#include "tools/gamepack/GamePack_Rooms.h"

#include <memory>

#include "run/Instance_Class.h"
#include "runner/Background_Main.h"
#include "runner/Object_Main.h"
#include "runner/Room_Main.h"
#include "tools/gamepack/GamePack_Fields.h"

using nlohmann::json;

namespace {

// Every entry of a list of at most count, null keeping the entry's defaults.
void ReadEntries(const std::string& path, const json& v, size_t count,
                 const std::function<void(const std::string&, const json&, size_t)>& read) {
  if (!v.is_array() || v.size() > count)
    throw EDescription(path, "expected a list of at most " + std::to_string(count) + " entries");
  for (size_t i = 0; i < v.size(); i++)
    if (!v[i].is_null()) read(GamePack_At(path, i), v[i], i);
}

TField Int(int32_t& out) { return GamePack_Whole(out, INT32_MIN, INT32_MAX); }

// A Real field stored as an Integer.
TField IntReal(double& out) {
  return [&out](const std::string& path, const json& v) {
    int32_t n = 0;
    Int(n)(path, v);
    out = n;
  };
}

// stretch: the loader scales a stretched layer to the room, so it is given that scale here.
void ReadLayer(const std::string& path, const json& entry, CBack& b, bool& stretch) {
  GamePack_ReadFields(path, entry,
                      {{"visible", GamePack_Flag(b.visible)},
                       {"foreground", GamePack_Flag(b.foreground)},
                       {"index", GamePack_ResourceField(Background_List, "background", b.index)},
                       {"x", IntReal(b.x)},
                       {"y", IntReal(b.y)},
                       {"htiled", GamePack_Flag(b.htiled)},
                       {"vtiled", GamePack_Flag(b.vtiled)},
                       {"hspeed", IntReal(b.hspeed)},
                       {"vspeed", IntReal(b.vspeed)},
                       {"stretch", GamePack_Flag(stretch)}});
}

void ReadView(const std::string& path, const json& entry, CView& v) {
  GamePack_ReadFields(path, entry,
                      {{"visible", GamePack_Flag(v.visible)},
                       {"xview", Int(v.xview)},
                       {"yview", Int(v.yview)},
                       {"wview", Int(v.wview)},
                       {"hview", Int(v.hview)},
                       {"xport", Int(v.xport)},
                       {"yport", Int(v.yport)},
                       {"wport", Int(v.wport)},
                       {"hport", Int(v.hport)},
                       {"hborder", Int(v.hborder)},
                       {"vborder", Int(v.vborder)},
                       {"hspeed", Int(v.hspeed)},
                       {"vspeed", Int(v.vspeed)},
                       {"index", GamePack_ResourceField(Object_List, "object", v.index)}});
}

void ReadInstance(const std::string& path, const json& entry, CRoom& room) {
  int32_t object = -1, x = 0, y = 0;
  std::string code;
  GamePack_ReadFields(path, entry,
                      {{"object", GamePack_ResourceField(Object_List, "object", object, false)},
                       {"x", Int(x)},
                       {"y", Int(y)},
                       {"code", GamePack_Text(code)}});
  if (object < 0) throw EDescription(path + "/object", "an instance needs an object");
  room.AddInstance(x, y, object)->i_initcode = code;
}

void ReadTile(const std::string& path, const json& entry, CRoom& room) {
  RTile t;
  GamePack_ReadFields(path, entry,
                      {{"x", IntReal(t.x)},
                       {"y", IntReal(t.y)},
                       {"index", GamePack_ResourceField(Background_List, "background", t.index)},
                       {"xo", Int(t.xo)},
                       {"yo", Int(t.yo)},
                       {"w", Int(t.w)},
                       {"h", Int(t.h)},
                       {"depth", IntReal(t.depth)}});
  room.AddTile(t);
}

void ReadRoom(const std::string& path, const json& entry, CRoom& r, std::string& name) {
  std::array<bool, Room_LayerCount> stretch{};
  const TFields fields = {
      {"name", GamePack_Text(name)},
      {"caption", GamePack_Text(r.r_caption)},
      {"width", Int(r.r_width)},
      {"height", Int(r.r_height)},
      {"speed", Int(r.r_speed)},
      {"persistent", GamePack_Flag(r.r_persistent)},
      {"color", GamePack_Whole(r.r_color, 0, 0xFFFFFF)},
      {"showcolor", GamePack_Flag(r.r_showcolor)},
      {"clearViewBackground", GamePack_Flag(r.r_clearViewBackground)},
      {"code", GamePack_Text(r.r_code)},
      {"background",
       [&](const std::string& at, const json& v) {
         ReadEntries(at, v, Room_LayerCount, [&](const std::string& p, const json& e, size_t i) {
           ReadLayer(p, e, r.r_background[i], stretch[i]);
         });
       }},
      {"enableviews", GamePack_Flag(r.r_enableviews)},
      {"view",
       [&r](const std::string& at, const json& v) {
         ReadEntries(at, v, Room_ViewCount, [&r](const std::string& p, const json& e, size_t i) {
           ReadView(p, e, r.r_view[i]);
         });
       }},
      {"instances",
       [&r](const std::string& at, const json& v) {
         ReadEntries(at, v, SIZE_MAX,
                     [&r](const std::string& p, const json& e, size_t) { ReadInstance(p, e, r); });
       }},
      {"tiles",
       [&r](const std::string& at, const json& v) {
         ReadEntries(at, v, SIZE_MAX,
                     [&r](const std::string& p, const json& e, size_t) { ReadTile(p, e, r); });
       }},
  };
  GamePack_ReadFields(path, entry, fields);
  for (size_t i = 0; i < stretch.size(); i++) {
    CBack& b = r.r_background[i];
    const CBackground* back = Background_List.Get(b.index);
    if (!stretch[i] || !back) continue;
    if (back->Width() > 0) b.xscale = static_cast<double>(r.r_width) / back->Width();
    if (back->Height() > 0) b.yscale = static_cast<double>(r.r_height) / back->Height();
  }
}

}  // namespace

void GamePack_ClearRooms() {
  Room_List.Clear();
  Room_Order.clear();
  Instance_LastId = 100000;
  Tile_LastId = 10000000;
}

void GamePack_ReadRooms(const std::string& path, const json& value) {
  GamePack_ReadList<CRoom>(Room_List, "room", path, value, ReadRoom);
}

void GamePack_ReadRoomOrder(const std::string& path, const json& value) {
  if (!value.is_array()) throw EDescription(path, "expected a list of rooms");
  Room_Order.clear();
  for (size_t i = 0; i < value.size(); i++)
    Room_Order.push_back(
        GamePack_Resource(Room_List, "room", GamePack_At(path, i), value[i], false));
}

void GamePack_DefaultRoomOrder() {
  Room_Order.clear();
  Room_List.ForEach([](int32_t i, CRoom&) {
    Room_Order.push_back(i);
    return true;
  });
}
