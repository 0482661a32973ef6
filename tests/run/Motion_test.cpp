#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "code/Script_Context.h"
#include "functions/Function_Game_Planning.h"
#include "run/Motion_Grid.h"
#include "run/Motion_Potential.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/resources/Path_Main.h"
#include "tests/run/Event_World.h"

namespace {

using TCell = std::pair<int32_t, int32_t>;

// Sprite 0 is a 10 x 10 box; sprite 1 is 20 x 20 with only its top-left quarter in the mask.
// Origins at the top left.
class MotionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TBitmap32 box(10, 10, 0xFFFFFFFF), corner(20, 20);
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 10; ++y) corner.SetPixel(x, y, 0xFFFFFFFF);
    Masks[0] = std::make_unique<TMask>(&box, MASK_BOX_FULL, TRect{}, MASK_RECTANGLE, 0);
    Masks[1] = std::make_unique<TMask>(&corner, MASK_BOX_FULL, TRect{}, MASK_PRECISE, 0);
    Instance_World.sprite = [](int32_t ind, int32_t, RInstanceSprite& spr) {
      if (ind != 0 && ind != 1) return false;
      spr = {1, Masks[ind]->BoundingBox(), 0, 0, Masks[ind].get()};
      return true;
    };
    wall = SpriteObject(true);
    mover = SpriteObject(false);
    ghost = SpriteObject(false);
    Motion_PotentialSettings(30, 10, 3, true);
  }
  void TearDown() override {
    Motion_GridDestroyAll();
    World().Path_List.Clear();
    WorldTest::TearDown();
    Masks[0].reset();
    Masks[1].reset();
  }

  int32_t SpriteObject(bool solid) {
    const int32_t obj = AddObject();
    World().Object_List.Get(obj)->o_spriteindex = 0;
    World().Object_List.Get(obj)->o_solid = solid;
    return obj;
  }
  // A column of wall boxes at x from y1 to y2.
  void WallColumn(double x, double y1, double y2) {
    for (double y = y1; y <= y2; y += 10) room->AddInstance(x, y, wall);
  }

  static inline std::unique_ptr<TMask> Masks[2];
  int32_t wall = 0, mover = 0, ghost = 0;
};

// ---- grid planner

// The cells a grid path visits, its points mapped back to cells.
std::vector<TCell> PathCells(const CGrid& g, const CPath& path) {
  std::vector<TCell> cells;
  for (int32_t k = 0; k < path.Count(); ++k) {
    const RWayPoint p = path.GetPoint(k);
    cells.emplace_back(static_cast<int32_t>(std::floor((p.x - g.i_left) / g.i_cellw)),
                       static_cast<int32_t>(std::floor((p.y - g.i_top) / g.i_cellh)));
  }
  return cells;
}

// Every move goes to a neighbouring free cell; a diagonal one only between two free cells.
void ExpectSoundPath(const CGrid& g, const std::vector<TCell>& cells, bool allowdiag) {
  for (size_t k = 1; k < cells.size(); ++k) {
    const auto [i0, j0] = cells[k - 1];
    const auto [i1, j1] = cells[k];
    SCOPED_TRACE(testing::Message() << "move " << k << " to (" << i1 << "," << j1 << ")");
    EXPECT_EQ(g.Cell(i1, j1), 0);
    const int32_t di = std::abs(i1 - i0), dj = std::abs(j1 - j0);
    ASSERT_LE(di, 1);
    ASSERT_LE(dj, 1);
    if (di == 1 && dj == 1) {
      EXPECT_TRUE(allowdiag);
      EXPECT_EQ(g.Cell(i1, j0), 0) << "corner cut";
      EXPECT_EQ(g.Cell(i0, j1), 0) << "corner cut";
    }
  }
}

bool OnlyFreeAndForbidden(const CGrid& g) {
  for (int32_t v : g.i_cells)
    if (v != 0 && v != -1) return false;
  return true;
}

