#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "run/Run_Handle_Collision.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "tests/run/Event_World.h"

namespace {

// Every object has a 10 x 10 sprite with a full rectangular mask, origin at its top left.
class CollisionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TBitmap32 bm(10, 10, 0xFFFFFFFF);
    Mask = std::make_unique<TMask>(&bm, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
    Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
      if (ind != 0) return false;
      spr = {1, Mask->BoundingBox(), 0, 0, Mask.get()};
      return true;
    };
    // reverse() turns self's horizontal speed round; x() writes self's id and x
    Code_Function_Add(
        "reverse",
        [](CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
          self->SetHSpeed(-self->hspeed());
        },
        0);
    Code_Function_Add(
        "x",
        [](CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
          World_Log +=
              std::to_string(self->i_id) + "@" + std::to_string(static_cast<int>(self->x())) + " ";
        },
        0);
  }
  void TearDown() override {
    WorldTest::TearDown();
    Mask.reset();
  }

  int32_t SpriteObject(bool solid) {
    const int32_t obj = AddObject();
    World().Object_List.Get(obj)->o_spriteindex = 0;
    World().Object_List.Get(obj)->o_solid = solid;
    return obj;
  }
  // An instance that moved from xprevious to x on the line y = 0 with that speed.
  CInstance* Moved(int32_t obj, double xprevious, double x) {
    CInstance* inst = room->AddInstance(x, 0, obj);
    inst->i_xprevious = xprevious;
    inst->i_yprevious = 0;
    inst->SetHSpeed(x - xprevious);
    return inst;
  }
  static std::string Id(const CInstance* i) { return std::to_string(i->i_id); }

  static inline std::unique_ptr<TMask> Mask;
};

// Solid instances are back at their previous positions before either event; after the events
// they move by their speeds unless that makes them touch again. Non-solid ones stay put.
TEST_F(CollisionTest, SolidInstancesAreSeparated) {
  struct Case {
    bool solid, reverse;
    double ax, bx;     // positions after the step
    const char* seen;  // where the events saw them
  } cases[] = {
      {true, false, 0, 30, "0 30"},  // moving on would touch again: back
      {true, true, -8, 46, "0 30"},  // reversed speeds move them apart
      {false, false, 8, 14, "8 14"},
      {false, true, 8, 14, "8 14"},
  };
  for (const Case& c : cases) {
    room->ClearInstances();
    World().Object_List.Clear();
    const int32_t p = SpriteObject(c.solid), q = SpriteObject(false);
    if (c.reverse) {
      AddActions(p, etCollision, q, FunctionAction("x"), FunctionAction("reverse"));
      AddActions(q, etCollision, p, FunctionAction("x"), FunctionAction("reverse"));
    } else {
      AddActions(p, etCollision, q, FunctionAction("x"));
      AddActions(q, etCollision, p, FunctionAction("x"));
    }
    Object_BuildCollisionPairs();
    CInstance* a = Moved(p, 0, 8);
    CInstance* b = Moved(q, 30, 14);
    World_Log.clear();
    Run_HandleCollisions(*room);
    const std::string seen = std::string(c.seen);
    EXPECT_EQ(World_Log, Id(a) + "@" + seen.substr(0, seen.find(' ')) + " " + Id(b) + "@" +
                             seen.substr(seen.find(' ') + 1) + " ")
        << c.solid << c.reverse;
    EXPECT_EQ(a->x(), c.ax) << c.solid << c.reverse;
    EXPECT_EQ(b->x(), c.bx) << c.solid << c.reverse;
  }
}

// Touching instances of one object each get one event per partner; a marked one takes no part,
// and apart ones get none.
TEST_F(CollisionTest, SameObjectPairsAreVisitedOnce) {
  const int32_t obj = SpriteObject(false);
  AddActions(obj, etCollision, obj, FunctionAction("who"));
  Object_BuildCollisionPairs();
  CInstance* a = room->AddInstance(0, 0, obj);
  CInstance* b = room->AddInstance(5, 0, obj);
  CInstance* c = room->AddInstance(8, 0, obj);
  room->AddInstance(4, 0, obj)->SetMarked(true);
  room->AddInstance(100, 0, obj);
  Run_HandleCollisions(*room);
  const std::string ia = Id(a), ib = Id(b), ic = Id(c);
  EXPECT_EQ(World_Log, ia + "/" + ib + " " + ib + "/" + ia + " " + ia + "/" + ic + " " + ic + "/" +
                           ia + " " + ib + "/" + ic + " " + ic + "/" + ib + " ");
}

// An instance destroyed by its own collision event still gets the second event of that pair, and
// no further ones.
TEST_F(CollisionTest, AnInstanceMarkedByItsEventStopsColliding) {
  Code_Function_Add(
      "destroy",
      [](CInstance* self, CInstance*, int32_t, RValue*, RValue&) { self->SetMarked(true); }, 0);
  const int32_t obj = SpriteObject(false), killer = SpriteObject(false);
  AddActions(obj, etCollision, killer, FunctionAction("who"), FunctionAction("destroy"));
  AddActions(killer, etCollision, obj, FunctionAction("who"));
  Object_BuildCollisionPairs();
  CInstance* a = room->AddInstance(0, 0, obj);
  CInstance* k1 = room->AddInstance(2, 0, killer);
  room->AddInstance(4, 0, killer);
  Run_HandleCollisions(*room);
  EXPECT_EQ(World_Log, Id(a) + "/" + Id(k1) + " " + Id(k1) + "/" + Id(a) + " ");
}

}  // namespace
