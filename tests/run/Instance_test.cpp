#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "code/Code_Exec.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

struct FakeSprite {
  int32_t count = 1;
  TRect bbox;
  int32_t xorig = 0, yorig = 0;
  std::shared_ptr<TMask> mask;
};

std::map<int32_t, FakeSprite> Sprites;

// A w x h sprite whose mask has the given shape over the whole image.
FakeSprite Shape(int w, int h, int xo, int yo, int kind, int32_t count = 1) {
  TBitmap32 bm(w, h, 0xFFFFFFFF);
  FakeSprite s;
  s.count = count;
  s.mask = std::make_shared<TMask>(&bm, MASK_BOX_FULL, TRect{}, kind, 0);
  s.bbox = s.mask->BoundingBox();
  s.xorig = xo;
  s.yorig = yo;
  return s;
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sprites.clear();
    Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
      auto it = Sprites.find(ind);
      if (it == Sprites.end()) return false;
      spr = {it->second.count, it->second.bbox, it->second.xorig, it->second.yorig,
             it->second.count > 0 ? it->second.mask.get() : nullptr};
      return true;
    };
    Sprites[0] = Shape(32, 32, 16, 16, MASK_RECTANGLE);
    Sprites[1] = Shape(32, 32, 16, 16, MASK_ELLIPSE);
    World().Object_List.Clear();
    AddObject(0, -1, 0, false, true, false);
    AddObject(1, -1, 0, false, true, false);
    World().Path_List.Clear();
  }
  void TearDown() override {
    Instance_ResetWorld();
    World().Path_List.Clear();
    World().Object_List.Clear();
  }

  static int32_t AddObject(int32_t sprite, int32_t mask, int32_t depth, bool solid, bool visible,
                           bool persistent) {
    const int32_t ind = World().Object_List.AddEmpty();
    CObject* o = World().Object_List.Get(ind);
    o->o_spriteindex = sprite;
    o->o_mask = mask;
    o->o_depth = depth;
    o->o_solid = solid;
    o->o_visible = visible;
    o->o_persistent = persistent;
    return ind;
  }

  // An open straight path through the points, at speed 100 everywhere.
  static int32_t AddPath(std::initializer_list<std::pair<double, double>> points) {
    int32_t ind = World().Path_List.AddEmpty();
    CPath* path = World().Path_List.Get(ind);
    path->SetClosed(false);
    for (auto [x, y] : points) path->AddPoint(x, y, 100);
    return ind;
  }
};

TEST_F(InstanceTest, CreateTakesTheObjectAndTheDefaults) {
  const int32_t object = AddObject(1, 0, 7, true, false, true);
  CInstance inst(10, 20, 100005, object);
  EXPECT_EQ(inst.i_id, 100005);
  EXPECT_EQ(inst.spriteindex(), 1);
  EXPECT_EQ(inst.maskindex(), 0);
  EXPECT_EQ(inst.depth(), 7);
  EXPECT_EQ(inst.obj(), World().Object_List.Get(object));
  EXPECT_TRUE(inst.i_solid);
  EXPECT_FALSE(inst.visible());
  EXPECT_TRUE(inst.i_persistent);
  EXPECT_EQ(inst.x(), 10);
  EXPECT_EQ(inst.i_ystart, 20);
  EXPECT_EQ(inst.i_yprevious, 20);
  EXPECT_EQ(inst.i_gravitydir, 270);
  EXPECT_EQ(inst.i_imageblend, 0xFFFFFFu);
  EXPECT_EQ(inst.pathindex(), -1);
  EXPECT_EQ(inst.i_timelineindex, -1);
  for (int i = 0; i < Instance_AlarmCount; ++i) EXPECT_EQ(inst.GetAlarm(i), -1);
  EXPECT_EQ(inst.GetAlarm(12), -1);
  inst.SetAlarm(12, 5);  // ignored
  inst.SetAlarm(11, 5);
  EXPECT_EQ(inst.GetAlarm(11), 5);

  CInstance none(0, 0, 1, 42);  // no such object: zero values
  EXPECT_EQ(none.spriteindex(), 0);
  EXPECT_EQ(none.maskindex(), 0);
  EXPECT_FALSE(none.visible() || none.i_solid || none.i_persistent);
  EXPECT_EQ(none.objectindex(), 42);
  EXPECT_EQ(none.obj(), nullptr);
}

