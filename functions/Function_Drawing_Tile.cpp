// The current room's tiles: singly by tile id, or in layers by depth.
#include <cstdint>

#include "code/Code_Function.h"
#include "functions/Function_Drawing.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"

namespace {

using Args = RValue*;

// The row of the tile with the id argument, after "Tile does not exist." when there is none.
int32_t TileRow(Args a, RValue& r) {
  // A missing room and an unknown id end in the same -1 and the same message. A row of 0 or more
  // thus proves that there is a current room, and the handlers below rely on that when they use
  // Run_CurrentRoom without testing it again.
  CRoom* room = World().Run_CurrentRoom;
  int32_t row = room ? room->FindTile(Arg_Int(a[0])) : -1;
  if (row < 0) Function_Error(r, "Tile does not exist.");
  return row;
}

// Takes the argument itself and not the list, because the background is a[0] when a tile is added
// but a[1] when one is changed.
bool BackgroundGiven(const RValue& back, RValue& r) {
  if (World().Background_List.Exists(Arg_Int(back))) return true;
  Function_Error(r, "Background does not exist.");
  return false;
}

// A getter of one field; Missing answers for an unknown id.
template <auto Field, int Missing = 0>
void Tile_Get(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  RTile tile;
  int32_t row = TileRow(a, r);
  // TileRow reports an unknown id, and the script still gets a number: 0, or -1 for the background
  // getter. The cast lets fields of different types share this handler, so a visible tile answers
  // 1.
  Result_Real(r, row >= 0 && World().Run_CurrentRoom->GetTile(row, tile)
                     ? static_cast<double>(tile.*Field)
                     : Missing);
}

// A setter: the tile copied, changed by Change from the arguments after the id, written back.
template <void (*Change)(RTile&, Args)>
void Tile_Set(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Change works on a copy of the whole tile, so the fields it leaves alone keep their values, and
  // the room sees nothing new until SetTile.
  RTile tile;
  int32_t row = TileRow(a, r);
  if (row < 0 || !World().Run_CurrentRoom->GetTile(row, tile)) return;
  // Past the id, so p[0] in the Change functions is the first new value.
  Change(tile, a + 1);
  World().Run_CurrentRoom->SetTile(row, tile);
}
void SetVisible(RTile& t, Args p) { t.visible = Arg_Bool(p[0]); }
void SetRegion(RTile& t, Args p) {
  // The region is stored in whole numbers, while position, depth, scale and alpha are read as
  // reals.
  t.xo = Arg_Int(p[0]);
  t.yo = Arg_Int(p[1]);
  t.w = Arg_Int(p[2]);
  t.h = Arg_Int(p[3]);
}
void SetPosition(RTile& t, Args p) {
  t.x = Arg_Real(p[0]);
  t.y = Arg_Real(p[1]);
}
void SetDepth(RTile& t, Args p) { t.depth = Arg_Real(p[0]); }
void SetScale(RTile& t, Args p) {
  t.xscale = Arg_Real(p[0]);
  t.yscale = Arg_Real(p[1]);
}
// The cast keeps the 32 bits but makes them signed: 0x00FFFFFF stays 16777215, while 0xFFFFFFFF
// becomes -1.
void SetBlend(RTile& t, Args p) { t.blend = static_cast<int32_t>(Arg_Color(p[0])); }
void SetAlpha(RTile& t, Args p) { t.alpha = Arg_Real(p[0]); }

// Kept apart from Tile_Set because the new value can be refused, and a Change function has no way
// to stop the write.
void Tile_SetBackground(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  RTile tile;
  int32_t row = TileRow(a, r);
  // The order decides the message: when both tile and background are unknown, only the tile is
  // reported. The tile is copied once both are known to exist.
  if (row < 0 || !BackgroundGiven(a[1], r) || !World().Run_CurrentRoom->GetTile(row, tile)) return;
  tile.index = Arg_Int(a[1]);
  World().Run_CurrentRoom->SetTile(row, tile);
}

// The id of the tile at a row a finder gave, -1 for none.
double TileId(int32_t row) {
  // Scripts are given tile ids and not rows, so the finders and tile_add pass their row through
  // here. The room is used only for a row of 0 or more, and callers have tested it before they
  // search.
  RTile tile;
  return row >= 0 && World().Run_CurrentRoom->GetTile(row, tile) ? tile.id : -1;
}

// (back, left, top, width, height, x, y, depth): visible, unscaled, white and opaque.
void Tile_Add(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // An unknown background is reported; a missing room gives the same -1 without a message.
  if (!BackgroundGiven(a[0], r) || !World().Run_CurrentRoom) {
    Result_Real(r, -1);
    return;
  }
  // AddTile answers with a row, which becomes the id that the other tile built-ins expect.
  Result_Real(r, TileId(World().Run_CurrentRoom->AddTile(Function_Drawing_TileArgs(a))));
}

void Tile_Find(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CRoom* room = World().Run_CurrentRoom;
  // Finding nothing is an ordinary answer, -1 without an error, and so is having no room.
  Result_Real(r,
              room ? TileId(room->FindTileAt(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Bool(a[2]))) : -1);
}
void Tile_Exists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CRoom* room = World().Run_CurrentRoom;
  // Does not use TileRow, since that would report an error for the very case a script asks about.
  Result_Bool(r, room && room->FindTile(Arg_Int(a[0])) >= 0);
}
void Tile_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int32_t row = TileRow(a, r);
  // Does nothing more for an unknown id, which TileRow has reported.
  if (row >= 0) World().Run_CurrentRoom->DeleteTile(row);
}
void Tile_DeleteAt(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Without a room this does nothing and reports nothing, as do the layer built-ins.
  if (CRoom* room = World().Run_CurrentRoom)
    room->DeleteTilesAt(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Bool(a[2]));
}

