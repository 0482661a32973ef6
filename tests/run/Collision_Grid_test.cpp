// The collision step and the place and collision queries against plain walks over every
// instance, on random worlds whose events move, create, change, destroy and deactivate instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "run/Event_Action.h"
#include "run/Run_Command.h"
#include "run/Run_Handle_Collision.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/resources/Room_Main.h"
#include "tests/run/Event_World.h"

namespace {

// The collision step as a walk over every pair, the reference for the engine's.
void MoveBack(CInstance& inst) {
  inst.SetPosition(inst.i_xprevious, inst.i_yprevious);
  inst.SetPathPosition(inst.pathpositionprevious());
}
void MoveBySpeed(CInstance& inst) {
  inst.SetPosition(inst.x() + inst.hspeed(), inst.y() + inst.vspeed());
}
// Both instances go back to their previous positions if either is solid, before the events run, so
// the events see them apart. Both events are called whatever the first one did, and the object
// index passed to the second is read after the first has run.
void Collide(CInstance& a, CInstance& b) {
  // Taken once before the events, so an event that changes a solid flag or an object does not
  // change how this pair is finished.
  const bool solid = a.i_solid || b.i_solid;
  if (solid) {
    MoveBack(a);
    MoveBack(b);
  }
  Event_Perform(&a, &b, etCollision, b.objectindex());
  Event_Perform(&b, &a, etCollision, a.objectindex());
  if (!solid) return;
  a.Adapt_Path();
  b.Adapt_Path();
  MoveBySpeed(a);
  MoveBySpeed(b);
  // Say two 10-wide solids moved from 0 to 8 and from 30 to 14. They went back to 0 and 30, and
  // with unchanged speeds 8 and -16 they land on 8 and 14, touch again and return to 0 and 30. Had
  // the events reversed the speeds, they would end at -8 and 46.
  if (a.Collision_Instance(b, true)) {
    MoveBack(a);
    MoveBack(b);
  }
}
void ReferenceCollisions() {
  CRoom* room = World().Run_CurrentRoom;
  for (const TColPair& pair : World().Object_ColPairs) {
    const bool same = pair.obj1 == pair.obj2;
    // Read once, so instances that events add to obj1 get no turn as a in this pair, while nb is
    // read anew for each a and can take them in as partners. Events can also shorten these lists,
    // hence the null checks on a and b.
    const int32_t na = room->Obj_Number(pair.obj1);
    for (int32_t ia = 0; ia < na; ia++) {
      CInstance* a = room->Obj_Instance(pair.obj1, ia);
      if (!a || a->marked()) continue;
      const int32_t nb = room->Obj_Number(pair.obj2);
      // For an object against itself, starting at ia gives each couple one visit: with three
      // instances, 0-1, 0-2 and 1-2. The start includes ia itself, and this loop has no test for
      // that or for instances marked meanwhile; both are left to Collision_Instance.
      for (int32_t ib = same ? ia : 0; ib < nb; ib++) {
        CInstance* b = room->Obj_Instance(pair.obj2, ib);
        if (b && a->Collision_Instance(*b, true)) Collide(*a, *b);
      }
    }
  }
}

// Owns the mask, while TestSprite hands out a plain pointer to it, so the entry must stay in
// Sprites as long as instances may be tested for collision.
struct RTestSprite {
  std::unique_ptr<TMask> mask;
  int32_t xorig, yorig;
};
std::vector<RTestSprite> Sprites;
// The effects share this one generator, so an event run out of turn shifts the draws of those
// after it and the mismatch spreads into the log and the state.
std::mt19937 Chaos;  // what the events do; seeded alike for both runs
int32_t ObjectCount = 0;

bool TestSprite(int32_t ind, int32_t, RInstanceSprite& spr) {
  // Index -1 stands for no sprite and gets false, as does an index past the end.
  if (ind < 0 || ind >= static_cast<int32_t>(Sprites.size())) return false;
  const RTestSprite& s = Sprites[static_cast<size_t>(ind)];
  spr = {1, s.mask->BoundingBox(), s.xorig, s.yorig, s.mask.get()};
  return true;
}

// COLLISION_SEEDS overrides how many worlds a test makes.
uint32_t Seeds(uint32_t n) {
  const char* env = std::getenv("COLLISION_SEEDS");
  // The tests end with minimum hit counts, so an override has to leave enough worlds: the step
  // test needs at least 201, since a world adds at most one to its count.
  return env ? static_cast<uint32_t>(std::atoi(env)) : n;
}

// Gives 0 to n - 1, so n must be at least 1. ObjectCount is at least 1 once a world is made.
int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Chaos); }
double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(Chaos); }

