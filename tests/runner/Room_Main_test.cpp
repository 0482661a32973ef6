/*
 * Checks room order walking and the room list chunk through the shared World(). An order chunk
 * passed to Room_LoadOrder sets what Room_First, Room_Last, Room_Next and Room_Previous answer,
 * and a refused one leaves them all at -1. The room list chunk carries the rooms, their names and
 * the two id counters. Since World() outlives a test, the list tests empty the room list before
 * they fill it and once more at the end.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

// The count is written as given, not taken from rooms, so a chunk can promise more rooms than it
// holds.
CStream Order(int32_t version, int32_t count, std::initializer_list<int32_t> rooms) {
  CStream s;
  s.WriteInteger(version);
  s.WriteInteger(count);
  for (int32_t r : rooms) s.WriteInteger(r);
  s.SetPosition(0);
  return s;
}

std::unique_ptr<CRoom> Room(const char* caption) {
  auto r = std::make_unique<CRoom>();
  r->r_caption = caption;
  return r;
}

}  // namespace

TEST(RoomOrder, NextAndPreviousWithFallBacks) {
  CStream s = Order(700, 3, {3, 0, 5});
  ASSERT_TRUE(Room_LoadOrder(s));
  EXPECT_EQ(Room_First(), 3);
  EXPECT_EQ(Room_Last(), 5);
  struct Case {
    int32_t room, next, previous;
  } cases[] = {
      {0, 5, 3},
      {5, 0, 0},  // not before the last entry: the second entry
      {3, 0, 0},  // not after the first entry: the entry before the last
      {9, 0, 0},  // a room outside the order (added while running)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
    EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
  }
  // A room that stands twice: next after its last place, previous before its first.
  CStream twice = Order(700, 5, {1, 2, 7, 2, 8});
  ASSERT_TRUE(Room_LoadOrder(twice));
  // In 1, 2, 7, 2, 8 the last 2 is followed by 8 and the first 2 is preceded by 1; going by one
  // place for both would give 7 for one of the answers.
  EXPECT_EQ(Room_Next(2), 8);
  EXPECT_EQ(Room_Previous(2), 1);

  CStream one = Order(700, 1, {4});
  ASSERT_TRUE(Room_LoadOrder(one));
  EXPECT_EQ(Room_First(), 4);
  EXPECT_EQ(Room_Last(), 4);
  EXPECT_EQ(Room_Next(4), -1);
  EXPECT_EQ(Room_Previous(4), -1);

  CStream out;
  Room_SaveOrder(out);
  out.SetPosition(0);
  ASSERT_TRUE(Room_LoadOrder(out));
  EXPECT_EQ(World().Room_Order, (std::vector<int32_t>{4}));
}

TEST(RoomOrder, Refusals) {
  // Refused are a count of zero, a negative count, version 800 instead of 700, and a count of 4
  // with only two rooms behind it.
  CStream bad[] = {Order(700, 0, {}), Order(700, -2, {}), Order(800, 1, {0}),
                   Order(700, 4, {0, 1})};
  for (CStream& s : bad) {
    EXPECT_FALSE(Room_LoadOrder(s));
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Next(0), -1);
  }
}

TEST(Rooms, ChunkKeepsRecordsAndTheIdCounters) {
  RWorld& w = World();
  w.Room_List.Clear();
  w.Room_List.Append(Room("first"), "rm_first");
  w.Room_List.Append(nullptr, "");
  w.Room_List.Append(Room(""), "rm_empty");
  w.Instance_LastId = 100042;
  w.Tile_LastId = 10000007;
  CStream s;
  Room_SaveToStream(s);
  s.SetPosition(0);
  // Zeroed between saving and loading, so the values checked below can only have come from the
  // chunk.
  w.Instance_LastId = w.Tile_LastId = 0;
  ASSERT_TRUE(Room_LoadFromStream(s));
  // The load must end exactly at the chunk's end, counters included, or whatever is read next
  // would start in the wrong place.
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(w.Instance_LastId, 100042);
  EXPECT_EQ(w.Tile_LastId, 10000007);
  EXPECT_EQ(Room_Count(), 3);
  EXPECT_EQ(w.Room_List.Get(0)->r_caption, "first");
  EXPECT_FALSE(w.Room_List.Exists(1));
  EXPECT_EQ(w.Room_List.Get(2)->r_width, 640);
  EXPECT_EQ(w.Room_List.GetName(3), "<undefined>");
  EXPECT_EQ(Script().Code_Constant_Resources[rkRoom].Find("rm_empty"), 2);
  EXPECT_EQ(w.Room_List.Duplicate(0), 3);
  EXPECT_EQ(w.Room_List.GetName(3), "__newroom3");
  EXPECT_EQ(w.Room_List.Get(3)->r_caption, "first");

  // An empty list still carries the two counters.
  CStream empty;
  empty.WriteInteger(800);
  empty.WriteInteger(0);
  empty.WriteInteger(5);
  empty.WriteInteger(6);
  empty.SetPosition(0);
  ASSERT_TRUE(Room_LoadFromStream(empty));
  EXPECT_EQ(w.Instance_LastId, 5);
  EXPECT_EQ(w.Tile_LastId, 6);
  EXPECT_EQ(Room_Count(), 0);
  w.Room_List.Clear();
}

TEST(Rooms, ARefusedRecordFailsTheChunk) {
  RWorld& w = World();
  w.Room_List.Clear();
  w.Object_List.Clear();
  w.Room_List.Append(Room("bad"), "rm_bad");
  // The instance refers to object 0 while the object list is empty, which makes the whole chunk
  // fail on loading, though saving it went through.
  w.Room_List.Get(0)->AddInstance(0, 0, 0);  // there are no objects
  CStream s;
  Room_SaveToStream(s);
  s.SetPosition(0);
  EXPECT_FALSE(Room_LoadFromStream(s));
  w.Room_List.Clear();
}