// The layer built-ins take depths and positions as reals.
template <void (CRoom::*Do)(double)>
void Layer_Do(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The room method is a template argument, so each layer built-in needs only a row in the table.
  // The parentheses are required because a call binds tighter than ->*.
  if (CRoom* room = World().Run_CurrentRoom) (room->*Do)(Arg_Real(a[0]));
}
template <void (CRoom::*Do)(double, double, double)>
void Layer_DoAt(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The same idea for the room methods that take three reals.
  if (CRoom* room = World().Run_CurrentRoom)
    (room->*Do)(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]));
}
void Layer_Find(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CRoom* room = World().Run_CurrentRoom;
  // The finder gives a row here too, so it goes through TileId, and no match answers -1.
  Result_Real(
      r, room ? TileId(room->FindTileAtDepth(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]))) : -1);
}
void Layer_Depth(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // With two reals it fits neither Layer_Do, which passes one, nor Layer_DoAt, which passes three.
  if (CRoom* room = World().Run_CurrentRoom) room->ChangeTilesDepth(Arg_Real(a[0]), Arg_Real(a[1]));
}

}  // namespace

RTile Function_Drawing_TileArgs(const RValue* a) {
  // Only the eight given fields are set below; visibility, scale, colour and alpha keep the values
  // a new RTile starts with. A change to those defaults would change what tile_add makes.
  RTile tile;
  tile.index = Arg_Int(a[0]);
  tile.xo = Arg_Int(a[1]);
  tile.yo = Arg_Int(a[2]);
  tile.w = Arg_Int(a[3]);
  tile.h = Arg_Int(a[4]);
  tile.x = Arg_Real(a[5]);
  tile.y = Arg_Real(a[6]);
  tile.depth = Arg_Real(a[7]);
  return tile;
}

void Function_Drawing_Tile_Register() {
  // A getter row names its field at compile time. Only tile_get_background sets Missing, to -1;
  // the others answer 0.
  Code_Function_Add("tile_get_x", Tile_Get<&RTile::x>, 1);
  Code_Function_Add("tile_get_y", Tile_Get<&RTile::y>, 1);
  Code_Function_Add("tile_get_left", Tile_Get<&RTile::xo>, 1);
  Code_Function_Add("tile_get_top", Tile_Get<&RTile::yo>, 1);
  Code_Function_Add("tile_get_width", Tile_Get<&RTile::w>, 1);
  Code_Function_Add("tile_get_height", Tile_Get<&RTile::h>, 1);
  Code_Function_Add("tile_get_depth", Tile_Get<&RTile::depth>, 1);
  Code_Function_Add("tile_get_visible", Tile_Get<&RTile::visible>, 1);
  Code_Function_Add("tile_get_xscale", Tile_Get<&RTile::xscale>, 1);
  Code_Function_Add("tile_get_yscale", Tile_Get<&RTile::yscale>, 1);
  Code_Function_Add("tile_get_blend", Tile_Get<&RTile::blend>, 1);
  Code_Function_Add("tile_get_alpha", Tile_Get<&RTile::alpha>, 1);
  Code_Function_Add("tile_get_background", Tile_Get<&RTile::index, -1>, 1);
  // A setter's count is the id plus what its Change function reads: SetRegion reads four, so
  // tile_set_region has 5.
  Code_Function_Add("tile_set_visible", Tile_Set<SetVisible>, 2);
  Code_Function_Add("tile_set_background", Tile_SetBackground, 2);
  Code_Function_Add("tile_set_region", Tile_Set<SetRegion>, 5);
  Code_Function_Add("tile_set_position", Tile_Set<SetPosition>, 3);
  Code_Function_Add("tile_set_depth", Tile_Set<SetDepth>, 2);
  Code_Function_Add("tile_set_scale", Tile_Set<SetScale>, 3);
  Code_Function_Add("tile_set_blend", Tile_Set<SetBlend>, 2);
  Code_Function_Add("tile_set_alpha", Tile_Set<SetAlpha>, 2);
  Code_Function_Add("tile_add", Tile_Add, 8);
  Code_Function_Add("tile_find", Tile_Find, 3);
  Code_Function_Add("tile_exists", Tile_Exists, 1);
  Code_Function_Add("tile_delete", Tile_Delete, 1);
  Code_Function_Add("tile_delete_at", Tile_DeleteAt, 3);
  Code_Function_Add("tile_layer_hide", Layer_Do<&CRoom::HideTilesDepth>, 1);
  Code_Function_Add("tile_layer_show", Layer_Do<&CRoom::ShowTilesDepth>, 1);
  Code_Function_Add("tile_layer_delete", Layer_Do<&CRoom::DeleteTilesDepth>, 1);
  Code_Function_Add("tile_layer_shift", Layer_DoAt<&CRoom::ShiftTilesDepth>, 3);
  Code_Function_Add("tile_layer_find", Layer_Find, 3);
  Code_Function_Add("tile_layer_delete_at", Layer_DoAt<&CRoom::DeleteTilesAtDepth>, 3);
  Code_Function_Add("tile_layer_depth", Layer_Depth, 2);
}