// Shortest paths on a 5 x 5 grid of 10-pixel cells, start and goal at cell centres. The first
// case is the one where the cell one step nearer the start that comes first in the walk back
// lies across a forbidden cell's corner.
TEST_F(MotionTest, GridPathIsShortestAndNeverCutsACorner) {
  struct Case {
    std::vector<TCell> blocked;
    TCell start, goal;
    bool allowdiag;
    std::vector<TCell> expect;
  } cases[] = {
      {{{0, 0}, {0, 4}, {2, 0}, {2, 3}, {4, 0}},
       {3, 3},
       {0, 3},
       true,
       {{3, 3}, {3, 2}, {2, 2}, {1, 2}, {0, 3}}},
      {{{0, 0}, {0, 4}, {2, 0}, {2, 3}, {4, 0}},
       {3, 3},
       {0, 3},
       false,
       {{3, 3}, {3, 2}, {2, 2}, {1, 2}, {1, 3}, {0, 3}}},
      // into the corner of an L-shaped wall: both ways round are 8 moves, and no diagonal
      // shortcut passes the wall's ends
      {{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}},
       {4, 0},
       {2, 2},
       true,
       {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {{}, {0, 0}, {4, 4}, true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {{}, {0, 0}, {2, 2}, false, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      // a diagonal gap between two forbidden cells is closed
      {{{1, 0}, {0, 1}}, {0, 0}, {1, 1}, true, {}},
      {{}, {2, 2}, {2, 2}, true, {{2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start (" << c.start.first << "," << c.start.second
                                    << ") diag " << c.allowdiag);
    const int32_t id = Motion_GridCreate(0, 0, 5, 5, 10, 10);
    for (const auto& [i, j] : c.blocked) Motion_GridAddCell(id, i, j);
    CGrid& g = *World().Motion_Grids[static_cast<size_t>(id)];
    CPath path;
    path.AddPoint(-1, -1, 50);
    const bool found =
        Motion_GridFindPath(id, &path, c.start.first * 10 + 5, c.start.second * 10 + 5,
                            c.goal.first * 10 + 5, c.goal.second * 10 + 5, c.allowdiag);
    EXPECT_TRUE(OnlyFreeAndForbidden(g));
    if (c.expect.empty()) {
      EXPECT_FALSE(found);
      EXPECT_EQ(path.Count(), 1);  // untouched
    } else {
      ASSERT_TRUE(found);
      const std::vector<TCell> cells = PathCells(g, path);
      EXPECT_EQ(cells, c.expect);
      ExpectSoundPath(g, cells, c.allowdiag);
      EXPECT_EQ(path.Kind(), 0);
      EXPECT_FALSE(path.Closed());
      EXPECT_EQ(path.GetPoint(0).speed, 100);
    }
    Motion_GridDestroy(id);
  }
}

// The path starts and ends at the exact points asked for; refused searches change nothing.
TEST_F(MotionTest, GridPathEndsAndRefusals) {
  const int32_t id = Motion_GridCreate(100, 50, 4, 3, 16, 8);
  Motion_GridAddCell(id, 3, 2);
  CPath path;
  ASSERT_TRUE(Motion_GridFindPath(id, &path, 101, 51, 140, 52, false));
  ASSERT_EQ(path.Count(), 3);
  EXPECT_EQ(path.GetPoint(0).x, 101);
  EXPECT_EQ(path.GetPoint(1).x, 124);  // centre of column 1: 100 + 16 + 8
  EXPECT_EQ(path.GetPoint(1).y, 54);
  EXPECT_EQ(path.GetPoint(2).x, 140);

  const struct {
    int32_t id, xg, yg;
  } refused[] = {
      {id, 164, 60},      // right of the grid
      {id, 99, 60},       // left of it
      {id, 150, 67},      // the forbidden cell (3, 2)
      {id + 1, 110, 51},  // no such grid
      {-1, 110, 51},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(Motion_GridFindPath(r.id, &path, 101, 51, r.xg, r.yg, true)) << r.xg;
    EXPECT_EQ(path.Count(), 3);
  }
  EXPECT_FALSE(Motion_GridFindPath(id, nullptr, 101, 51, 110, 51, true));
}

// Rectangles block the cells they cover and no more; a rectangle just left of or above the grid
// blocks nothing, though its edge is less than one cell away.
TEST_F(MotionTest, GridRectanglesCoverTheirCells) {
  struct Case {
    int32_t x1, y1, x2, y2;
    std::vector<TCell> blocked;
  } cases[] = {
      {-100, 0, 10, 10, {{0, 0}}},
      {-10, -10, -1, -1, {}},
      {-31, 5, -1, 40, {}},
      {5, -20, 40, -1, {}},
      {40, 31, 32, 63, {{1, 0}, {1, 1}}},  // corners in any order
      {63, 63, 1000, 1000, {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    CGrid g;
    g.Create(0, 0, 2, 2, 32, 32);
    g.AddRectangle(c.x1, c.y1, c.x2, c.y2);
    std::vector<TCell> blocked;
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 2; ++j)
        if (g.Cell(i, j) == -1) blocked.emplace_back(i, j);
    EXPECT_EQ(blocked, c.blocked);
    g.ClearRectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(std::all_of(g.i_cells.begin(), g.i_cells.end(), [](int32_t v) { return v == 0; }));
  }
}

// Cells smaller than a pixel and negative counts make no grid; destroyed slots are reused.
TEST_F(MotionTest, GridTable) {
  EXPECT_EQ(Motion_GridCreate(0, 0, 5, 5, 0, 10), -1);
  EXPECT_EQ(Motion_GridCreate(0, 0, 5, 5, 10, 0), -1);
  EXPECT_EQ(Motion_GridCreate(0, 0, -1, 5, 10, 10), -1);
  EXPECT_TRUE(World().Motion_Grids.empty());
  EXPECT_EQ(Motion_GridCreate(0, 0, 2, 2, 1, 1), 0);
  EXPECT_EQ(Motion_GridCreate(0, 0, 2, 2, 1, 1), 1);
  EXPECT_EQ(Motion_GridCreate(0, 0, 2, 2, 1, 1), 2);
  Motion_GridDestroy(1);
  Motion_GridDestroy(1);
  Motion_GridAddCell(1, 0, 0);  // ignored
  EXPECT_EQ(Motion_GridCreate(0, 0, 2, 2, 1, 1), 1);
  EXPECT_EQ(Motion_GridCreate(0, 0, 2, 2, 1, 1), 3);
}

// Without prec the whole box blocks; with prec only cells the mask meets.
TEST_F(MotionTest, GridAddInstance) {
  World().Object_List.Get(ghost)->o_spriteindex = 1;
  CInstance* inst = room->AddInstance(5, 5, ghost);  // box 5..24
  for (const bool prec : {false, true}) {
    CGrid g;
    g.Create(0, 0, 3, 3, 10, 10);
    g.AddInstance(inst, prec);
    g.AddInstance(nullptr, prec);
    const std::vector<int32_t> expect =
        prec ? std::vector<int32_t>{-1, -1, 0, -1, -1, 0, 0, 0, 0} : std::vector<int32_t>(9, -1);
    EXPECT_EQ(g.i_cells, expect) << prec;
  }
}

// ---- straight-line and potential-field planners

TEST_F(MotionTest, LinearStep) {
  CInstance* self = room->AddInstance(0, 0, mover);
  EXPECT_FALSE(Motion_LinearStep(self, -3, false, 10, 0, 4));
  EXPECT_DOUBLE_EQ(self->x(), 4);
  self->SetPosition(0, 0);
  EXPECT_TRUE(Motion_LinearStep(self, -3, false, 0, 10, 12));
  EXPECT_DOUBLE_EQ(self->y(), 10);
  EXPECT_DOUBLE_EQ(self->direction(), 270);
  EXPECT_TRUE(Motion_LinearStep(self, -3, false, 0, 10, 12));  // at the goal
}

// Who blocks: solid ones for -3 without checkall, any instance with it, only obj's otherwise.
// A blocked step leaves the instance and its direction alone, yet a goal within reach is true.
TEST_F(MotionTest, LinearStepObstacles) {
  struct Case {
    bool solid;
    int32_t obj;  // -1: the wall's own object
    bool checkall, blocked;
  } cases[] = {
      {true, -3, false, true}, {false, -3, false, false}, {false, -3, true, true},
      {true, -1, true, true},  {false, -1, true, true},   {true, 100, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "solid " << c.solid << " obj " << c.obj << " all " << c.checkall);
    room->ClearInstances();
    CInstance* self = room->AddInstance(0, 0, mover);
    self->SetDirection(45);
    room->AddInstance(12, 0, c.solid ? wall : ghost);
    const int32_t obj = c.obj == -1 ? (c.solid ? wall : ghost) : c.obj;
    EXPECT_FALSE(Motion_LinearStep(self, obj, c.checkall, 30, 0, 4));
    EXPECT_DOUBLE_EQ(self->x(), c.blocked ? 0 : 4);
    EXPECT_DOUBLE_EQ(self->direction(), c.blocked ? 45 : 0);
    self->SetPosition(0, 0);
    EXPECT_TRUE(Motion_LinearStep(self, obj, c.checkall, 3, 0, 4));
    EXPECT_DOUBLE_EQ(self->x(), c.blocked ? 0 : 3);
  }
}

TEST_F(MotionTest, LinearPath) {
  CInstance* self = room->AddInstance(0, 0, mover);
  self->SetDirection(90);
  CPath path;
  ASSERT_TRUE(Motion_LinearPath(self, &path, -3, false, 25, 0, 10));
  ASSERT_EQ(path.Count(), 4);  // 0, 10, 20, then the goal the last step reached
  EXPECT_EQ(path.GetPoint(2).x, 20);
  EXPECT_EQ(path.GetPoint(3).x, 25);
  EXPECT_FALSE(path.Closed());

  room->AddInstance(45, -5, wall);  // wall from x = 45: a box at x = 36 or beyond meets it
  EXPECT_FALSE(Motion_LinearPath(self, &path, -3, false, 100, 0, 10));
  ASSERT_EQ(path.Count(), 4);
  EXPECT_EQ(path.GetPoint(3).x, 30);
  EXPECT_EQ(self->x(), 0);
  EXPECT_EQ(self->direction(), 90);
  EXPECT_FALSE(Motion_LinearPath(self, &path, -3, false, 100, 0, 0));
  EXPECT_FALSE(Motion_LinearPath(self, nullptr, -3, false, 100, 0, 10));
  EXPECT_EQ(path.Count(), 4);
}

TEST_F(MotionTest, PotentialSettingsAreAtLeastOne) {
  RWorld& w = World();
  Motion_PotentialSettings(0.5, 0, -3, false);
  EXPECT_EQ(w.Motion_MaxRot, 1);
  EXPECT_EQ(w.Motion_RotStep, 1);
  EXPECT_EQ(w.Motion_Ahead, 1);
  EXPECT_FALSE(w.Motion_OnSpot);
}

// Facing away from the goal, the instance turns toward it by at most 30 degrees a step.
TEST_F(MotionTest, PotentialStepTurnsByAtMostMaxRot) {
  CInstance* self = room->AddInstance(0, 0, mover);
  self->SetDirection(180);
  double previous = 180;
  for (int k = 0; k < 20; ++k) {
    EXPECT_FALSE(Motion_PotentialStep(self, -3, false, 200, 0, 2));
    EXPECT_LE(Motion_AngleDifference(previous, self->direction()), 30 + 1e-9);
    previous = self->direction();
  }
  EXPECT_LT(Motion_AngleDifference(self->direction(),
                                   Motion_PointDirection(self->x(), self->y(), 200, 0)),
            30);
}

// Around a wall across the way: the potential path gets there, the straight one does not, and
// neither moves the instance.
TEST_F(MotionTest, PotentialPathGoesAroundAWall) {
  WallColumn(40, -30, 30);
  CInstance* self = room->AddInstance(0, 0, mover);
  CPath path;
  EXPECT_FALSE(Motion_LinearPath(self, &path, -3, false, 80, 0, 2));
  EXPECT_TRUE(Motion_PotentialPath(self, &path, -3, false, 80, 0, 2, 4));
  const RWayPoint last = path.GetPoint(path.Count() - 1);
  EXPECT_EQ(last.x, 80);
  EXPECT_EQ(last.y, 0);
  for (int32_t k = 0; k < path.Count(); ++k) {
    const RWayPoint p = path.GetPoint(k);
    EXPECT_TRUE(Motion_IsFree(self, -3, false, p.x, p.y)) << "in the wall at " << k;
  }
  EXPECT_LT(path.GetPoint(path.Count() / 2).y, -30);  // over the top
  EXPECT_EQ(self->x(), 0);
  EXPECT_EQ(self->direction(), 0);
  const int32_t count = path.Count();
  EXPECT_FALSE(Motion_PotentialPath(self, &path, -3, false, 80, 0, 2, 0.5));
  EXPECT_EQ(path.Count(), count);
}

// Boxed in, the search ends with false whether the instance turns on the spot or not, and well
// before the length allowed could stop it.
TEST_F(MotionTest, PotentialPathEndsWhenBoxedIn) {
  for (const double x : {-10.0, 10.0}) WallColumn(x, -10, 10);
  room->AddInstance(0, -10, wall);
  room->AddInstance(0, 10, wall);
  for (const bool onspot : {true, false}) {
    Motion_PotentialSettings(7, 10, 3, onspot);
    CInstance* self = room->AddInstance(0, 0, mover);
    CPath path;
    EXPECT_FALSE(Motion_PotentialPath(self, &path, -3, false, 500, 0, 2, 1000));
    EXPECT_LE(path.Count(), onspot ? 54 + 2 : 2);  // ceil(360 / 7) + 1 turns at most
    EXPECT_EQ(path.PathLength(), 0);
  }
}

// ---- built-ins

TEST_F(MotionTest, BuiltInsCheckThePathAndTheCellSize) {
  Function_Game_RegisterPlanning();
  CInstance* self = room->AddInstance(0, 0, mover);
  const auto call = [&](const char* name, std::vector<RValue> args) {
    RValue r = Code_Real(7);
    Script().Code_ErrorLast.clear();
    Script().Code_Function_Table[static_cast<size_t>(World_FunctionId(name))].f_routine(
        self, self, 0, args.data(), r);
    return r.val;
  };
  EXPECT_EQ(call("mp_grid_create", {Code_Real(0), Code_Real(0), Code_Real(4), Code_Real(4),
                                    Code_Real(0), Code_Real(8)}),
            -1);
  EXPECT_NE(Script().Code_ErrorLast, "");
  EXPECT_EQ(call("mp_grid_create", {Code_Real(0), Code_Real(0), Code_Real(4), Code_Real(4),
                                    Code_Real(8), Code_Real(8)}),
            0);
  std::vector<RValue> args = {Code_Real(0),  Code_Real(0),  Code_Real(1), Code_Real(1),
                              Code_Real(30), Code_Real(30), Code_Real(1)};
  call("mp_grid_path", args);
  EXPECT_NE(Script().Code_ErrorLast.find("Trying to assign to a non-existing path."),
            std::string::npos);
  args[1] = Code_Real(World().Path_List.AddEmpty());
  EXPECT_EQ(call("mp_grid_path", args), 1);
  EXPECT_EQ(World().Path_List.Get(0)->Count(), 4);  // start, two diagonal cells between, goal
  call("mp_grid_add_instances",
       {Code_Real(0), Code_Real(-3), Code_Real(0)});  // self covers (0,0)..(1,1)
  EXPECT_EQ(call("mp_grid_path", args), 0);
}

}  // namespace
