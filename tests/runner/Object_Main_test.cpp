/*
 * Loads lists of objects from chunks built in memory and checks what the object list, the name
 * constants and the compiler make of them. Chunk writes test objects into numbered slots,
 * Object_LoadFromStream fills the global world's list from the result, and the tests then inspect,
 * save or compile that list. Parents and collision events refer to objects by slot number, so
 * deleted slots must survive saving and loading. The list and the script state are global and have
 * to be cleaned up between tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "tests/run/Event_Records.h"

namespace {

// The objects chunk with one entry per object (nullptr an empty slot), named obj_0, obj_1, ...
CStream Chunk(const std::vector<const TestObject*>& objects) {
  CStream s;
  s.WriteInteger(800);
  s.WriteInteger(static_cast<int32_t>(objects.size()));
  // Each entry is built in its own stream and then written as a unit. An empty slot still gets an
  // entry, holding only false, so the slots after it keep their numbers and names: with a gap at 1
  // the next object is obj_2.
  for (size_t i = 0; i < objects.size(); i++) {
    CStream entry;
    entry.WriteBoolean(objects[i] != nullptr);
    if (objects[i]) {
      entry.WriteString("obj_" + std::to_string(i));
      WriteObject(entry, *objects[i]);
    }
    s.WriteStreamC(entry);
  }
  s.SetPosition(0);
  return s;
}

// A parent of -1 means none; the other values used here are slot numbers, so one object can be
// valid in one list and part of a cycle in another.
TestObject WithParent(int32_t parent, std::vector<TestEvent> events = {}) {
  TestObject o;
  o.parent = parent;
  o.events = std::move(events);
  return o;
}

// Turns off error display and logging, since these tests provoke failures, and clears the abort
// flag before and after each test so that a failed compile cannot affect the next one.
class ObjectList : public ::testing::Test {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Script().Code_Aborting = false;
  }
  void TearDown() override {
    World().Object_List.Clear();
    Script().Code_Aborting = false;
    World_Reset();
  }
};

}  // namespace

TEST_F(ObjectList, ChunkRoundTripsWithDeletedSlots) {
  RWorld& w = World();
  // The last object collides with the first: the list's count bounds collision numbers.
  TestObject first = WithParent(-1, {{3, 0, {CodeAction("x = 1")}}});
  TestObject last = WithParent(0, {{4, 0, {CodeAction("x = 2")}}});
  CStream s = Chunk({&first, nullptr, &last});
  ASSERT_TRUE(Object_LoadFromStream(s));
  EXPECT_EQ(Object_Count(), 3);
  EXPECT_FALSE(w.Object_List.Exists(1));
  EXPECT_EQ(w.Object_List.GetName(1), "<undefined>");
  EXPECT_EQ(w.Object_List.FindByName("obj_2"), 2);
  // Loading also registers the object names as script constants, with the slot number as the
  // value.
  EXPECT_EQ(Script().Code_Constant_Resources[rkObject].Find("obj_2"), 2);
  EXPECT_NE(w.Object_List.Get(2)->GetEventRecursive(3, 0), nullptr);  // through its parent
  CStream out;
  Object_SaveToStream(out);
  EXPECT_EQ(Bytes(out), Bytes(s));
  EXPECT_EQ(w.Object_List.AddEmpty(), 3);  // the deleted index is never handed out again
}

TEST_F(ObjectList, BadChunksAreRefused) {
  TestObject a = WithParent(1), b = WithParent(0), self = WithParent(0), free = WithParent(-1);
  TestObject chained = WithParent(2), missing = WithParent(7);
  TestObject collides = WithParent(-1, {{4, 2, {CodeAction("x = 1")}}});
  // Objects take slots by position. In the first list the parents run 0, 1, 0 without end; in the
  // third, b sits in slot 2 and the chain 1, 2, 0 stops at -1. Collision number 2 is refused in a
  // list of two but accepted once an empty third slot raises the count to 3, so the slot need not
  // be filled.
  struct Case {
    std::vector<const TestObject*> objects;
    bool loads;
  } cases[] = {
      {{&a, &b}, false},              // a parent cycle
      {{&self}, false},               // its own parent
      {{&free, &chained, &b}, true},  // a chain without a cycle
      {{&free, &missing}, true},      // a parent that does not exist ends the chain
      {{&free, &collides}, false},    // a collision with an object beyond the list
      {{&free, &collides, nullptr}, true},
  };
  for (const Case& c : cases) {
    CStream s = Chunk(c.objects);
    EXPECT_EQ(Object_LoadFromStream(s), c.loads) << c.objects.size();
  }
}

TEST_F(ObjectList, CompileAllStopsAtTheFirstFailureAndNamesIt) {
  RWorld& w = World();
  TestObject good = WithParent(-1, {{0, 0, {CodeAction("x = 1")}}});
  TestObject bad = WithParent(
      -1, {{0, 0, {CodeAction("x = 1")}}, {2, 4, {CodeAction("x = 2"), CodeAction("x = (")}}});
  CStream s = Chunk({&good, nullptr, &bad, &good});
  ASSERT_TRUE(Object_LoadFromStream(s));
  EXPECT_FALSE(Object_CompileAll());
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // and the text after it may vary. Actions are counted from 1 in the message.
  EXPECT_EQ(Script().Code_ErrorLast.rfind(
                "FATAL ERROR in\r\naction number 2\r\nof Alarm Event for alarm "
                "4\r\nfor object obj_2:\r\n\r\nCOMPILATION ERROR in code action\r",
                0),
            0u)
      << Script().Code_ErrorLast;
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
  // Slot 0 was compiled before the failure and keeps its code; slot 3 holds the same object but
  // was not reached.
  EXPECT_NE(w.Object_List.Get(0)->GetEventDirect(0, 0)->GetAction(0)->act_codecode, nullptr);
  EXPECT_EQ(w.Object_List.Get(3)->GetEventDirect(0, 0)->GetAction(0)->act_codecode, nullptr);

  w.Object_List.Clear();
  CStream fine = Chunk({&good, nullptr, &good});
  ASSERT_TRUE(Object_LoadFromStream(fine));
  EXPECT_TRUE(Object_CompileAll());
}

// Runs without the fixture, so it empties the global list itself at both ends. After slot 0 is
// deleted and the list reloaded, obj_b must still be 1 and the constant obj_a must be gone.
TEST(Objects, ChunkAndDeletedSlots) {
  RWorld& w = World();
  w.Object_List.Clear();
  w.Object_List.AddEmpty();
  w.Object_List.AddEmpty();
  w.Object_List.SetName(0, "obj_a");
  w.Object_List.SetName(1, "obj_b");
  EXPECT_TRUE(w.Object_List.Delete(0));
  CStream s;
  Object_SaveToStream(s);
  s.SetPosition(0);
  ASSERT_TRUE(Object_LoadFromStream(s));
  EXPECT_EQ(Object_Count(), 2);
  EXPECT_FALSE(w.Object_List.Exists(0));
  EXPECT_EQ(w.Object_List.GetName(0), "<undefined>");
  EXPECT_TRUE(w.Object_List.Exists(1));
  EXPECT_EQ(w.Object_List.FindByName("obj_b"), 1);
  EXPECT_EQ(w.Object_List.AddEmpty(), 2);  // the deleted index is never handed out again
  EXPECT_EQ(Script().Code_Constant_Resources[rkObject].Find("obj_b"), 1);
  EXPECT_EQ(Script().Code_Constant_Resources[rkObject].Find("obj_a"), -1);
  w.Object_List.Clear();
}
