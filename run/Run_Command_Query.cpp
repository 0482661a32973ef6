// Instance commands that find instances: collisions, positions, distances and place tests.
#include "run/Run_Command.h"
#include "run/World_Context.h"

#include <algorithm>
#include <map>
#include <vector>

#include "run/Collision_Grid.h"

namespace {

// One grid per selector that a query asked with a region: every instance, or an object's
// recursive list. The file's own: a cache that only these queries read, which rebuilds itself
// whenever the collision watch says the lists changed.
std::map<int32_t, CCollisionGrid> Query_Grids;
std::vector<int32_t> Query_Found;

// Instance_Select for a hit test that is false for every instance whose box misses the region:
// only the instances the grid gives are tried, which finds the same one.
template <typename Fn>
CInstance* SelectNear(int32_t obj, const TGridRegion& region, Fn fn) {
  CRoom* room = World().Run_CurrentRoom;
  const bool all = obj == Instance_All;
  if (!room || !(all || (obj >= 0 && obj < Instance_FirstId))) return Instance_Select(obj, fn);
  const int32_t n = all ? room->Number() : room->Obj_Number_Recursive(obj);
  CCollisionGrid& grid = Query_Grids.try_emplace(obj, true).first->second;
  if (!grid.Candidates(room, all ? TGridList::All : TGridList::Recursive, obj, region, 0, n,
                       Query_Found))
    return Instance_Select(obj, fn);
  for (int32_t i : Query_Found) {
    CInstance* inst = all ? room->GetInstance(i) : room->Obj_Instance_Recursive(obj, i);
    if (inst && !inst->marked() && fn(inst)) return inst;
  }
  return nullptr;
}

// The first selected instance other than inst (when notme) for which hit holds; hit is false for
// every instance whose box misses the figure from (minx, miny) to (maxx, maxy).
template <typename Hit>
CInstance* FirstHit(CInstance* inst, int32_t obj, bool notme, double minx, double miny, double maxx,
                    double maxy, Hit hit) {
  auto fn = [&](CInstance* c) { return !(notme && c == inst) && hit(*c); };
  TGridRegion region;
  if (!Grid_Region(minx, miny, maxx, maxy, region)) return Instance_Select(obj, fn);
  return SelectNear(obj, region, fn);
}

// The same for a figure given by two corners.
template <typename Hit>
CInstance* FirstHitFigure(CInstance* inst, int32_t obj, bool notme, double x1, double y1, double x2,
                          double y2, Hit hit) {
  return FirstHit(inst, obj, notme, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                  std::max(y1, y2), hit);
}

// The selected instance whose squared distance from (x, y) beats every earlier one by better.
template <typename Better>
CInstance* Extreme(double x, double y, int32_t obj, double start, Better better) {
  if (obj >= Instance_FirstId) return nullptr;
  CInstance* found = nullptr;
  double best = start;
  Instance_Select(obj, [&](CInstance* c) {
    const double dx = c->x() - x, dy = c->y() - y, d = dx * dx + dy * dy;
    if (better(d, best)) {
      best = d;
      found = c;
    }
    return false;
  });
  return found;
}

// Calls test with inst moved to (x, y), then puts inst back.
template <typename Test>
auto AtPlace(CInstance* inst, double x, double y, Test test) {
  const double ox = inst->x(), oy = inst->y();
  inst->SetPosition(x, y);
  auto result = test();
  inst->SetPosition(ox, oy);
  return result;
}

// Whether inst at (x, y) meets an active instance, only solid ones when solidonly.
bool Meets(CInstance* inst, double x, double y, bool solidonly) {
  return AtPlace(inst, x, y, [&] {
    return SelectNear(Instance_All, Grid_Region(inst->bbox()), [&](CInstance* c) {
             return (!solidonly || c->i_solid) && c->Collision_Instance(*inst, true);
           }) != nullptr;
  });
}

}  // namespace

CInstance* Instance_CollisionPoint(CInstance* inst, double x, double y, int32_t obj, bool prec,
                                   bool notme) {
  return FirstHit(inst, obj, notme, x, y, x, y,
                  [&](const CInstance& c) { return c.Collision_Point(x, y, prec); });
}

CInstance* Instance_CollisionRectangle(CInstance* inst, double x1, double y1, double x2, double y2,
                                       int32_t obj, bool prec, bool notme) {
  return FirstHitFigure(inst, obj, notme, x1, y1, x2, y2, [&](const CInstance& c) {
    return c.Collision_Rectangle(x1, y1, x2, y2, prec);
  });
}

CInstance* Instance_CollisionEllipse(CInstance* inst, double x1, double y1, double x2, double y2,
                                     int32_t obj, bool prec, bool notme) {
  return FirstHitFigure(inst, obj, notme, x1, y1, x2, y2, [&](const CInstance& c) {
    return c.Collision_Ellipse(x1, y1, x2, y2, prec);
  });
}

CInstance* Instance_CollisionLine(CInstance* inst, double x1, double y1, double x2, double y2,
                                  int32_t obj, bool prec, bool notme) {
  return FirstHitFigure(inst, obj, notme, x1, y1, x2, y2,
                        [&](const CInstance& c) { return c.Collision_Line(x1, y1, x2, y2, prec); });
}

int32_t Instance_Count(int32_t obj) {
  int32_t n = 0;
  Instance_Select(obj, [&](CInstance*) {
    n++;
    return false;
  });
  return n;
}

CInstance* Instance_AtPosition(double x, double y, int32_t obj) {
  return FirstHit(nullptr, obj, false, x, y, x, y,
                  [&](const CInstance& c) { return c.Collision_Point(x, y, true); });
}

bool Instance_PositionOccupied(double x, double y, int32_t obj) {
  return Instance_AtPosition(x, y, obj);
}

CInstance* Instance_Nearest(double x, double y, int32_t obj) {
  return Extreme(x, y, obj, 1e10, [](double d, double best) { return d < best; });
}

CInstance* Instance_Furthest(double x, double y, int32_t obj) {
  return Extreme(x, y, obj, -1, [](double d, double best) { return d > best; });
}

CInstance* Instance_Place(CInstance* inst, double x, double y, int32_t obj) {
  return AtPlace(inst, x, y, [&] {
    return SelectNear(obj, Grid_Region(inst->bbox()),
                      [&](CInstance* c) { return c->Collision_Instance(*inst, true); });
  });
}

bool Instance_PlaceMeeting(CInstance* inst, double x, double y, int32_t obj) {
  return Instance_Place(inst, x, y, obj);
}

bool Instance_PlaceEmpty(CInstance* inst, double x, double y) { return !Meets(inst, x, y, false); }

bool Instance_PlaceFree(CInstance* inst, double x, double y) { return !Meets(inst, x, y, true); }

bool Instance_PlaceClear(CInstance* inst, bool all, double x, double y) {
  return all ? Instance_PlaceEmpty(inst, x, y) : Instance_PlaceFree(inst, x, y);
}