// Instances share blocks of slots: a freed slot serves a new instance, which starts afresh, and
// no two live instances overlap, across blocks too.
TEST_F(InstanceTest, FreedSlotsServeNewInstancesAfresh) {
  std::vector<std::unique_ptr<CInstance>> live;
  for (int32_t i = 0; i < 3000; ++i)
    live.push_back(std::make_unique<CInstance>(i, 0, 100000 + i, 0));
  for (size_t i = 0; i < live.size(); i += 2) {
    live[i]->i_vars.SetVar(100001, 3, Code_Real(9));
    live[i]->SetDepth(99);
    live[i].reset();
  }
  for (size_t i = 0; i < live.size(); i += 2)
    live[i] = std::make_unique<CInstance>(-1, -2, 200000, 1);
  std::vector<uintptr_t> starts;
  for (size_t i = 0; i < live.size(); ++i) {
    const CInstance& inst = *live[i];
    starts.push_back(reinterpret_cast<uintptr_t>(&inst));
    EXPECT_EQ(starts.back() % alignof(CInstance), 0u);
    if (i % 2) continue;
    EXPECT_EQ(inst.x(), -1);
    EXPECT_EQ(inst.depth(), 0);
    EXPECT_EQ(inst.spriteindex(), 1);
    EXPECT_EQ(inst.i_vars.Count(), 0);
  }
  std::sort(starts.begin(), starts.end());
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_GE(starts[i] - starts[i - 1], sizeof(CInstance));
}

TEST_F(InstanceTest, DeletedObjectLeavesTheInstanceUsable) {
  CInstance inst(0, 0, 1, 1);
  EXPECT_NE(inst.obj(), nullptr);
  World().Object_List.Delete(1);
  EXPECT_EQ(inst.obj(), nullptr);
  EXPECT_EQ(inst.objectindex(), 1);
  inst.SetObjectIndex(1);  // nothing else changes
  EXPECT_EQ(inst.spriteindex(), 1);
  EXPECT_TRUE(inst.visible());
}

TEST_F(InstanceTest, DirectionAndSpeedConversions) {
  struct Case {
    double h, v, direction, speed;
  } cases[] = {
      {0, 4, 270, 4},
      {-3, 0, 180, 3},
      {0, -2, 90, 2},
      {0, 0, 0, 0},
      {3, -3, 45, 4.242640687119285},
      {2.99995, 0, 0, 3},
      {2.9998, 0, 0, 2.9998},
      {-1, 1, 225, 1.4142135623730951},
  };
  for (const Case& c : cases) {
    CInstance inst;
    inst.SetHSpeed(c.h);
    inst.SetVSpeed(c.v);
    EXPECT_DOUBLE_EQ(inst.direction(), c.direction) << c.h << "," << c.v;
    EXPECT_DOUBLE_EQ(inst.speed(), c.speed) << c.h << "," << c.v;
  }
  CInstance inst;
  inst.SetDirection(370);
  EXPECT_EQ(inst.direction(), 10);
  inst.SetDirection(-90);
  EXPECT_EQ(inst.direction(), 270);
  inst.SetDirection(0);
  inst.SetSpeed(-2);
  EXPECT_EQ(inst.hspeed(), -2);
  EXPECT_EQ(inst.vspeed(), 0);  // snapped, not -0.0000...
  inst.SetDirection(90);
  EXPECT_EQ(inst.hspeed(), 0);
  EXPECT_EQ(inst.vspeed(), 2);
  inst.SetDirection(-1e-20);  // stays inside [0, 360)
  EXPECT_LT(inst.direction(), 360);
}