void Log(const std::string& text) { World_Log += text + " "; }
std::string Id(const CInstance* inst) { return inst ? std::to_string(inst->i_id) : "-"; }

// What the events can do to self, other and the room.
void Jump(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  self->SetPosition(self->x() + Real(-12, 12), self->y() + Real(-12, 12));
}
void Flip(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  // After a solid pair was moved back, the reversed speeds carry the instance away from its
  // partner instead of into it again.
  self->SetHSpeed(-self->hspeed());
  self->SetVSpeed(-self->vspeed());
}
void Kill(CInstance*, CInstance* other, int32_t, RValue*, RValue&) { Instance_Destroy(other); }
void Spawn(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  // Returns before drawing from Chaos or logging. Worlds start with at most 399 instances, so
  // there is room for spawning, but spawned instances that spawn in turn are held at this limit.
  if (World().Run_CurrentRoom->Number() >= 500) return;  // the worlds stay small
  Log("+" +
      Id(Instance_Create(self->x() + Real(-20, 20), self->y() + Real(-20, 20), Pick(ObjectCount))));
}
void Morph(CInstance*, CInstance* other, int32_t, RValue*, RValue&) {
  Instance_Change(other, Pick(ObjectCount), false);
}
void Shape(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  self->SetImageScaleX(Real(-2, 2));
  self->SetImageAngle(Real(0, 360));
  // With three sprites Pick(4) gives 0 to 3, so the index runs from -1, no sprite, to 2.
  self->SetSpriteIndex(Pick(static_cast<int>(Sprites.size()) + 1) - 1);
}
void Sleep(CInstance*, CInstance* other, int32_t, RValue*, RValue&) {
  other->i_deactivated = true;
  // Takes the instance out of the active ones in the middle of the step, so the walk over the
  // pairs goes on with changed lists.
  World().Run_CurrentRoom->UpdateActive();
}
// Asks the queries from inside a collision event, when instances have just moved or been changed.
// The answers go into the log, so both runs must give the same ones at the same moment.
void Probe(CInstance* self, CInstance*, int32_t, RValue*, RValue&) {
  const double x = self->x() + Real(-16, 16), y = self->y() + Real(-16, 16);
  Log("?" + std::to_string(Instance_PlaceFree(self, x, y)) +
      Id(Instance_Place(self, x, y, Instance_All)) +
      Id(Instance_CollisionRectangle(self, x, y, x + 20, y + 10, Instance_All, true, true)));
}

class CollisionGridTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Instance_World.sprite = TestSprite;
    using TRoutinePtr = void (*)(CInstance*, CInstance*, int32_t, RValue*, RValue&);
    // MakeObjects picks effects by these names, so a new one has to be added to its kEffects as
    // well.
    const std::pair<const char*, TRoutinePtr> effects[] = {
        {"jump", Jump},   {"flip", Flip},   {"kill", Kill},   {"spawn", Spawn},
        {"morph", Morph}, {"shape", Shape}, {"sleep", Sleep}, {"probe", Probe}};
    for (auto [name, fn] : effects) Code_Function_Add(name, fn, 0);
  }
  void TearDown() override {
    // The base class goes first, while the masks that TestSprite points into still exist.
    WorldTest::TearDown();
    Sprites.clear();
  }

  // Sprites of random sizes and origins: boxes, ellipses, diamonds and precise ones from random
  // pixels.
  static void MakeSprites(std::mt19937& random) {
    Sprites.clear();
    const int n = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < n; i++) {
      const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 40);
      TBitmap32 bm(w, h);
      for (int p = 0; p < w * h; p++) bm.Data()[p] = random() % 3 ? 0xFF000000 : 0;
      const int kind = static_cast<int>(random() % 4);
      // The remainders by w + 1 and h + 1 let the origin lie on the far edge too: a width of 10
      // gives 0 to 10.
      Sprites.push_back({std::make_unique<TMask>(&bm, MASK_BOX_AUTOMATIC, TRect{}, kind, 0),
                         static_cast<int32_t>(random() % (w + 1)),
                         static_cast<int32_t>(random() % (h + 1))});
    }
  }

  // Objects with parents, sprites and solid flags; collision events whose actions log and do
  // some of the above.
  static void MakeObjects(std::mt19937& random, bool effects) {
    // The code below uses 0 to ObjectCount - 1 as object indices, so objects of an earlier world
    // must be gone first.
    World().Object_List.Clear();
    ObjectCount = 1 + static_cast<int>(random() % 4);
    static const char* kEffects[] = {"jump",  "flip",  "kill",  "spawn",
                                     "morph", "shape", "sleep", "probe"};
    for (int o = 0; o < ObjectCount; o++) {
      // A parent is taken from the objects already added, so the parents cannot form a cycle. The
      // first object has none.
      const int32_t obj =
          AddObject(o > 0 && random() % 3 == 0 ? static_cast<int32_t>(random() % o) : -1);
      World().Object_List.Get(obj)->o_spriteindex =
          static_cast<int32_t>(random() % (Sprites.size() + 1)) - 1;
      World().Object_List.Get(obj)->o_solid = random() % 3 == 0;
      World().Object_List.Get(obj)->o_depth = static_cast<int32_t>(random() % 3);
    }
    for (int o = 0; o < ObjectCount; o++)
      for (int t = 0; t < ObjectCount; t++) {
        // Both orders of two objects are drawn separately, so a pair may have an event on both
        // sides, on one or on neither.
        if (random() % 2) continue;
        std::vector<CAction> actions;
        // Comes first in the list, so an event is logged even if it has no effect action, and a
        // non-empty log shows that something collided.
        actions.push_back(FunctionAction("who"));
        // Effects that change the world are rare, so that worlds keep many instances.
        if (effects)
          for (const char* e : kEffects)
            if (random() % 8 == 0) actions.push_back(FunctionAction(e));
        AddActions(o, etCollision, t, std::move(actions));
      }
    // Has to follow the last AddActions, as it builds the pairs from the events;
    // ReferenceCollisions walks the result.
    Object_BuildCollisionPairs();
  }

  // Instances spread over a room of a random size, some moved, scaled, rotated or marked.
  void MakeInstances(std::mt19937& random) {
    const int n = static_cast<int>(random() % 400);
    // Room of a random shape with 200 to 3,000 pixels per instance: from many partners each to few.
    const double w = 32 + random() % 2000;
    // Area divided by width: 300 instances at 1,000 pixels each in a width of 1,000 give a height
    // of 300. The minimum of 32 covers worlds with few instances or none.
    const double h = std::max(32.0, n * static_cast<double>(200 + random() % 2800) / w);
    // The repeated values are weights: three picks in seven leave the scale at 1, and likewise the
    // angle at 0. The remainder by 7 below must match both array lengths.
    static const double kScales[] = {1, 1, 1, 0.5, 2, -1, 1.7};
    static const double kAngles[] = {0, 0, 0, 90, 45, 33.3, 200};
    for (int i = 0; i < n; i++) {
      CInstance* inst = room->AddInstance(std::uniform_real_distribution<double>(0, w)(random),
                                          std::uniform_real_distribution<double>(0, h)(random),
                                          static_cast<int32_t>(random() % ObjectCount));
      inst->SetImageScaleX(kScales[random() % 7]);
      inst->SetImageScaleY(kScales[random() % 7]);
      inst->SetImageAngle(kAngles[random() % 7]);
      inst->i_xprevious = inst->x() + static_cast<double>(random() % 9) - 4;
      inst->i_yprevious = inst->y() + static_cast<double>(random() % 9) - 4;
      // The speed is the step just made, so moving back and then by speed ends where the instance
      // stands now: from 97 to 100 the speed is 3. A solid pair thus touches again unless an event
      // changed something.
      inst->SetHSpeed(inst->x() - inst->i_xprevious);
      inst->SetVSpeed(inst->y() - inst->i_yprevious);
      inst->SetMarked(random() % 20 == 0);
    }
  }

  // The world made from the seed.
  void MakeWorld(uint32_t seed, bool effects) {
    std::mt19937 random(seed);
    room = std::make_unique<CRoom>();
    World().Run_CurrentRoom = room.get();
    // The ids appear in the log and the state, so both runs of a seed must number their instances
    // from the same start.
    World().Instance_LastId = 100000;
    // The order matters: objects draw their sprite index from the number of sprites, and instances
    // draw their object from ObjectCount.
    MakeSprites(random);
    MakeObjects(random, effects);
    MakeInstances(random);
    Chaos.seed(seed);
    World_Log.clear();
  }

  // Every instance, active and deactivated, in array order.
  std::string State() const {
    std::string s;
    auto add = [&s](const CInstance* i) {
      s += std::to_string(i->i_id) + ":" + std::to_string(i->objectindex()) + "@" +
           std::to_string(i->x()) + "," + std::to_string(i->y()) + (i->marked() ? "m" : "") + " ";
    };
    for (int32_t i = 0; i < room->Number(); i++) add(room->GetInstance(i));
    // Separates active from deactivated instances, so one that is on the wrong side makes the
    // strings differ.
    s += "| ";
    for (int32_t i = 0; i < room->Number_Deact(); i++) add(room->GetInstanceDeact(i));
    return s;
  }
};

