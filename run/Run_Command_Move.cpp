// Instance commands that move instances: snapping, wrapping, moving toward a point, to contact
// or outside, and bouncing.
#include <cmath>
#include <numbers>

#include "run/Run_Command.h"
#include "runner/Sprite_Main.h"
#include "runner/Support_Round.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
constexpr int32_t kNoLimitSteps = 1000;
constexpr int32_t kBounceProbes = 35;

int32_t StepLimit(double maxdist) { return maxdist > 0 ? Round_Int32(maxdist) : kNoLimitSteps; }

// The size of inst's sprite with its scales; 0 without a sprite.
void SpriteSize(const CInstance& inst, double& w, double& h) {
  const CSprite* s = Sprite_List.Get(inst.spriteindex());
  w = s ? s->Width() * inst.imagescalex() : 0;
  h = s ? s->Height() * inst.imagescaley() : 0;
}

// The coordinate brought back in when it left [0, size) on the side speed moves it to.
double WrapCoordinate(double v, double speed, double size, double extent) {
  if (speed < 0 && v < 0) return v + size + extent;
  if (speed > 0 && v >= size) return v - size - extent;
  return v;
}

// Whether inst is clear at the point reached with speed along angle a (degrees).
bool ClearAlong(CInstance* inst, bool all, double a) {
  return Instance_PlaceClear(inst, all, inst->x() + std::cos(a * kRadians) * inst->speed(),
                             inst->y() - std::sin(a * kRadians) * inst->speed());
}

}  // namespace

void Instance_MoveSnap(CInstance* inst, double hsnap, double vsnap) {
  double x = inst->x(), y = inst->y();
  if (hsnap > 0) x = hsnap * std::nearbyint(x / hsnap);
  if (vsnap > 0) y = vsnap * std::nearbyint(y / vsnap);
  inst->SetPosition(x, y);
}

void Instance_Wrap(CInstance* inst, bool horizontal, bool vertical) {
  if (!Run_CurrentRoom) return;
  double w, h;
  SpriteSize(*inst, w, h);
  if (horizontal)
    inst->SetPosition(WrapCoordinate(inst->x(), inst->hspeed(), Run_CurrentRoom->r_width, w), inst->y());
  if (vertical)
    inst->SetPosition(inst->x(), WrapCoordinate(inst->y(), inst->vspeed(), Run_CurrentRoom->r_height, h));
}

void Instance_MoveTowardsPoint(CInstance* inst, double x, double y, double sp) {
  inst->SetHSpeed(x - inst->x());
  inst->SetVSpeed(y - inst->y());
  inst->SetSpeed(sp);
}

void Instance_MoveContact(CInstance* inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
  const int32_t limit = StepLimit(maxdist);
  if (!Instance_PlaceClear(inst, all, inst->x(), inst->y())) return;
  for (int32_t i = 0; i < limit; i++) {
    const double nx = inst->x() + dx, ny = inst->y() + dy;
    if (!Instance_PlaceClear(inst, all, nx, ny)) break;
    inst->SetPosition(nx, ny);
  }
}

bool Instance_MoveOutside(CInstance* inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
  const int32_t limit = StepLimit(maxdist);
  bool clear = Instance_PlaceClear(inst, all, inst->x(), inst->y());
  for (int32_t i = 0; !clear && i < limit; i++) {
    inst->SetPosition(inst->x() + dx, inst->y() + dy);
    clear = Instance_PlaceClear(inst, all, inst->x(), inst->y());
  }
  return clear;
}

void Instance_MoveBounce(CInstance* inst, bool advanced, bool all) {
  bool changed = false;
  if (!Instance_PlaceClear(inst, all, inst->x(), inst->y())) {
    inst->SetPosition(inst->i_xprevious, inst->i_yprevious);
    changed = true;
  }
  if (advanced) {
    const double m = 10 * std::nearbyint(inst->direction() / 10);
    double a = m, b = m;
    for (int32_t i = 0; i < kBounceProbes; i++) {
      a -= 10;
      if (ClearAlong(inst, all, a)) break;
      changed = true;
    }
    for (int32_t i = 0; i < kBounceProbes; i++) {
      b += 10;
      if (ClearAlong(inst, all, b)) break;
      changed = true;
    }
    if (changed) inst->SetDirection(a + b + 180 - m);
    return;
  }
  const double x = inst->x(), y = inst->y(), hs = inst->hspeed(), vs = inst->vspeed();
  const bool hblocked = !Instance_PlaceClear(inst, all, x + hs, y);
  const bool vblocked = !Instance_PlaceClear(inst, all, x, y + vs);
  const bool dblocked = !Instance_PlaceClear(inst, all, x + hs, y + vs);
  if ((hblocked && vblocked) || (!hblocked && !vblocked && dblocked)) {
    inst->SetHSpeed(-hs);
    inst->SetVSpeed(-vs);
  } else if (hblocked) {
    inst->SetHSpeed(-hs);
  } else if (vblocked) {
    inst->SetVSpeed(-vs);
  }
}