TEST_F(InstanceTest, FrictionAndGravity) {
  struct Case {
    double speed, friction, after;
  } cases[] = {{0.3, 0.5, 0}, {-0.3, 0.5, 0},  {0, 0.5, 0},
               {2, 0.5, 1.5}, {-2, 0.5, -1.5}, {2, -0.5, 2.5}};
  for (const Case& c : cases) {
    CInstance inst;
    inst.SetDirection(30);
    inst.SetSpeed(c.speed);
    inst.SetFriction(c.friction);
    inst.Adapt_Speed();
    EXPECT_DOUBLE_EQ(inst.speed(), c.after) << c.speed << " " << c.friction;
    EXPECT_EQ(inst.direction(), 30);
  }
  CInstance falling;
  falling.SetGravity(0.5);
  falling.Adapt_Speed();
  falling.Adapt_Speed();
  EXPECT_EQ(falling.vspeed(), 1);
  EXPECT_NEAR(falling.hspeed(), 0, 1e-12);
  EXPECT_EQ(falling.direction(), 270);
  EXPECT_EQ(falling.speed(), 1);
}

TEST_F(InstanceTest, SpriteChangeKeepsOrResetsTheImage) {
  Sprites[2] = Shape(8, 8, 0, 0, MASK_RECTANGLE, 3);
  CInstance inst;
  inst.i_imageindex = 4.5;
  inst.SetSpriteIndex(2);
  EXPECT_EQ(inst.i_imageindex, 0);
  inst.i_imageindex = 2.9;
  inst.SetSpriteIndex(2);
  EXPECT_EQ(inst.i_imageindex, 2.9);
  inst.i_imageindex = -1.5;
  inst.SetSpriteIndex(9);  // no such sprite: a negative index stays
  EXPECT_EQ(inst.i_imageindex, -1.5);
  EXPECT_EQ(inst.imagenumber(), 0);
}

TEST_F(InstanceTest, BoundingBoxes) {
  Sprites[4] = Shape(64, 32, 0, 0, MASK_RECTANGLE);
  struct Case {
    int32_t sprite;
    double x, y, sx, sy, angle;
    TRect box;
  } cases[] = {
      {0, 100, 100, 1, 1, 0, {84, 84, 115, 115}},
      {0, 100.5, 101.5, 1, 1, 0, {84, 86, 116, 116}},  // halves to even
      {0, 100, 100, -1, 1, 0, {83, 84, 116, 115}},     // mirrored: sides swapped
      {0, 100, 100, 2, 0.5, 0, {68, 92, 131, 107}},
      {4, 100, 100, 1, 1, 90, {100, 37, 131, 100}},  // pointing up
      {4, 100, 100, 1, 1, 180, {37, 69, 100, 100}},
      {7, 100, 100, 1, 1, 0, {-100000, -100000, -100000, -100000}},  // no sprite
  };
  for (const Case& c : cases) {
    CInstance inst;
    inst.SetSpriteIndex(c.sprite);
    inst.SetImageScaleX(c.sx);
    inst.SetImageScaleY(c.sy);
    inst.SetImageAngle(c.angle);
    inst.SetPosition(c.x, c.y);
    EXPECT_EQ(inst.bbox(), c.box) << c.sprite << " " << c.x << " " << c.sx << " " << c.angle;
  }
  CInstance masked;
  masked.SetSpriteIndex(7);
  masked.SetMaskIndex(0);  // the mask sprite gives the box
  EXPECT_EQ(masked.bbox(), (TRect{-16, -16, 15, 15}));
}

TEST_F(InstanceTest, SpritesComeFromTheSpriteList) {
  RWorld& w = World();
  Instance_ResetWorld();
  w.Sprite_List.Clear();
  const int32_t ind = w.Sprite_List.AddEmpty();
  w.Sprite_List.Get(ind)->SetXOrigin(4);
  CInstance inst(10, 20, 1, 0);
  inst.SetSpriteIndex(ind);
  EXPECT_EQ(inst.bbox(), (TRect{6, 20, 6, 20}));
  EXPECT_EQ(inst.imagenumber(), 0);
  EXPECT_FALSE(inst.Collision_Point(6, 20, true));  // no sub-images
  w.Sprite_List.Delete(ind);
  inst.SetSpriteIndex(ind);
  EXPECT_EQ(inst.bbox().Left, Instance_NoBox);
  w.Sprite_List.Clear();
}

