/*
 * Checks how an object's event record is read and written, and how events are looked up through
 * parents, with a small object list built in World() for each test. Records go from a TestObject
 * through a stream into a CObject and back. Lookups start at an object and climb its parents to
 * the one whose event has actions, and Object_BuildEventLists turns the same inheritance into
 * per-event rows and collision pairs. The object and trigger lists must be set up before a record
 * is loaded or the lists are built, since their sizes bound the collision and trigger numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "run/Event_Main.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "tests/code/Code_TestHelp.h"
#include "tests/run/Event_Records.h"

namespace {

// Objects in the list by their parents (-2 leaves the slot empty), with a code action in each
// listed event.
class Objects : public CodeTest {
 protected:
  void TearDown() override {
    World().Object_List.Clear();
    World().Trigger_List.Clear();
  }

  // The position in the vector is the object's index, so a parent may name an object that comes
  // later; that is how the cycles are made.
  static void Make(std::vector<int32_t> parents) {
    World().Object_List.Clear();
    for (int32_t p : parents) {
      // The null entry still takes an index, so the objects after it keep the numbers the test
      // uses.
      if (p == -2) {
        World().Object_List.Append(nullptr, "");
        continue;
      }
      World().Object_List.AddEmpty();
      World().Object_List.Get(World().Object_List.Count() - 1)->o_parent = p;
    }
  }
  // The result of CreateEvent is used unchecked, so the type and number must be ones it accepts;
  // it gives null for type 12 or a negative number.
  static void Add(int32_t obj, int32_t etype, int32_t enumb) {
    World().Object_List.Get(obj)->CreateEvent(etype, enumb)->AddCodeAction("x = 1");
  }
  // Gives the index of the object whose event would run, or -1 when none is found. The -9 would
  // show up in a failure if Event_Find succeeded without setting defobj.
  static int32_t Defining(int32_t obj, int32_t etype, int32_t enumb) {
    int32_t defobj = -9;
    return Event_Find(obj, etype, enumb, defobj) ? defobj : -1;
  }
};

// Type 2 has numbers 3 and 11 with a gap between, so loading must fill empty slots. The collision
// event with object 1 needs at least two objects in the list.
TestObject Full() {
  TestObject o;
  o.sprite = 4;
  o.solid = true;
  o.visible = false;
  o.depth = -100;
  o.persistent = true;
  o.parent = 2;
  o.mask = 7;
  o.events = {{0, 0, {CodeAction("x = 1")}},
              {2, 3, {CodeAction("a"), CodeAction("b")}},
              {2, 11, {CodeAction("c")}},
              {4, 1, {CodeAction("d")}},
              {7, 25, {CodeAction("e")}}};
  return o;
}

}  // namespace

TEST_F(Objects, RecordRoundTripsExactly) {
  Make({-1, -1, -1});
  CObject obj;
  CStream s = Written(WriteObject, Full());
  ASSERT_TRUE(obj.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(obj.o_spriteindex, 4);
  EXPECT_TRUE(obj.o_solid);
  EXPECT_FALSE(obj.o_visible);
  EXPECT_EQ(obj.o_depth, -100);
  EXPECT_EQ(obj.o_parent, 2);
  EXPECT_EQ(obj.o_mask, 7);
  // The count is the highest number plus one, 11 + 1, not the two events stored.
  EXPECT_EQ(obj.EventCount(2), 12);
  ASSERT_NE(obj.GetEventDirect(2, 3), nullptr);
  EXPECT_EQ(obj.GetEventDirect(2, 3)->Count(), 2);
  EXPECT_EQ(obj.GetEventDirect(2, 4), nullptr);  // a slot filled on the way
  EXPECT_TRUE(obj.HasEventDirect(4));
  EXPECT_FALSE(obj.HasEventDirect(3));
  CStream out;
  obj.SaveToStream(out);
  // Equal bytes show that the empty slots made while loading add nothing to the saved record.
  EXPECT_EQ(Bytes(out), Bytes(s));

  // A negative highest type ends the record after the mask.
  TestObject bare;
  bare.last = -1;
  CStream b = Written(WriteObject, bare);
  ASSERT_TRUE(obj.LoadFromStream(b));
  EXPECT_EQ(b.Position(), b.Size());
  EXPECT_EQ(obj.o_spriteindex, -1);  // cleared first
  EXPECT_FALSE(obj.HasEventDirect(0));
}

TEST_F(Objects, RecordRefusals) {
  Make({-1, -1});
  World().Trigger_List.Clear();
  World().Trigger_List.AddEmpty();
  auto loads = [](const TestObject& o) {
    CObject obj;
    CStream s = Written(WriteObject, o);
    return obj.LoadFromStream(s);
  };
  TestObject o = Full();
  // Without events, only the version and the highest type can decide the next loads.
  o.events.clear();
  for (int32_t version : {429, 431, 400}) {
    o.version = version;
    EXPECT_FALSE(loads(o)) << version;
  }
  o.version = 430;
  // Types run from 0 to 11, so 12 is the first one refused.
  o.last = 12;
  EXPECT_FALSE(loads(o));
  o.last = 11;
  // Each type's numbers up to its last: alarms 12, steps 16, keys 128, collisions the objects
  // of the list, triggers the triggers.
  struct Case {
    int32_t type, number;
    bool loads;
  } cases[] = {
      {0, 0, true},   {0, 1, false},  {2, 12, true},          {2, 13, false}, {3, 16, true},
      {3, 17, false}, {5, 128, true}, {9, 129, false},        {4, 1, true},   {4, 2, false},
      {11, 0, true},  {11, 1, false}, {8, 2147483647, false},
  };
  for (const Case& c : cases) {
    o.events = {{c.type, c.number, {CodeAction("x = 1")}}};
    EXPECT_EQ(loads(o), c.loads) << c.type << " " << c.number;
  }
  // A damaged event inside the record.
  o.events = {{3, 0, {CodeAction("x = 1")}}};
  // Step event 0 is within range, so the action's version alone makes this load fail.
  o.events[0].actions[0].version = 441;
  EXPECT_FALSE(loads(o));
}

TEST_F(Objects, EventsThroughParents) {
  RWorld& w = World();
  // 0 <- 1 <- 2, and 3 <- 4; 5 is empty.
  Make({-1, 0, 1, -1, 3, -2});
  Add(0, etStep, 0);
  w.Object_List.Get(1)->CreateEvent(etStep, 0);  // stored without actions: the parent's runs
  Add(1, etAlarm, 2);
  Add(3, etCollision, 0);
  Add(4, etCollision, 2);
  EXPECT_EQ(Defining(2, etStep, 0), 0);
  EXPECT_EQ(Defining(1, etStep, 0), 0);
  EXPECT_EQ(Defining(2, etAlarm, 2), 1);
  // The search only climbs: an event of child 1 is not found from its parent 0.
  EXPECT_EQ(Defining(0, etAlarm, 2), -1);
  EXPECT_EQ(Defining(5, etStep, 0), -1);
  EXPECT_EQ(Defining(9, etStep, 0), -1);
  // Collisions: own chain with the other object, then with its parent, and so on.
  EXPECT_EQ(Defining(4, etCollision, 2), 4);
  // Neither 4 nor its parent 3 has an event with 1 itself, so the other side moves up to 0 and the
  // chain 4, 3 is tried again.
  EXPECT_EQ(Defining(4, etCollision, 1), 3);  // 1's parent 0, defined by 3
  EXPECT_EQ(Defining(3, etCollision, 2), 3);
  EXPECT_EQ(Defining(3, etCollision, 3), -1);
  // Object 3 has an event with 0, but the search from 0 looks only at events held by 0 and its
  // parents.
  EXPECT_EQ(Defining(0, etCollision, 1), -1);

  CObject& grandchild = *w.Object_List.Get(2);
  EXPECT_TRUE(grandchild.HasEventRecursive(etStep));
  EXPECT_FALSE(grandchild.HasEventRecursive(etCollision));
  EXPECT_NE(grandchild.GetEventRecursive(etAlarm, 2), nullptr);
  EXPECT_TRUE(grandchild.IsDecendentOf(0));
  EXPECT_TRUE(grandchild.IsDecendentOf(1));
  EXPECT_FALSE(grandchild.IsDecendentOf(2));
  EXPECT_FALSE(w.Object_List.Get(0)->IsDecendentOf(2));
  EXPECT_FALSE(grandchild.IsDecendentOf(-1));

  EXPECT_EQ(grandchild.CreateEvent(12, 0), nullptr);
  EXPECT_EQ(grandchild.CreateEvent(-1, 0), nullptr);
  EXPECT_EQ(grandchild.CreateEvent(0, -1), nullptr);
  EXPECT_EQ(grandchild.GetEventDirect(12, 0), nullptr);
  EXPECT_EQ(grandchild.GetEventDirect(3, -1), nullptr);
}

TEST_F(Objects, ParentCyclesEndEveryWalk) {
  RWorld& w = World();
  // 0 -> 1 -> 2 -> 1, 3 its own parent.
  Make({1, 2, 1, 3});
  for (int32_t i = 0; i < 4; i++) {
    CObject& o = *w.Object_List.Get(i);
    EXPECT_EQ(o.GetEventRecursive(etStep, 0), nullptr);
    EXPECT_FALSE(o.HasEventRecursive(etDraw));
    EXPECT_FALSE(o.IsDecendentOf(5));
    // Both sides of a collision search climb parents, so each pairing here puts a cycle in at
    // least one of the two walks.
    EXPECT_EQ(Defining(i, etCollision, (i + 1) % 4), -1);
  }
  EXPECT_TRUE(w.Object_List.Get(1)->IsDecendentOf(1));
  EXPECT_TRUE(w.Object_List.Get(3)->IsDecendentOf(3));
  // Object 0 leads into the cycle of 1 and 2 but is not on it, so its walk never comes back to 0.
  EXPECT_FALSE(w.Object_List.Get(0)->IsDecendentOf(0));
  Object_BuildEventLists();
  EXPECT_TRUE(w.Object_ColPairs.empty());
}

TEST_F(Objects, PerEventListsAndCollisionPairs) {
  RWorld& w = World();
  // 0 <- 1, 2 empty, 3, 4, 5; two triggers.
  Make({-1, 0, -2, -1, -1, -1});
  w.Trigger_List.Clear();
  w.Trigger_List.AddEmpty();
  w.Trigger_List.AddEmpty();
  Add(0, etCreate, 0);
  Add(1, etStep, 16);
  w.Object_List.Get(3)->CreateEvent(etCreate, 0);  // without actions: not listed
  Add(5, etCollision, 3);
  Add(4, etCollision, 4);
  Add(0, etCollision, 5);
  Add(3, etTrigger, 1);
  Add(4, etKeyPress, 128);
  Object_BuildEventLists();
  using Row = std::vector<int32_t>;
  EXPECT_EQ(w.Object_EventList[etCreate].size(), 1u);
  // Object 1 is listed because it inherits the create event of 0.
  EXPECT_EQ(w.Object_EventList[etCreate][0], (Row{0, 1}));
  ASSERT_EQ(w.Object_EventList[etStep].size(), 17u);
  EXPECT_EQ(w.Object_EventList[etStep][16], (Row{1}));
  EXPECT_EQ(w.Object_EventList[etStep][0], Row{});
  // There is a row for each alarm number 0 to 12, though no object here has an alarm event.
  EXPECT_EQ(w.Object_EventList[etAlarm].size(), 13u);
  EXPECT_EQ(w.Object_EventList[etKeyPress][128], (Row{4}));
  EXPECT_TRUE(w.Object_EventList[etCollision].empty());
  ASSERT_EQ(w.Object_EventList[etTrigger].size(), 2u);
  EXPECT_EQ(w.Object_EventList[etTrigger][1], (Row{3}));
  // (3, 5) from 5's event alone; 4 with itself; 0 and 1 (through its parent) with 5.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (const TColPair& p : w.Object_ColPairs) pairs.emplace_back(p.obj1, p.obj2);
  // Each pair is held once with the smaller index first, so the event of 5 with 3 appears as (3,
  // 5).
  EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {1, 5}, {3, 5}, {4, 4}}));

  // A rebuild after a change starts afresh.
  w.Object_List.Delete(1);
  Object_BuildEventLists();
  EXPECT_EQ(w.Object_EventList[etCreate][0], (Row{0}));
  // With object 1 gone its inherited pair (1, 5) goes too, leaving three of the four.
  EXPECT_EQ(w.Object_ColPairs.size(), 3u);
}