// The step finds the same pairs in the same order, and leaves the world in the same state.
TEST_F(CollisionGridTest, TheStepMatchesTheWalkOverEveryPair) {
  int withEvents = 0;
  for (uint32_t seed = 1; seed <= Seeds(400); seed++) {
    // Every fourth world has events that just log. The flag also decides how many numbers
    // MakeObjects draws, so both runs of a seed must pass the same value.
    MakeWorld(seed, seed % 4 != 0);
    Run_HandleCollisions(*room);
    // Copied now, because the next MakeWorld clears the log and replaces the room.
    const std::string log = World_Log, state = State();
    MakeWorld(seed, seed % 4 != 0);
    ReferenceCollisions();
    ASSERT_EQ(log, World_Log) << "seed " << seed;
    ASSERT_EQ(state, State()) << "seed " << seed;
    withEvents += !log.empty();
  }
  EXPECT_GT(withEvents, 200);  // the worlds are not all empty
}

// The queries through the grids against walks over every selected instance, each asked a few
// times between changes of the world (so the grids are built) and with random selectors.
TEST_F(CollisionGridTest, TheQueriesMatchTheWalkOverEveryInstance) {
  // Results are compared as pointers, so a query must return the same instance as this walk and
  // not merely some instance that is hit.
  auto first = [](int32_t obj, CInstance* self, bool notme, auto hit) {
    return Instance_Select(obj, [&](CInstance* c) { return !(notme && c == self) && hit(*c); });
  };
  auto place = [](CInstance* self, double x, double y, auto pick) {
    const double ox = self->x(), oy = self->y();
    // Self stands at the asked place just for the walk and is put back afterwards, so the next
    // queries see an unchanged world.
    self->SetPosition(x, y);
    CInstance* found = Instance_Select(pick.first, [&](CInstance* c) {
      return pick.second(*c) && c->Collision_Instance(*self, true);
    });
    self->SetPosition(ox, oy);
    return found;
  };
  int hits = 0;
  for (uint32_t seed = 1; seed <= Seeds(300); seed++) {
    MakeWorld(seed, false);
    std::mt19937 random(seed);
    for (int round = 0; round < 40 && room->Number() > 0; round++) {
      // A change of the world: moves, a new instance, a destroyed, deactivated or sorted one.
      switch (random() % 6) {
        case 0:
          for (int32_t i = 0; i < room->Number(); i += 1 + static_cast<int32_t>(random() % 5))
            room->GetInstance(i)->SetPosition(room->GetInstance(i)->x() + Real(-30, 30),
                                              room->GetInstance(i)->y());
          break;
        case 1: room->AddInstance(Real(0, 800), Real(0, 800), Pick(ObjectCount)); break;
        case 2:
          room->GetInstance(static_cast<int32_t>(random() % room->Number()))->SetMarked(true);
          break;
        case 3:
          room->GetInstance(static_cast<int32_t>(random() % room->Number()))->i_deactivated = true;
          room->UpdateActive();
          break;
        // A new order can change which of several touching instances is found first.
        case 4: room->SortInstances(); break;
        default: break;
      }
      // The deactivation above may have taken the last active instance, and the remainder by
      // Number() below needs at least one.
      if (room->Number() == 0) break;
      CInstance* self = room->GetInstance(static_cast<int32_t>(random() % room->Number()));
      for (int ask = 0; ask < 3; ask++) {
        // One third of the selectors are all instances, one twelfth (an eighth of the rest) the id
        // of self, and the others an object index.
        const int32_t obj = random() % 3 == 0   ? Instance_All
                            : random() % 8 == 0 ? self->i_id
                                                : static_cast<int32_t>(random() % ObjectCount);
        // Now and then where the instances without a sprite have their box.
        const bool nobox = random() % 10 == 0;
        const double x1 = nobox ? Instance_NoBox : Real(-50, 900),
                     y1 = nobox ? Instance_NoBox : Real(-50, 900);
        // The offsets may be negative, so the second corner can lie left of or above the first, as
        // with 100 and 60.
        const double x2 = x1 + Real(-60, 60), y2 = y1 + Real(-60, 60);
        const bool prec = random() % 2, notme = random() % 2;
        const std::string where =
            "seed " + std::to_string(seed) + " round " + std::to_string(round);
        CInstance* want = first(
            obj, self, notme, [&](const CInstance& c) { return c.Collision_Point(x1, y1, prec); });
        EXPECT_EQ(Instance_CollisionPoint(self, x1, y1, obj, prec, notme), want) << where;
        // Point hits and, further down, place hits are counted; the other shapes add nothing to
        // the total.
        hits += want != nullptr;
        EXPECT_EQ(
            Instance_CollisionRectangle(self, x1, y1, x2, y2, obj, prec, notme),
            first(obj, self, notme,
                  [&](const CInstance& c) { return c.Collision_Rectangle(x1, y1, x2, y2, prec); }))
            << where;
        EXPECT_EQ(
            Instance_CollisionEllipse(self, x1, y1, x2, y2, obj, prec, notme),
            first(obj, self, notme,
                  [&](const CInstance& c) { return c.Collision_Ellipse(x1, y1, x2, y2, prec); }))
            << where;
        EXPECT_EQ(Instance_CollisionLine(self, x1, y1, x2, y2, obj, prec, notme),
                  first(obj, self, notme,
                        [&](const CInstance& c) { return c.Collision_Line(x1, y1, x2, y2, prec); }))
            << where;
        EXPECT_EQ(Instance_AtPosition(x1, y1, obj),
                  first(obj, nullptr, false,
                        [&](const CInstance& c) { return c.Collision_Point(x1, y1, true); }))
            << where;
        const double px = self->x() + Real(-20, 20), py = self->y() + Real(-20, 20);
        auto any = [](const CInstance&) { return true; };
        // PlaceFree looks at solid instances alone while PlaceEmpty counts any, so a place can be
        // free without being empty.
        auto solid = [](const CInstance& c) { return c.i_solid; };
        CInstance* met = place(self, px, py, std::pair{obj, any});
        EXPECT_EQ(Instance_Place(self, px, py, obj), met) << where;
        hits += met != nullptr;
        EXPECT_EQ(Instance_PlaceEmpty(self, px, py),
                  !place(self, px, py, std::pair{Instance_All, any}))
            << where;
        EXPECT_EQ(Instance_PlaceFree(self, px, py),
                  !place(self, px, py, std::pair{Instance_All, solid}))
            << where;
      }
    }
  }
  EXPECT_GT(hits, 1000);  // the queries are not all empty
}

}  // namespace