// The box is worked out when it is read, but from the sprite as it stood at the last change of
// the instance: a sprite reshaped, deleted or made in between changes only what later writers give.
TEST_F(InstanceTest, TheBoxIsTheOneTheLastWriterLeft) {
  RWorld& w = World();
  Instance_ResetWorld();
  w.Sprite_List.Clear();
  const int32_t ind = w.Sprite_List.AddEmpty();
  CSprite& sprite = *w.Sprite_List.Get(ind);
  sprite.SetXOrigin(4);
  CInstance inst(10, 20, 1, 0);
  inst.SetSpriteIndex(ind);
  inst.SetPosition(30, 20);
  sprite.SetXOrigin(0);
  EXPECT_EQ(inst.bbox(), (TRect{26, 20, 26, 20}));  // the origin of 4 the move saw
  inst.SetPosition(40, 20);
  EXPECT_EQ(inst.bbox(), (TRect{40, 20, 40, 20}));
  sprite.SetBoundingBox(TRect{0, 0, 9, 4});
  inst.SetImageScaleX(2);
  EXPECT_EQ(inst.bbox(), (TRect{40, 20, 59, 24}));
  inst.SetPosition(50, 20);
  w.Sprite_List.Delete(ind);
  EXPECT_EQ(inst.bbox(), (TRect{50, 20, 69, 24}));
  inst.SetPosition(60, 20);
  EXPECT_EQ(inst.bbox().Left, Instance_NoBox);
  // A sprite made at the index it names reaches it at its next change.
  CInstance later(10, 20, 2, 0);
  later.SetSpriteIndex(ind + 1);
  later.SetPosition(20, 20);
  const int32_t made = w.Sprite_List.AddEmpty();
  ASSERT_EQ(made, ind + 1);
  EXPECT_EQ(later.bbox().Left, Instance_NoBox);
  later.SetPosition(21, 20);
  EXPECT_EQ(later.bbox(), (TRect{21, 20, 21, 20}));
  // A copy reads what its original would.
  later.SetPosition(22, 20);
  w.Sprite_List.Get(made)->SetYOrigin(5);
  CInstance copy;
  copy.Assign(later);
  EXPECT_EQ(copy.bbox(), (TRect{22, 20, 22, 20}));
  w.Sprite_List.Clear();
}

TEST_F(InstanceTest, PointAndRectangleTests) {
  CInstance inst(100, 100, 1, 0);  // box 84..115
  EXPECT_TRUE(inst.Collision_Point(115.5, 100, false));
  EXPECT_FALSE(inst.Collision_Point(116, 100, false));
  EXPECT_TRUE(inst.Collision_Point(84, 84, true));
  EXPECT_FALSE(inst.Collision_Point(83.9, 100, false));
  EXPECT_TRUE(inst.Collision_Rectangle(120, 120, 115.5, 115.5, false));  // corners in any order
  EXPECT_FALSE(inst.Collision_Rectangle(116, 0, 200, 200, false));
  EXPECT_TRUE(inst.Collision_Rectangle(0, 0, 84, 84, true));

  CInstance round(100, 100, 2, 1);  // an ellipse mask over the same box
  EXPECT_TRUE(round.Collision_Point(85, 85, false));
  EXPECT_FALSE(round.Collision_Point(85, 85, true));
  EXPECT_TRUE(round.Collision_Point(100, 100, true));
  EXPECT_FALSE(round.Collision_Rectangle(0, 0, 86, 86, true));

  inst.SetMarked(true);
  EXPECT_FALSE(inst.Collision_Point(100, 100, false));
  EXPECT_FALSE(inst.Collision_Rectangle(0, 0, 200, 200, false));

  Sprites[5] = Shape(32, 32, 16, 16, MASK_RECTANGLE, 0);  // a sprite without sub-images
  CInstance empty(100, 100, 3, 0);
  empty.SetSpriteIndex(5);
  EXPECT_TRUE(empty.Collision_Point(100, 100, false));
  EXPECT_FALSE(empty.Collision_Point(100, 100, true));
  CInstance none(100, 100, 4, 0);
  none.SetSpriteIndex(-1);
  EXPECT_FALSE(none.Collision_Point(-100000, -100000, true));
}

