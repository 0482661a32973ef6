/*
 * Exercises a CRoom in memory: its defaults, its two stream records, its active and deactivated
 * instances with their lists per object, its order by depth and its tiles. Tests fill a room by
 * hand or through Fill, change it, and read it back through the index accessors or as the raw
 * bytes of a record. Rooms lean on the object list and id counters in World(), which outlive a
 * single test, so the fixture sets the object list before each test and empties it after. Several
 * changes are only requests at first: marks wait for RemoveMarked, deactivation flags for
 * UpdateActive, new depths for SortInstances.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

// Gives each test objects 0, 1 and 2 without parents. A test that needs a parent chain calls
// Objects again, which replaces the whole list.
class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override { Objects({-1, -1, -1}); }
  void TearDown() override { World().Object_List.Clear(); }
  // One object per entry, each with the given parent (-1 none).
  static void Objects(std::initializer_list<int32_t> parents) {
    // Emptying the list first makes the numbering start at 0, so an entry's position in the braces
    // is its object number and can serve as a parent in the other entries.
    World().Object_List.Clear();
    for (int32_t parent : parents)
      World().Object_List.Get(World().Object_List.AddEmpty())->o_parent = parent;
  }
};

std::vector<double> Depths(const CRoom& room) {
  std::vector<double> out;
  for (int32_t i = 0; i < room.Number(); i++) out.push_back(room.GetInstance(i)->depth());
  return out;
}

// Ids show which instance stands in which slot, so comparing two of these lists checks the order
// as well as the content.
std::vector<int32_t> Ids(const CRoom& room) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < room.Number(); i++) out.push_back(room.GetInstance(i)->i_id);
  return out;
}

// Takes the whole buffer from its start, whatever the stream's current position is, so a stream
// can be compared after it has been read to the end.
std::vector<uint8_t> Bytes(const CStream& s) {
  const uint8_t* p = s.Memory();
  return std::vector<uint8_t>(p, p + s.Size());
}

// Sets only these five fields. The id, scale and visibility keep the defaults of RTile, and a test
// that depends on them sets them itself.
RTile Tile(double x, double y, int32_t w, int32_t h, double depth) {
  RTile t;
  t.x = x;
  t.y = y;
  t.w = w;
  t.h = h;
  t.depth = depth;
  return t;
}

// A room with every kind of content: settings, a layer, a view, active and deactivated
// instances with variables, and tiles.
void Fill(CRoom& room) {
  room.r_caption = "Level";
  room.r_width = 800;
  room.r_speed = 60;
  room.r_persistent = true;
  room.r_showcolor = false;
  room.r_clearViewBackground = false;
  room.r_code = "global.a = 1";
  // Layer 7 is the last of the eight, so a record that stops one layer early is noticed. The
  // values differ from the defaults, or a lost field would look like a kept one.
  CBack& b = *room.GetBackground(7);
  b.visible = true;
  // The halves here and in the instance and tile positions below tell the two records apart: the
  // save record keeps them, the definition rounds them to even, so 1.5 becomes 2, 10.5 becomes 10
  // and 4.5 becomes 4.
  b.x = 1.5;
  b.hspeed = -2;
  b.xscale = 3;
  b.blend = 0x123456;
  b.alpha = 0.25;
  CView& v = *room.GetView(3);
  v.visible = true;
  v.angle = 12.5;
  v.index = 100001;
  room.r_enableviews = true;
  CInstance* a = room.AddInstance(10.5, 20, 0);
  a->SetDepth(5);
  a->i_initcode = "hp = 3";
  a->SetHSpeed(3);
  // The flag alone moves nothing; UpdateActive on the next line takes the instance out of the
  // active array. The instance added after it is therefore in active slot 1, and the room ends
  // with objects 0 and 1 active and object 2 deactivated.
  room.AddInstance(0, 0, 2)->i_deactivated = true;
  room.UpdateActive();
  room.AddInstance(-4, 8, 1);
  RTile t = Tile(4.5, 8, 16, 32, -10);
  t.xscale = 2;
  t.visible = false;
  room.AddTile(t);
  room.AddTile(Tile(0, 0, 8, 8, 1000000));
}

}  // namespace

TEST_F(RoomTest, FreshRoomDefaults) {
  CRoom room;
  EXPECT_EQ(room.r_width, 640);
  EXPECT_EQ(room.r_height, 480);
  EXPECT_EQ(room.r_speed, 30);
  EXPECT_EQ(room.r_color, 0xC0C0C0);
  EXPECT_TRUE(room.r_showcolor);
  EXPECT_TRUE(room.r_clearViewBackground);
  EXPECT_FALSE(room.r_enableviews);
  // There are eight layers and eight views, numbered 0 to 7. The checks after the loop ask for
  // numbers just outside that range, and for an instance of an empty room, and expect null.
  for (int i = 0; i < 8; i++) {
    const CBack& b = *room.GetBackground(i);
    EXPECT_FALSE(b.visible);
    EXPECT_TRUE(b.htiled && b.vtiled);
    EXPECT_EQ(b.index, -1);
    const CView& v = *room.GetView(i);
    EXPECT_FALSE(v.visible);
    EXPECT_EQ(v.wview, 640);
    EXPECT_EQ(v.hport, 480);
    EXPECT_EQ(v.hborder, 32);
    EXPECT_EQ(v.vspeed, -1);
    EXPECT_EQ(v.index, -1);
  }
  EXPECT_EQ(room.GetBackground(8), nullptr);
  EXPECT_EQ(room.GetView(-1), nullptr);
  EXPECT_EQ(room.GetInstance(0), nullptr);
  RTile t = Tile(1, 2, 3, 4, 5);
  EXPECT_FALSE(room.GetTile(0, t));
  EXPECT_EQ(t.x, 1);  // left untouched
}

TEST_F(RoomTest, SaveRecordRoundTripsExactly) {
  CStream empty;
  CRoom().SaveGameToStream(empty);
  // version, caption, 3 sizes, persistent, colour, flags, code, layer count; 8 layers of 80
  // bytes; views enabled and count; 8 views of 64 bytes; three counts.
  EXPECT_EQ(empty.Size(), 40 + 8 * 80 + 8 + 8 * 64 + 12);

  CRoom room;
  Fill(room);
  // Fill sets no variables, so one is added here to have the record carry them too.
  room.GetInstance(0)->i_vars.SetVar(100000, 0, Code_Real(7));
  CStream first;
  room.SaveGameToStream(first);
  first.SetPosition(0);
  CRoom loaded;
  ASSERT_TRUE(loaded.LoadGameFromStream(first));
  // The reader must use up the record exactly. A field read with the wrong width or skipped would
  // end elsewhere, even if the values checked below happened to fit.
  EXPECT_EQ(first.Position(), first.Size());
  CStream second;
  loaded.SaveGameToStream(second);
  // Saving the loaded room again and comparing bytes covers every field in the record without
  // naming it. A field that is never written would not be noticed this way.
  EXPECT_EQ(Bytes(first), Bytes(second));
  EXPECT_EQ(loaded.Number(), 2);
  // Fill leaves three instances, two active and one deactivated. The record keeps the two groups
  // apart, and loading builds the lists per object from the active group only.
  EXPECT_EQ(loaded.Number_Deact(), 1);
  EXPECT_EQ(loaded.Obj_Number(1), 1);
  EXPECT_EQ(loaded.Obj_Number(2), 0);  // deactivated instances are in no list
  EXPECT_FALSE(loaded.r_showcolor);
  EXPECT_FALSE(loaded.r_clearViewBackground);
}

TEST_F(RoomTest, EachRecordRefusesTheOthersVersion) {
  CRoom room;
  Fill(room);
  CStream save, definition;
  room.SaveGameToStream(save);
  room.SaveToStream(definition);
  // Both streams stand at their end after writing and must be rewound, or the loads would fail for
  // lack of data and not because of the version.
  save.SetPosition(0);
  definition.SetPosition(0);
  CRoom other;
  other.r_caption = "old";
  // A refused load does not leave the old room in place: the room is cleared before the version is
  // known, so a caller can't fall back on its former content.
  EXPECT_FALSE(other.LoadFromStream(save));
  EXPECT_EQ(other.r_caption, "");  // cleared first
  EXPECT_FALSE(other.LoadGameFromStream(definition));
}

TEST_F(RoomTest, DefinitionRoundTrip) {
  CRoom room;
  Fill(room);
  // Fill set this scale to 3. Any scale left here would be written as a stretched layer, which
  // DefinitionFlagsAndStretchedLayer checks separately.
  room.GetBackground(7)->xscale = 1;  // the definition keeps no scale
  CStream s;
  room.SaveToStream(s);
  s.SetPosition(0);
  CRoom loaded;
  ASSERT_TRUE(loaded.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(loaded.r_caption, "Level");
  EXPECT_EQ(loaded.r_width, 800);
  EXPECT_EQ(loaded.r_speed, 60);
  EXPECT_FALSE(loaded.r_showcolor);
  EXPECT_FALSE(loaded.r_clearViewBackground);
  EXPECT_EQ(loaded.r_code, "global.a = 1");
  const CBack& b = *loaded.GetBackground(7);
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(b.x, 2);  // stored as a whole number
  EXPECT_EQ(b.hspeed, -2);
  // Blend and alpha are not part of the definition, so the loaded layer has the defaults and not
  // Fill's 0x123456 and 0.25. The view angle below is lost in the same way.
  EXPECT_EQ(b.blend, 0xFFFFFF);
  EXPECT_EQ(b.alpha, 1);
  EXPECT_EQ(loaded.GetView(3)->angle, 0);
  EXPECT_EQ(loaded.GetView(3)->index, 100001);
  // The definition holds the active instances only, with their ids and creation code.
  ASSERT_EQ(loaded.Number(), 2);
  EXPECT_EQ(Ids(loaded), Ids(room));
  // 10.5 was rounded to the even 10, as the tile's 4.5 below becomes 4.
  EXPECT_EQ(loaded.GetInstance(0)->x(), 10);
  EXPECT_EQ(loaded.GetInstance(0)->i_initcode, "hp = 3");
  EXPECT_EQ(loaded.Obj_Number(0), 1);
  RTile t;
  ASSERT_TRUE(loaded.GetTile(0, t));
  EXPECT_EQ(t.x, 4);
  EXPECT_EQ(t.depth, -10);
  // Fill gave this tile scale 2 and hid it. The definition stores neither, so the tile comes back
  // unscaled and visible.
  EXPECT_EQ(t.xscale, 1);
  EXPECT_TRUE(t.visible);
}

TEST_F(RoomTest, DefinitionFlagsAndStretchedLayer) {
  RWorld& w = World();
  CRoom room;
  room.r_showcolor = false;
  room.GetBackground(0)->index = 4;
  // Only one axis is scaled on each layer, to show that a scale on either axis is enough to mark
  // the layer as stretched.
  room.GetBackground(0)->xscale = 2;  // written as stretched
  room.GetBackground(1)->index = 5;
  room.GetBackground(1)->yscale = 2;
  CStream s;
  room.SaveToStream(s);
  // Loads the same record each time. The answer can still change between calls, because the
  // stretch is worked out at load time from the backgrounds then in World().
  auto scales = [&s] {
    s.SetPosition(0);
    CRoom loaded;
    EXPECT_TRUE(loaded.LoadFromStream(s));
    EXPECT_FALSE(loaded.r_showcolor);
    EXPECT_TRUE(loaded.r_clearViewBackground);
    return std::vector<double>{loaded.GetBackground(0)->xscale, loaded.GetBackground(0)->yscale,
                               loaded.GetBackground(1)->xscale, loaded.GetBackground(1)->yscale};
  };
  EXPECT_EQ(scales(), (std::vector<double>{1, 1, 1, 1}));  // no backgrounds: no stretching
  // Background 4 is 100 x 50; 5 is empty.
  for (int i = 0; i < 6; i++) w.Background_List.AddEmpty();
  // Six entries were added so that indexes 4 and 5 both exist, but only 4 gets an image.
  w.Background_List.Get(4)->CreateColor(100, 50, 0);
  // Layer 0 is stretched over the room of 640 x 480: 640 / 100 = 6.4 and 480 / 50 = 9.6. Both axes
  // are fitted although only xscale was set. Layer 1 has no image size to divide by and stays at
  // 1.
  EXPECT_EQ(scales(), (std::vector<double>{6.4, 9.6, 1, 1}));
  // The fixture clears only the object list, so this list has to be emptied here or later tests
  // would find these backgrounds.
  w.Background_List.Clear();
}

TEST_F(RoomTest, BadDefinitionsAreRefused) {
  CRoom room;
  room.AddInstance(0, 0, 2);
  room.AddTile(Tile(0, 0, 1, 1, 0));
  CStream good;
  room.SaveToStream(good);
  const std::vector<uint8_t> bytes = Bytes(good);
  // Offsets from the end: the tile record (36 bytes) and count, then the instance's creation
  // code length, its id and its object index.
  const size_t tiles = bytes.size() - 40, object = tiles - 12;
  // Overwrites one four-byte value in a fresh copy of the good record, so each case has exactly
  // one error and the length stays the same.
  auto patched = [&bytes](size_t at, int32_t value) {
    CStream s;
    s.Write(bytes.data(), bytes.size());
    s.SetPosition(static_cast<int64_t>(at));
    s.WriteInteger(value);
    s.SetPosition(0);
    return s;
  };
  // With three objects, 3 is the first number outside the list. A tile count of 2 promises a
  // second record of 36 bytes that is not there. The layer count follows nine values of four
  // bytes, as caption and code are both empty.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"object beyond the list", object, 3},
      {"negative object", object, -1},
      {"negative tile count", tiles, -1},
      {"tile count beyond the data", tiles, 2},
      {"layer count", 4 * 9, 9},
  };
  for (const Case& c : cases) {
    CStream s = patched(c.at, c.value);
    CRoom loaded;
    EXPECT_FALSE(loaded.LoadFromStream(s)) << c.what;
    // The tile count comes after the instance in the record, so in those cases the instance has
    // already been read when the error shows. A failed load must still end without instances.
    EXPECT_EQ(loaded.Number(), 0) << c.what;
  }
  CStream cut;
  // Three bytes short cuts into the last value of the tile, so the failure comes at the very end
  // of an otherwise good record.
  cut.Write(bytes.data(), bytes.size() - 3);
  cut.SetPosition(0);
  CRoom loaded;
  EXPECT_FALSE(loaded.LoadFromStream(cut));
}

TEST_F(RoomTest, InstancesAndPerObjectLists) {
  RWorld& w = World();
  Objects({-1, 0, 1, 2, 3});  // a chain: 4 -> 3 -> 2 -> 1 -> 0
  CRoom room;
  // A new instance takes the counter plus one and the counter keeps that value, so the next id is
  // 100008.
  w.Instance_LastId = 100007;
  CInstance* child = room.AddInstance(1, 2, 1);
  EXPECT_EQ(child->i_id, 100008);
  EXPECT_EQ(w.Instance_LastId, 100008);
  // Obj_Number counts instances of exactly that object; the recursive form also counts those of
  // its descendants. Object 1 has parent 0, so the child is seen from 0 only recursively.
  EXPECT_EQ(room.Obj_Number(0), 0);
  EXPECT_EQ(room.Obj_Number_Recursive(0), 1);
  EXPECT_EQ(room.Obj_Number(1), 1);
  EXPECT_EQ(room.Obj_Instance(1, 0), child);
  room.AddInstance(0, 0, 4);
  EXPECT_EQ(room.Obj_Number_Recursive(0), 2);
  // Object 4 descends from 3, so it counts for 3 and for every object above it, while the instance
  // of object 1 is above 3 in the chain and does not.
  EXPECT_EQ(room.Obj_Number_Recursive(3), 1);
  EXPECT_EQ(room.Obj_Instance_Recursive(0, 2), nullptr);
  EXPECT_EQ(room.Obj_Number(-1), 0);
  EXPECT_EQ(room.Obj_Instance(99, 0), nullptr);

  // An object added while the game runs gets its entries; one outside the list is in no list.
  w.Object_List.AddEmpty();
  room.AddInstance(0, 0, 5);
  EXPECT_EQ(room.Obj_Number(5), 1);
  // The instance exists in the room although its object does not. It takes a slot, which makes
  // four, but no list per object can hold it.
  room.AddInstance(0, 0, 77);
  EXPECT_EQ(room.Number(), 4);
  EXPECT_EQ(room.Obj_Number(77), 0);

  room.ClearInstances();
  EXPECT_EQ(room.Number(), 0);
  EXPECT_EQ(room.Obj_Number_Recursive(0), 0);
}

TEST_F(RoomTest, ParentCycleDoesNotHang) {
  // Objects 0 and 1 are each other's parent. A walk up the parents must end by itself here, and
  // still enter the instance just once in the list of each object.
  Objects({1, 0});
  CRoom room;
  room.AddInstance(0, 0, 0);
  EXPECT_EQ(room.Obj_Number_Recursive(0), 1);
  EXPECT_EQ(room.Obj_Number_Recursive(1), 1);
}

TEST_F(RoomTest, StableDepthSort) {
  RWorld& w = World();
  CRoom room;
  for (double d : {0.0, 10.0, 10.0, -5.0, 10.0}) room.AddInstance(0, 0, 0)->SetDepth(d);
  std::vector<int32_t> ids = Ids(room);
  room.SortInstances();
  EXPECT_EQ(Depths(room), (std::vector<double>{10, 10, 10, 0, -5}));
  // The three instances of depth 10 were added as numbers 1, 2 and 4 and keep that order, followed
  // by number 0 with depth 0 and number 3 with depth -5. Higher depths come first.
  EXPECT_EQ(Ids(room), (std::vector<int32_t>{ids[1], ids[2], ids[4], ids[0], ids[3]}));
  // The lists take the new order at their next rebuild.
  EXPECT_EQ(room.Obj_Instance(0, 0)->i_id, ids[0]);
  // Slot 4 now holds the instance of depth -5. Its removal makes the room rebuild the lists, and
  // only then does the list of object 0 start with the first instance in depth order.
  room.GetInstance(4)->SetMarked(true);
  room.RemoveMarked();
  EXPECT_EQ(room.Obj_Instance(0, 0)->i_id, ids[1]);

  for (double d : {0.0, 10.0, 10.0}) room.AddTile(Tile(0, 0, 1, 1, d));
  room.SortTiles();
  RTile t;
  std::vector<int32_t> tiles;
  for (int32_t i = 0; i < room.TileNumber(); i++) tiles.push_back(room.GetTile(i, t) ? t.id : 0);
  // The tiles got the ids last - 2, last - 1 and last, with depths 0, 10 and 10. The two of depth
  // 10 move to the front in their old order.
  EXPECT_EQ(tiles, (std::vector<int32_t>{w.Tile_LastId - 1, w.Tile_LastId, w.Tile_LastId - 2}));

  // Far out of order: equal depths still keep the order of their ids.
  room.ClearTiles();
  // Depths run 0 to 6 over and over, so nearly every tile has to move and about 43 tiles share
  // each depth.
  for (int i = 0; i < 300; i++) room.AddTile(Tile(0, 0, 1, 1, i % 7));
  room.SortTiles();
  RTile prev;
  room.GetTile(0, prev);
  for (int32_t i = 1; i < room.TileNumber(); i++) {
    room.GetTile(i, t);
    // Each pair of neighbours must either drop in depth or, at equal depth, rise in id. The last
    // tile is then one of depth 0, the lowest.
    ASSERT_TRUE(prev.depth > t.depth || (prev.depth == t.depth && prev.id < t.id)) << i;
    prev = t;
  }
  EXPECT_EQ(prev.depth, 0);
}

// What the step's walks read of each active slot: the Acts of the instance there.
void ExpectSlotsKnowTheirInstances(const CRoom& room) {
  // Searching the one-slot range from i to i + 1 returns i when that slot has the bit and the end
  // of the range when it does not. This makes the search a plain test of one slot, to hold against
  // the instance's own Acts.
  for (int32_t i = 0; i < room.Number(); i++)
    for (uint8_t bit : {Instance_ActsMotion, Instance_ActsVisible, Instance_ActsMarked})
      ASSERT_EQ(room.Slot_Find(i, i + 1, bit) == i, (room.GetInstance(i)->Acts() & bit) != 0)
          << "slot " << i << " bit " << int{bit};
  // The range starts behind the last active instance. Slots left over from removed instances must
  // have no bits, or a walk with an old count would stop at them; the search must run through to
  // its end.
  EXPECT_EQ(room.Slot_Find(room.Number(), room.Number() + 9, 0xFF), room.Number() + 9);
}

TEST_F(RoomTest, EverySlotKnowsWhatItsInstanceActsOnThroughEveryChange) {
  // The seed is fixed, so a failure returns at the same step, which SCOPED_TRACE prints.
  std::mt19937 random(61);
  // Gives 0 to n - 1, so n must be above 0. The callers below ask for a slot only when there is
  // one.
  auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  CRoom room;
  for (int32_t step = 0; step < 3000; step++) {
    SCOPED_TRACE(step);
    const int32_t n = room.Number();
    CInstance* inst = n > 0 ? room.GetInstance(pick(n)) : nullptr;
    // Below four instances the step always adds one. That keeps the room from running empty and
    // makes sure inst is not null in the cases that use it. The number 11 falls to the default,
    // which reactivates an instance.
    switch (n < 4 ? 0 : pick(12)) {
      case 0: room.AddInstance(pick(100), pick(100), pick(3))->SetDepth(pick(5)); break;
      case 1: inst->SetHSpeed(pick(3) - 1); break;
      case 2: inst->SetSpeed(pick(2)); break;
      case 3: inst->SetFriction(pick(2) * 0.5); break;
      case 4: inst->SetGravity(pick(2)); break;
      case 5: inst->SetVisible(pick(2) == 1); break;
      case 6: inst->SetPathIndex(pick(2) - 1); break;
      case 7: inst->SetDepth(pick(5)); break;
      case 8: inst->SetMarked(true); break;
      case 9: inst->i_deactivated = true; break;
      case 10: {
        // Assign replaces speed, visibility and depth in one go, so the slot has to follow a
        // change that went through none of the setters of inst.
        CInstance model(0, 0, 1, 0);
        model.SetVSpeed(pick(2));
        model.SetVisible(pick(2) == 1);
        model.SetDepth(pick(5));
        inst->Assign(model);
        break;
      }
      default:
        if (room.Number_Deact() > 0)
          room.GetInstanceDeact(pick(room.Number_Deact()))->i_deactivated = false;
        break;
    }
    // Removal, activation and sorting run only now and then, so the slots are also checked while
    // marks, flags and depth changes are still waiting.
    if (pick(4) == 0) room.RemoveMarked();
    if (pick(4) == 0) room.UpdateActive();
    if (pick(3) == 0) {
      room.SortInstances();
      for (int32_t i = 1; i < room.Number(); i++)
        ASSERT_GE(room.GetInstance(i - 1)->depth(), room.GetInstance(i)->depth()) << i;
    }
    ExpectSlotsKnowTheirInstances(room);
    // A failed ASSERT in the helper leaves only the helper. Without this the loop would go on and
    // report the same fault for the remaining steps.
    if (HasFatalFailure()) return;
  }
  // Copies of the room, made and loaded, hold their instances in the same way.
  CRoom copy;
  copy.Assign(room);
  ExpectSlotsKnowTheirInstances(copy);
  CStream saved;
  room.SaveGameToStream(saved);
  saved.SetPosition(0);
  CRoom loaded;
  ASSERT_TRUE(loaded.LoadGameFromStream(saved));
  ExpectSlotsKnowTheirInstances(loaded);
  // Deactivation flags may still have been waiting when the room was saved, so the loaded room is
  // checked before and after they can take effect.
  loaded.UpdateActive();
  ExpectSlotsKnowTheirInstances(loaded);
}

// The order by depth is sorted again only after a change that may have broken it.
TEST_F(RoomTest, SortingAgainFollowsEveryChangeOfTheOrder) {
  CRoom room;
  CInstance* a = room.AddInstance(0, 0, 0);
  CInstance* b = room.AddInstance(0, 0, 0);
  CInstance* c = room.AddInstance(0, 0, 0);
  auto order = [&] { return Ids(room); };
  // The sort after each change below leaves the room in order, so the next change must itself
  // bring about a new sort and can't profit from an earlier one.
  room.SortInstances();
  EXPECT_EQ(order(), (std::vector<int32_t>{a->i_id, b->i_id, c->i_id}));
  c->SetDepth(1);
  room.SortInstances();
  EXPECT_EQ(order(), (std::vector<int32_t>{c->i_id, a->i_id, b->i_id}));
  CInstance model(0, 0, 1, 0);
  model.SetDepth(2);
  b->Assign(model);  // takes the model's depth and id
  room.SortInstances();
  EXPECT_EQ(room.GetInstance(0), b);
  // Adding is a change too, and the new instance is at the end when it gets depth 3, which belongs
  // before the 2, 1 and 0 already there.
  CInstance* d = room.AddInstance(0, 0, 0);
  d->SetDepth(3);
  room.SortInstances();
  EXPECT_EQ(room.GetInstance(0), d);
  d->i_deactivated = true;
  room.UpdateActive();
  // The active depths are now 4, 2 and 1 for a, b and c, while d waits among the deactivated with
  // 3.
  a->SetDepth(4);
  room.SortInstances();
  EXPECT_EQ(room.GetInstance(0), a);
  room.GetInstanceDeact(0)->i_deactivated = false;
  room.UpdateActive();  // back at the end with depth 3
  room.SortInstances();
  // The depths are 4 for a, 3 for d, 2 for b and 1 for c, so d belongs in slot 1 and c is left in
  // slot 3.
  EXPECT_EQ(room.GetInstance(1), d);
  CStream record;
  model.SetDepth(10);
  model.SaveToStream(record);
  record.SetPosition(0);
  // Loading an instance's record changes its depth without SetDepth. The instance in slot 3 goes
  // from 1 to 10 and must come first after the sort.
  ASSERT_TRUE(room.GetInstance(3)->LoadFromStream(record));
  room.SortInstances();
  EXPECT_EQ(room.GetInstance(0)->depth(), 10);
}

TEST_F(RoomTest, RemoveMarkedLeavesNoStaleSlots) {
  CRoom room;
  // The objects alternate 0, 1, 0, 1, so slots 0 and 2 marked below are both instances of object 0
  // and its list becomes empty.
  for (int i = 0; i < 4; i++) room.AddInstance(0, 0, i % 2);
  CInstance* first = room.Obj_Instance(0, 0);
  room.RemoveMarked();  // nothing marked: the lists stay as they are
  EXPECT_EQ(room.Obj_Instance(0, 0), first);

  // A loop that read the counts before the removal finds the removed slots empty.
  int32_t count = room.Number(), count0 = room.Obj_Number(0);
  room.GetInstance(0)->SetMarked(true);
  room.GetInstance(2)->SetMarked(true);
  room.RemoveMarked();
  EXPECT_EQ(room.Number(), 2);
  int32_t visited = 0;
  // The old counts are 4 and 2. Slots 0 and 1 hold the two instances that remain, slots 2 and 3
  // give null, and both entries of object 0 give null, so only two visits are counted.
  for (int32_t i = 0; i < count; i++)
    if (room.GetInstance(i)) visited++;
  for (int32_t i = 0; i < count0; i++)
    if (room.Obj_Instance(0, i)) visited++;
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(room.Obj_Number(1), 2);
}

TEST_F(RoomTest, Activation) {
  CRoom room;
  for (int i = 0; i < 5; i++) room.AddInstance(0, 0, 0);
  std::vector<int32_t> ids = Ids(room);
  CInstance* kept = room.Obj_Instance(0, 0);
  room.UpdateActive();  // nothing flagged: nothing moves, lists untouched
  EXPECT_EQ(room.Obj_Instance(0, 0), kept);

  room.GetInstance(1)->i_deactivated = true;
  room.GetInstance(3)->i_deactivated = true;
  room.UpdateActive();
  // The active instances close up without changing their order, and the slots freed at the end
  // give null.
  EXPECT_EQ(Ids(room), (std::vector<int32_t>{ids[0], ids[2], ids[4]}));
  EXPECT_EQ(room.GetInstance(3), nullptr);
  EXPECT_EQ(room.Number_Deact(), 2);
  EXPECT_EQ(room.Obj_Number(0), 3);
  EXPECT_EQ(room.GetInstanceDeact(1)->i_id, ids[3]);

  // Reactivated instances go behind the active ones in their old order; one deactivated in
  // the same call moves the other way.
  room.GetInstanceDeact(0)->i_deactivated = false;
  // Before the call 0, 2 and 4 are active and 1 and 3 deactivated. Instance 0 leaves, then 1 and 3
  // are put behind 2 and 4, and 0 is the only one left among the deactivated.
  room.GetInstanceDeact(1)->i_deactivated = false;
  room.GetInstance(0)->i_deactivated = true;
  room.UpdateActive();
  EXPECT_EQ(Ids(room), (std::vector<int32_t>{ids[2], ids[4], ids[1], ids[3]}));
  EXPECT_EQ(room.Number_Deact(), 1);
  EXPECT_EQ(room.GetInstanceDeact(0)->i_id, ids[0]);
  EXPECT_EQ(room.Obj_Number_Recursive(0), 4);
}

TEST_F(RoomTest, AssignCopiesInstancesWithTheirIds) {
  CRoom room;
  Fill(room);
  CRoom copy;
  copy.Assign(room);
  EXPECT_EQ(Ids(copy), Ids(room));
  EXPECT_EQ(copy.Number_Deact(), 1);
  EXPECT_EQ(copy.GetInstance(0)->hspeed(), 3);
  // The same ids but different pointers: each room has its own instances, and the copy's lists
  // must lead to the copy's instances, as the next check shows.
  EXPECT_NE(copy.GetInstance(0), room.GetInstance(0));
  EXPECT_EQ(copy.Obj_Instance(0, 0), copy.GetInstance(0));
  EXPECT_EQ(copy.TileNumber(), 2);
  EXPECT_EQ(copy.GetView(3)->angle, 12.5);
  CStream original, copied;  // every field the record holds came across
  room.SaveGameToStream(original);
  copy.SaveGameToStream(copied);
  EXPECT_EQ(Bytes(copied), Bytes(original));
  // Assigning null is allowed and empties the room, settings included.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Number(), 0);
  EXPECT_EQ(copy.r_caption, "");
}

TEST_F(RoomTest, BackgroundScrolling) {
  CRoom room;
  CBack& b = *room.GetBackground(2);
  b.hspeed = 1.5;
  b.vspeed = -2;
  // Each call adds the speed once, so two calls give 2 * 1.5 = 3 and 2 * -2 = -4. The layer is not
  // visible and scrolls all the same.
  room.ScrollBackground();
  room.ScrollBackground();
  EXPECT_EQ(b.x, 3);
  EXPECT_EQ(b.y, -4);
  EXPECT_EQ(room.GetBackground(0)->x, 0);
}

TEST_F(RoomTest, TileLookUpEdges) {
  CRoom room;
  RTile given = Tile(0, 0, 16, 16, 0);
  given.id = 5;
  // The counter is set so that the next tile id is known to be 42. AddTile returns the tile's
  // index in the room, not its id.
  World().Tile_LastId = 41;
  EXPECT_EQ(room.AddTile(given), 0);
  RTile t;
  ASSERT_TRUE(room.GetTile(0, t));
  EXPECT_EQ(t.id, 42);  // the record's id is overwritten
  EXPECT_EQ(room.FindTile(42), 0);
  EXPECT_EQ(room.FindTile(5), -1);

  // The tile covers 0 up to but not including 16 for a look-up, while the deletion below also
  // takes a point on 16 itself.
  EXPECT_EQ(room.FindTileAt(16, 0, false), -1);  // right edge excluded
  EXPECT_EQ(room.FindTileAt(0, 0, true), -1);    // depth 0 is not foreground here
  EXPECT_EQ(room.FindTileAt(15, 15, false), 0);
  for (bool foreground : {true, false}) {
    CRoom r;
    r.AddTile(given);
    r.DeleteTilesAt(16, 0, foreground);  // edges included, depth 0 either way
    EXPECT_EQ(r.TileNumber(), 0) << foreground;
  }

  // A scaled tile covers w * xscale.
  RTile wide = Tile(100, 0, 10, 10, -1);
  wide.xscale = 2;
  EXPECT_EQ(room.AddTile(wide), 1);
  // The scaled width is 10 * 2 = 20, so the tile reaches from 100 to just under 120. Its depth of
  // -1 makes it foreground, and the same point finds nothing when background is asked for.
  EXPECT_EQ(room.FindTileAt(119, 5, true), 1);
  EXPECT_EQ(room.FindTileAt(119, 5, false), -1);
  EXPECT_EQ(room.FindTileAtDepth(-1, 119.5, 9.5), 1);
  EXPECT_EQ(room.FindTileAtDepth(-1, 120, 5), -1);
  // The point lies in the tile of depth -1 but outside the one of depth 0, and the depth must
  // match.
  EXPECT_EQ(room.FindTileAtDepth(0, 119, 5), -1);
}

TEST_F(RoomTest, TileOperationsKeepOrder) {
  CRoom room;
  // The tiles of depth 1 are at indexes 0, 2 and 4, so an operation on that depth has to skip the
  // ones between.
  for (double d : {1.0, 2.0, 1.0, 3.0, 1.0}) room.AddTile(Tile(0, 0, 8, 8, d));
  auto depths = [&room] {
    std::vector<double> out;
    RTile t;
    for (int32_t i = 0; i < room.TileNumber(); i++)
      out.push_back(room.GetTile(i, t) ? t.depth : -99);
    return out;
  };
  room.ShiftTilesDepth(1, 10, 20);
  RTile t;
  room.GetTile(2, t);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  room.HideTilesDepth(1);
  room.GetTile(4, t);
  EXPECT_FALSE(t.visible);
  room.ShowTilesDepth(1);
  room.GetTile(4, t);
  EXPECT_TRUE(t.visible);
  // The shift by 10 and 20 put the three tiles of depth 1 over 10 to 18 and 20 to 28, so the point
  // is in all of them and a single call removes all three.
  room.DeleteTilesAtDepth(1, 12, 22);
  EXPECT_EQ(depths(), (std::vector<double>{2, 3}));
  EXPECT_FALSE(room.GetTile(2, t));
  // Now both remaining tiles have depth 2. Deleting index 0 leaves one, and deleting the depth
  // takes the last.
  room.ChangeTilesDepth(3, 2);
  room.DeleteTile(5);  // out of range: ignored
  room.DeleteTile(0);
  EXPECT_EQ(depths(), (std::vector<double>{2}));
  room.DeleteTilesDepth(2);
  EXPECT_EQ(room.TileNumber(), 0);

  // A removal does not leave the found tile behind: FindTile looks again.
  CRoom r;
  int32_t a = r.AddTile(Tile(0, 0, 1, 1, 0)), b = r.AddTile(Tile(0, 0, 1, 1, 0));
  r.GetTile(b, t);
  int32_t id = t.id;
  EXPECT_EQ(r.FindTile(id), 1);
  r.DeleteTile(a);
  EXPECT_EQ(r.FindTile(id), 0);
  RTile changed = Tile(3, 3, 1, 1, 7);
  // Unlike AddTile, SetTile stores the record with the id it brings, so the old id can no longer
  // be found although the room still has one tile.
  r.SetTile(0, changed);
  r.SetTile(1, changed);  // out of range: ignored
  EXPECT_EQ(r.FindTile(id), -1);
  EXPECT_EQ(r.TileNumber(), 1);
  r.ClearTiles();
  EXPECT_EQ(r.TileNumber(), 0);
}
