#include "run/Motion_Potential.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "run/Instance_Class.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Path_Class.h"

namespace {

constexpr double Motion_PathSpeed = 100;
constexpr double Rad = std::numbers::pi / 180.0;
// Points a path variant plans at most; a goal that needs more (an absurd distance or step size)
// counts as not reached.
constexpr int32_t Motion_MaxPathPoints = 10000;

// The instance's place and direction, kept while a path variant runs the planner.
struct TPose {
  double x, y, direction;
  explicit TPose(const CInstance* inst)
      : x(inst->x()), y(inst->y()), direction(inst->direction()) {}
  void Restore(CInstance* inst) const {
    inst->SetPosition(x, y);
    inst->SetDirection(direction);
  }
};

// Clears the path for a planner's result: straight lines, open.
void StartPath(CPath* path) {
  path->Clear();
  path->SetKind(0);
  path->SetClosed(false);
}

// Turns toward (x, y) and moves there.
void MoveOnto(CInstance* inst, double x, double y) {
  inst->SetDirection(Motion_PointDirection(inst->x(), inst->y(), x, y));
  inst->SetPosition(x, y);
}

bool TryDirection(CInstance* inst, int32_t obj, bool checkall, double dir, double stepsize) {
  if (Motion_AngleDifference(inst->direction(), dir) > World().Motion_MaxRot) return false;
  const double c = std::cos(dir * Rad), s = std::sin(dir * Rad);
  const double x = inst->x(), y = inst->y();
  const double ahead = stepsize * World().Motion_Ahead;
  if (!Motion_IsFree(inst, obj, checkall, x + c * ahead, y - s * ahead)) return false;
  if (!Motion_IsFree(inst, obj, checkall, x + c * stepsize, y - s * stepsize)) return false;
  inst->SetDirection(dir);
  inst->SetPosition(x + c * stepsize, y - s * stepsize);
  return true;
}

}  // namespace

double Motion_PointDirection(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0) return dy > 0 ? 270 : dy < 0 ? 90 : 0;
  const double d = std::atan2(dy, dx) / Rad;
  return d > 0 ? 360 - d : -d;
}

double Motion_AngleDifference(double a, double b) {
  const auto wrap = [](double v) {
    while (v < 0) v += 360;
    while (v >= 360) v -= 360;
    return v;
  };
  const double e = std::fabs(wrap(a) - wrap(b));
  return e > 180 ? 360 - e : e;
}

bool Motion_IsFree(CInstance* inst, int32_t obj, bool checkall, double x, double y) {
  if (obj == Instance_All) return Instance_PlaceClear(inst, checkall, x, y);
  return !Instance_PlaceMeeting(inst, x, y, obj);
}

bool Motion_LinearStep(CInstance* inst, int32_t obj, bool checkall, double x, double y,
                       double stepsize) {
  if (inst->x() == x && inst->y() == y) return true;
  const double d = std::hypot(x - inst->x(), y - inst->y());
  const bool reached = d <= stepsize;
  const double tx = reached ? x : inst->x() + (x - inst->x()) * stepsize / d;
  const double ty = reached ? y : inst->y() + (y - inst->y()) * stepsize / d;
  if (Motion_IsFree(inst, obj, checkall, tx, ty)) MoveOnto(inst, tx, ty);
  return reached;
}

bool Motion_LinearPath(CInstance* inst, CPath* path, int32_t obj, bool checkall, double x, double y,
                       double stepsize) {
  if (!path || stepsize <= 0) return false;
  const TPose pose(inst);
  StartPath(path);
  bool result = false;
  while (path->Count() < Motion_MaxPathPoints) {
    const double px = inst->x(), py = inst->y();
    path->AddPoint(px, py, Motion_PathSpeed);
    if (Motion_LinearStep(inst, obj, checkall, x, y, stepsize)) {
      result = true;
      break;
    }
    if (inst->x() == px && inst->y() == py) break;
  }
  if (result) path->AddPoint(x, y, Motion_PathSpeed);
  pose.Restore(inst);
  return result;
}

void Motion_PotentialSettings(double maxrot, double rotstep, double ahead, bool onspot) {
  RWorld& w = World();
  w.Motion_MaxRot = std::max(maxrot, 1.0);
  w.Motion_RotStep = std::max(rotstep, 1.0);
  w.Motion_Ahead = std::max(ahead, 1.0);
  w.Motion_OnSpot = onspot;
}

bool Motion_PotentialStep(CInstance* inst, int32_t obj, bool checkall, double x, double y,
                          double stepsize) {
  if (inst->x() == x && inst->y() == y) return true;
  if (std::hypot(x - inst->x(), y - inst->y()) <= stepsize) {
    if (Motion_IsFree(inst, obj, checkall, x, y)) MoveOnto(inst, x, y);
    return true;
  }
  const double g = Motion_PointDirection(inst->x(), inst->y(), x, y);
  for (double a = 0; a < 180; a += World().Motion_RotStep)
    if (TryDirection(inst, obj, checkall, g - a, stepsize) ||
        TryDirection(inst, obj, checkall, g + a, stepsize))
      return false;
  if (World().Motion_OnSpot) inst->SetDirection(inst->direction() + World().Motion_MaxRot);
  return false;
}

// Besides the length and the number of points, the loop ends when the instance is stuck.
// Standing still, every step tries the same directions, each accepted only within Motion_MaxRot
// of the current direction, and the turn on the spot moves that window on by Motion_MaxRot. So
// once the instance has stood still for enough turns to sweep the whole circle, every direction
// has been refused from this spot and it never moves again; a step that neither moves nor turns
// it repeats for ever at once.
bool Motion_PotentialPath(CInstance* inst, CPath* path, int32_t obj, bool checkall, double x,
                          double y, double stepsize, double factor) {
  if (!path || factor < 1 || stepsize <= 0) return false;
  const double limit = factor * std::hypot(x - inst->x(), y - inst->y());
  const int32_t sweep = Trunc_Int32(std::ceil(360.0 / World().Motion_MaxRot)) + 1;
  const TPose pose(inst);
  StartPath(path);
  path->AddPoint(inst->x(), inst->y(), Motion_PathSpeed);
  bool result = false;
  for (int32_t still = 0; still <= sweep && path->Count() < Motion_MaxPathPoints;) {
    const TPose before(inst);
    if (Motion_PotentialStep(inst, obj, checkall, x, y, stepsize)) {
      result = true;
      break;
    }
    path->AddPoint(inst->x(), inst->y(), Motion_PathSpeed);
    if (path->PathLength() > limit) break;
    if (inst->x() != before.x || inst->y() != before.y)
      still = 0;
    else if (inst->direction() == before.direction)
      break;
    else
      ++still;
  }
  if (result) path->AddPoint(x, y, Motion_PathSpeed);
  pose.Restore(inst);
  return result;
}