TEST_F(InstanceTest, EllipseAndLineTests) {
  CInstance inst(100, 100, 1, 0);  // box 84..115
  struct Case {
    double x1, y1, x2, y2;
    bool ellipse, line;
  } cases[] = {
      {40, 40, 88, 88, false, true},      // the ellipse misses the corner; the diagonal does not
      {40, 40, 92, 92, true, true},       // the ellipse reaches the corner
      {100.2, 0, 99.8, 200, true, true},  // one rounded x: tested as a rectangle
      {60, 100, 100, 60, true, false},    // the segment passes above the corner
      {60, 120, 100, 80, true, true},     // clipped at the left side, inside
      {200, 100, 0, 100, true, true},     // given right to left
      {116, 0, 300, 300, false, false},   // beyond the right edge
      {0, 130, 200, 110, true, false},    // below the box after clipping
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inst.Collision_Ellipse(c.x1, c.y1, c.x2, c.y2, false), c.ellipse)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(inst.Collision_Line(c.x1, c.y1, c.x2, c.y2, false), c.line)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  CInstance round(100, 100, 2, 1);
  EXPECT_TRUE(round.Collision_Line(0, 100, 200, 100, true));
  EXPECT_TRUE(round.Collision_Line(60, 112, 112, 60, false));
  EXPECT_FALSE(round.Collision_Line(60, 112, 112, 60, true));  // through the box corner only
  EXPECT_FALSE(round.Collision_Ellipse(40, 40, 92, 92, true));
  round.SetMarked(true);
  EXPECT_FALSE(round.Collision_Ellipse(0, 0, 200, 200, false));
  EXPECT_FALSE(round.Collision_Line(0, 100, 200, 100, false));
}

TEST_F(InstanceTest, InstanceTests) {
  CInstance a(100, 100, 1, 0), b(131, 100, 2, 0), c(132, 100, 3, 0);
  EXPECT_TRUE(a.Collision_Instance(b, false));  // boxes share column 115
  EXPECT_TRUE(a.Collision_Instance(b, true));
  EXPECT_FALSE(a.Collision_Instance(c, false));
  EXPECT_FALSE(a.Collision_Instance(a, false));
  CInstance round(129, 129, 4, 1);  // box corner over a's corner, ellipse away from it
  EXPECT_TRUE(a.Collision_Instance(round, false));
  EXPECT_FALSE(a.Collision_Instance(round, true));
  b.SetMarked(true);
  EXPECT_FALSE(a.Collision_Instance(b, false));
  EXPECT_FALSE(b.Collision_Instance(a, false));
}

// Boxes at the end of the 32-bit range: one past the right edge does not fit in 32 bits.
TEST_F(InstanceTest, BoxesAtTheEdgeOfTheRangeStillCollide) {
  const double edge = 2147483632;  // box 2147483616..2147483647 (INT32_MAX)
  CInstance a(edge, 100, 1, 0), b(edge - 8, 100, 2, 0);
  ASSERT_EQ(a.bbox().Right, 2147483647);
  EXPECT_TRUE(a.Collision_Instance(b, false));
  EXPECT_TRUE(b.Collision_Instance(a, true));
  EXPECT_TRUE(a.Collision_Point(2147483647.5, 115.5, false));
  EXPECT_FALSE(a.Collision_Point(2147483648, 100, false));
  EXPECT_TRUE(a.Collision_Rectangle(2147483647.5, 90, 2147483700, 110, false));
  EXPECT_TRUE(a.Collision_Line(2147483600, 100, 2147483700, 120, false));
  EXPECT_TRUE(a.Collision_Ellipse(2147483600, 60, 2147483700, 140, false));
  // An ellipse whose corners' sums leave the range, over the box's top-left corner only.
  EXPECT_TRUE(a.Collision_Ellipse(2147483590, 60, 2147483640, 90, false));
  EXPECT_FALSE(a.Collision_Ellipse(2147483560, 30, 2147483620, 85, false));
  // The masks are asked with figures that reach one past the edge and beyond.
  EXPECT_TRUE(a.Collision_Rectangle(2147483640, 90, 2147483700, 110, true));
  EXPECT_TRUE(a.Collision_Line(2147483600, 100, 2147483700, 110, true));
  EXPECT_TRUE(a.Collision_Ellipse(2147483600, 60, 2147483700, 140, true));
  CInstance round(edge, 100, 3, 1);  // the same box, an ellipse mask
  EXPECT_FALSE(
      round.Collision_Rectangle(2147483646, 84, 2147483700, 85, true));  // the corner alone
  EXPECT_TRUE(round.Collision_Rectangle(2147483646, 99, 2147483700, 100, true));
  // Figures far beyond the range around an instance near the origin.
  CInstance c(100, 100, 4, 0);
  EXPECT_TRUE(c.Collision_Rectangle(0, 0, 3e9, 3e9, true));
  EXPECT_TRUE(c.Collision_Ellipse(-3e9, -3e9, 3e9, 3e9, true));
  EXPECT_TRUE(c.Collision_Line(90, -3e9, 110, 5e9, true));
}

