// Instance commands that find instances: collisions, positions, distances and place tests.
#include "run/Run_Command.h"

namespace {

// The first selected instance other than inst (when notme) for which hit holds.
template <typename Hit>
CInstance* FirstHit(CInstance* inst, int32_t obj, bool notme, Hit hit) {
  return Instance_Select(obj, [&](CInstance* c) { return !(notme && c == inst) && hit(*c); });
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
    return Instance_Select(Instance_All, [&](CInstance* c) {
             return (!solidonly || c->i_solid) && c->Collision_Instance(*inst, true);
           }) != nullptr;
  });
}

}  // namespace

CInstance* Instance_CollisionPoint(CInstance* inst, double x, double y, int32_t obj, bool prec, bool notme) {
  return FirstHit(inst, obj, notme, [&](const CInstance& c) { return c.Collision_Point(x, y, prec); });
}

CInstance* Instance_CollisionRectangle(CInstance* inst, double x1, double y1, double x2, double y2,
                                       int32_t obj, bool prec, bool notme) {
  return FirstHit(inst, obj, notme,
                  [&](const CInstance& c) { return c.Collision_Rectangle(x1, y1, x2, y2, prec); });
}

CInstance* Instance_CollisionEllipse(CInstance* inst, double x1, double y1, double x2, double y2,
                                     int32_t obj, bool prec, bool notme) {
  return FirstHit(inst, obj, notme,
                  [&](const CInstance& c) { return c.Collision_Ellipse(x1, y1, x2, y2, prec); });
}

CInstance* Instance_CollisionLine(CInstance* inst, double x1, double y1, double x2, double y2,
                                  int32_t obj, bool prec, bool notme) {
  return FirstHit(inst, obj, notme,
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
  return FirstHit(nullptr, obj, false, [&](const CInstance& c) { return c.Collision_Point(x, y, true); });
}

bool Instance_PositionOccupied(double x, double y, int32_t obj) { return Instance_AtPosition(x, y, obj); }

CInstance* Instance_Nearest(double x, double y, int32_t obj) {
  return Extreme(x, y, obj, 1e10, [](double d, double best) { return d < best; });
}

CInstance* Instance_Furthest(double x, double y, int32_t obj) {
  return Extreme(x, y, obj, -1, [](double d, double best) { return d > best; });
}

CInstance* Instance_Place(CInstance* inst, double x, double y, int32_t obj) {
  return AtPlace(inst, x, y, [&] {
    return Instance_Select(obj, [&](CInstance* c) { return c->Collision_Instance(*inst, true); });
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