TEST_F(InstanceTest, StartingAPath) {
  const int32_t line = AddPath({{10, 20}, {110, 20}});
  const int32_t dot = AddPath({{5, 5}});
  CInstance inst(0, 0, 1, 0);
  inst.Assign_Path(dot, 2, 1, 0, false, 0);
  EXPECT_EQ(inst.pathindex(), -1);
  inst.Assign_Path(line, 2, -1, 0, false, 0);
  EXPECT_EQ(inst.pathindex(), -1);
  inst.Assign_Path(99, 2, 1, 0, false, 0);
  EXPECT_EQ(inst.pathindex(), -1);
  EXPECT_EQ(inst.x(), 0);

  inst.Assign_Path(line, -2, 1, 0, false, 3);
  EXPECT_EQ(inst.pathindex(), line);
  EXPECT_EQ(inst.pathposition(), 1);
  EXPECT_EQ(inst.i_pathend, 3);

  // Backward and absolute: onto the last point, where the path's first point is drawn from then
  // on.
  const int32_t corner = AddPath({{0, 0}, {128, 0}, {128, 128}});
  CInstance back(7, 9, 3, 0);
  back.Assign_Path(corner, -8, 1, 0, false, 0);
  EXPECT_EQ(back.x(), 128);
  EXPECT_EQ(back.y(), 128);
  EXPECT_EQ(back.pathxstart(), 128);
  EXPECT_EQ(back.pathystart(), 128);
  back.Adapt_Path();
  EXPECT_EQ(back.x(), 256);
  EXPECT_EQ(back.y(), 248);

  CInstance rel(50, 60, 2, 0);
  rel.Assign_Path(line, 2, 1, 0, true, 0);
  EXPECT_EQ(rel.x(), 50);
  EXPECT_EQ(rel.pathystart(), 60);
}

TEST_F(InstanceTest, FollowingAPath) {
  const int32_t line = AddPath({{0, 0}, {100, 0}});
  CInstance inst(300, 300, 1, 0);
  inst.SetSpeed(3);
  inst.Assign_Path(line, 10, 1, 0, true, 0);
  EXPECT_FALSE(inst.Adapt_Path());
  EXPECT_DOUBLE_EQ(inst.x(), 310);
  EXPECT_EQ(inst.speed(), 0);
  EXPECT_EQ(inst.direction(), 0);

  CInstance turned(0, 0, 2, 0);  // turned a quarter: the path runs upward at double size
  turned.Assign_Path(line, 10, 2, 90, true, 0);
  turned.Adapt_Path();
  EXPECT_NEAR(turned.x(), 0, 1e-9);
  EXPECT_DOUBLE_EQ(turned.y(), -10);
  EXPECT_EQ(turned.direction(), 90);
  EXPECT_EQ(turned.speed(), 0);

  // Scale 0: a single point, no division by zero; the instance stays at its end at once.
  for (int32_t end : {0, 1, 2, 3}) {
    CInstance flat(5, 0, 3, 0);
    flat.Assign_Path(line, 10, 0, 0, true, end);
    for (int step = 0; step < 3; ++step) {
      EXPECT_EQ(flat.Adapt_Path(), end != 0 || step == 0) << end;
      EXPECT_EQ(flat.x(), 5) << end;
      EXPECT_EQ(flat.y(), 0) << end;
    }
    EXPECT_EQ(flat.pathindex(), end == 0 ? -1 : line);
  }
}

TEST_F(InstanceTest, PathEndActions) {
  const int32_t line = AddPath({{0, 0}, {100, 0}});
  struct Case {
    int32_t end;
    double start, speed;
    double position, pathspeed, x;
    int32_t index;
  } cases[] = {
      {3, 0.95, 10, 0.95, -10, 95, 0},  // reverse at 1.05
      {3, 0.03, -5, 0.02, 5, 2, 0},     // reverse at -0.02
      {1, 0.03, -5, 0.98, -5, 98, 0},   // restart at -0.02
      {1, 0.95, 10, 0.05, 10, 5, 0},    // restart at 1.05
      {0, 0.03, -5, 0, -5, 0, -1},      // stop on the first point
      {7, 0.95, 10, 1, 10, 100, -1},    // an unknown action stops as well
      {2, 0.95, 10, 0.05, 10, 105, 0},  // continue from the end point
      {2, 0.03, -5, 0.98, -5, -2, 0},   // continue backward from the first point
      // Exactly on the first point counts as past the last one, except for stopping.
      {1, 0.1, -10, -1, -10, 0, 0},
      {3, 0.1, -10, 2, -10, 100, 0},
      {2, 0.1, -10, -1, -10, 100, 0},
      {0, 0.1, -10, 0, -10, 0, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    CInstance inst(0, 0, 1, 0);
    inst.Assign_Path(line, c.speed, 1, 0, true, c.end);  // the path drawn from (0, 0)
    inst.SetPathPosition(c.start);
    EXPECT_TRUE(inst.Adapt_Path()) << i;
    EXPECT_NEAR(inst.pathposition(), c.position, 1e-9) << i;
    EXPECT_EQ(inst.pathspeed(), c.pathspeed) << i;
    EXPECT_NEAR(inst.x(), c.x, 1e-9) << i;
    EXPECT_EQ(inst.pathindex(), c.index == 0 ? line : -1) << i;
  }
}

// A closed square of length 256 followed backward at 8 lands on position 0 at step 32: restarting
// gives -1 there, so the end is passed again at steps 33 and 34.
TEST_F(InstanceTest, RestartingFromExactlyTheFirstPoint) {
  const int32_t square = World().Path_List.AddEmpty();
  for (auto [x, y] : {std::pair{0, 0}, {64, 0}, {64, 64}, {0, 64}})
    World().Path_List.Get(square)->AddPoint(x, y, 100);
  CInstance inst(0, 0, 1, 0);
  inst.Assign_Path(square, -8, 1, 0, true, 1);
  std::vector<int> ends;
  for (int step = 1; step <= 34; ++step) {
    if (inst.Adapt_Path()) ends.push_back(step);
    if (step == 32) {
      EXPECT_EQ(inst.pathposition(), -1);
    }
  }
  EXPECT_EQ(ends, (std::vector<int>{32, 33, 34}));
  EXPECT_EQ(inst.pathposition(), 0.9375);
  EXPECT_EQ(inst.x(), 0);
  EXPECT_EQ(inst.y(), 16);
}

TEST_F(InstanceTest, CopyContinuesThePath) {
  const int32_t line = AddPath({{0, 0}, {100, 0}});
  CInstance inst(0, 0, 100001, 0);
  inst.Assign_Path(line, 10, 1, 0, false, 1);
  inst.Adapt_Path();
  inst.SetAlarm(3, 9);
  inst.i_vars.SetVar(100000, 0, Code_Real(4));
  CInstance copy;
  copy.Assign(inst);
  inst.i_vars.SetVar(100000, 0, Code_Real(5));  // deep copy
  EXPECT_EQ(copy.i_id, 100001);
  EXPECT_EQ(copy.GetAlarm(3), 9);
  RValue v;
  ASSERT_TRUE(copy.i_vars.GetVar(100000, 0, v));
  EXPECT_EQ(v.val, 4);
  copy.Adapt_Path();
  inst.Adapt_Path();
  EXPECT_EQ(copy.x(), inst.x());
  EXPECT_EQ(copy.pathposition(), inst.pathposition());
}

TEST_F(InstanceTest, RecordRoundTrip) {
  CInstance blank;
  CStream s;
  blank.SaveToStream(s);
  EXPECT_EQ(s.Size(), 31 * 4 + 29 * 8 + 4 + 8);  // integers, reals, empty code, empty variables

  const int32_t line = AddPath({{0, 0}, {100, 0}});
  CInstance inst(12.5, -3, 100077, 1);
  inst.SetImageScaleX(-2);
  inst.SetImageAngle(30);
  inst.i_imageblend = 0x80FF00FF;
  inst.SetHSpeed(1.5);
  inst.SetFriction(0.25);
  inst.Assign_Path(line, 4, 2, 15, true, 2);
  inst.Adapt_Path();
  inst.SetAlarm(0, 30);
  inst.i_deactivated = true;
  inst.i_timelinerunning = true;
  inst.i_initcode = "x = 1;";
  inst.i_vars.SetVar(100003, 32001, Code_String("a"));
  CStream one;
  inst.SaveToStream(one);
  Sprites.clear();  // loading takes the box from the record
  one.SetPosition(0);
  CInstance back;
  ASSERT_TRUE(back.LoadFromStream(one));
  EXPECT_EQ(one.Position(), one.Size());
  EXPECT_EQ(back.bbox(), inst.bbox());
  EXPECT_EQ(back.i_imageblend, 0x80FF00FFu);
  EXPECT_EQ(back.i_initcode, "x = 1;");
  CStream two;
  back.SaveToStream(two);
  ASSERT_EQ(two.Size(), one.Size());
  EXPECT_EQ(0, std::memcmp(two.Memory(), one.Memory(), static_cast<size_t>(one.Size())));

  // The box is stored left, right, top, bottom after 4 + 4 + 6 * 8 + 4 + 4 + 14 * 8 bytes.
  one.SetPosition(4 + 4 + 6 * 8 + 4 + 4 + 14 * 8);
  EXPECT_EQ(one.ReadInteger(), inst.bbox().Left);
  EXPECT_EQ(one.ReadInteger(), inst.bbox().Right);
  EXPECT_EQ(one.ReadInteger(), inst.bbox().Top);

  CStream cut;
  cut.Write(one.Memory(), 100);
  cut.SetPosition(0);
  EXPECT_FALSE(back.LoadFromStream(cut));
}

TEST_F(InstanceTest, CodeRunsAgainstTheInstancesOfTheRoom) {
  RWorld& w = World();
  w.Instance_LastId = 100000;
  CRoom room;
  CInstance* a = room.AddInstance(0, 0, 0);
  CInstance* b = room.AddInstance(0, 0, 1);
  w.Run_CurrentRoom = &room;
  CCode code("speedy = 3; speedy += 4; with (-3) bar = 2; (" + std::to_string(b->i_id) +
                 ").bar += 5; return speedy * 2;",
             false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  const bool ran = Code_Execute(a, a, &code, result);
  w.Run_CurrentRoom = nullptr;
  ASSERT_TRUE(ran) << Script().Code_ErrorText;
  EXPECT_EQ(result.val, 14);
  RValue v;
  ASSERT_TRUE(a->i_vars.GetVar(Code_Variable_GetId("speedy"), 0, v));
  EXPECT_EQ(v.val, 7);
  ASSERT_TRUE(a->i_vars.GetVar(Code_Variable_GetId("bar"), 0, v));
  EXPECT_EQ(v.val, 2);
  ASSERT_TRUE(b->i_vars.GetVar(Code_Variable_GetId("bar"), 0, v));
  EXPECT_EQ(v.val, 7);
}

}  // namespace
