// Instance commands that move instances: snapping, wrapping, moving toward a point, to contact
// or outside, and bouncing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Sprite_Main.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
constexpr int32_t kNoLimitSteps = 1000;
constexpr int32_t kBounceProbes = 35;

// Equal, or both not a number: a step that gives this changes nothing, now or later.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The distance from v to the next real away from zero.
double Spacing(double v) {
  v = std::fabs(v);
  return std::nextafter(v, std::numeric_limits<double>::infinity()) - v;
}

// x after n additions of d, each rounded as the processor rounds it. Within one power of two the
// reals are evenly spaced, and once two increments in a row are equal (the first may round a tie
// the other way) every further one is too, so such a stretch is added at once.
double AddRepeatedly(double x, double d, int64_t n) {
  while (n > 0) {
    const double next = x + d;
    if (Same(next, x) || !std::isfinite(next)) return next;  // from here on every sum is this
    x = next;
    if (--n == 0) break;
    const double z = x + d, w = z + d;
    const int e = std::ilogb(x);
    if (std::fabs(x) < std::numeric_limits<double>::min() || std::ilogb(z) != e ||
        std::ilogb(w) != e || std::signbit(z) != std::signbit(x) ||
        std::signbit(w) != std::signbit(x))
      continue;
    const double a = z - x;  // exact: both lie within one power of two
    if (w - z != a) continue;
    const double lower = std::ldexp(1.0, e), upper = std::ldexp(1.0, e + 1), ax = std::fabs(x);
    const double room = ((a > 0) == (x > 0) ? upper - ax : ax - lower) / std::fabs(a) - 2;
    if (room < 1) continue;
    const int64_t take = std::min(n, Round_Int64(std::floor(room)));
    x += static_cast<double>(take) * a;
    n -= take;
  }
  return x;
}

// The boxes that Instance_PlaceClear(inst, all, ...) tests, and where inst's own box stood at a
// known place: from there it follows inst's position, within a pixel of rounding, until its
// sides pass the 32-bit range and wrap. A step that keeps that box clear of every one of them
// is clear, so such steps need no test.
class TSweep {
 public:
  TSweep(CInstance* inst, bool all, double dx, double dy) : dx_(dx), dy_(dy) {
    Instance_Select(Instance_All, [&](CInstance* c) {
      if (c != inst && (all || c->i_solid)) boxes_.push_back(c->bbox());
      return false;
    });
    Rebase(*inst);
  }

  // How many of the next steps (at most cap) are certainly clear.
  int64_t ClearSteps(const CInstance& inst, int64_t cap) {
    TAxis h, v;
    if (!Model(inst, cap, h, v)) {
      Rebase(inst);
      if (!Model(inst, cap, h, v)) return 0;
    }
    int64_t steps = std::min({cap, h.InRange(cap), v.InRange(cap)});
    for (const TRect& b : boxes_)
      steps = std::min(steps,
                       std::max(h.Apart(b.Left, b.Right, steps), v.Apart(b.Top, b.Bottom, steps)));
    return steps;
  }

 private:
  // Where the box's sides may lie along one axis, and how far they may move in one step.
  struct TAxis {
    double lo, hi, d, step;
    // Steps of at most step that leave a gap open.
    static int64_t Within(double gap, double step, int64_t cap) {
      const double k = std::ceil(gap / step) - 1;
      return k >= static_cast<double>(cap) ? cap : k > 0 ? Round_Int64(k) : 0;
    }
    int64_t Apart(int32_t clo, int32_t chi, int64_t cap) const {
      if (hi < clo) return d > 0 ? Within(clo - hi, step, cap) : cap;
      if (lo > chi) return d < 0 ? Within(lo - chi, step, cap) : cap;
      return 0;
    }
    int64_t InRange(int64_t cap) const {
      if (d > 0) return Within(std::numeric_limits<int32_t>::max() - hi, step, cap);
      if (d < 0) return Within(lo - std::numeric_limits<int32_t>::min(), step, cap);
      return cap;
    }
  };

  static constexpr double kLargest = 4503599627370496.0;  // 2^52: beyond, pixels are not exact
  static constexpr int32_t kWideBox = 1 << 30;            // wider: its sides wrapped apart

  // An axis that no step changes keeps its sides exactly; a moving one is followed from the
  // base, while its sides stay in the 32-bit range.
  static bool Axis(double pos, double pos0, int32_t lo0, int32_t hi0, int32_t lo, int32_t hi,
                   double d, int64_t cap, TAxis& out) {
    if (Same(pos + d, pos)) {
      out = {static_cast<double>(lo), static_cast<double>(hi), 0, 0};
      return true;
    }
    const double reach =
        std::fabs(pos) + 2.0 * static_cast<double>(cap) + 1;  // a step moves 2 at most
    if (!std::isfinite(pos - pos0) || !std::isfinite(d) || reach >= kLargest ||
        static_cast<int64_t>(hi0) - lo0 >= kWideBox)
      return false;
    const double shift = pos - pos0;
    out = {lo0 + shift - 2, hi0 + shift + 2, d, std::fabs(d) + Spacing(reach)};
    return out.lo >= std::numeric_limits<int32_t>::min() &&
           out.hi <= std::numeric_limits<int32_t>::max();
  }

  bool Model(const CInstance& inst, int64_t cap, TAxis& h, TAxis& v) const {
    const TRect& b = inst.bbox();
    return Axis(inst.x(), x0_, box0_.Left, box0_.Right, b.Left, b.Right, dx_, cap, h) &&
           Axis(inst.y(), y0_, box0_.Top, box0_.Bottom, b.Top, b.Bottom, dy_, cap, v);
  }

  void Rebase(const CInstance& inst) {
    box0_ = inst.bbox();
    x0_ = inst.x();
    y0_ = inst.y();
  }

  std::vector<TRect> boxes_;
  double dx_, dy_;
  TRect box0_;
  double x0_ = 0, y0_ = 0;
};

int32_t StepLimit(double maxdist) { return maxdist > 0 ? Round_Int32(maxdist) : kNoLimitSteps; }

// The size of inst's sprite with its scales; 0 without a sprite.
void SpriteSize(const CInstance& inst, double& w, double& h) {
  const CSprite* s = World().Sprite_List.Get(inst.spriteindex());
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
  if (!World().Run_CurrentRoom) return;
  double w, h;
  SpriteSize(*inst, w, h);
  if (horizontal)
    inst->SetPosition(
        WrapCoordinate(inst->x(), inst->hspeed(), World().Run_CurrentRoom->r_width, w), inst->y());
  if (vertical)
    inst->SetPosition(
        inst->x(), WrapCoordinate(inst->y(), inst->vspeed(), World().Run_CurrentRoom->r_height, h));
}

void Instance_MoveTowardsPoint(CInstance* inst, double x, double y, double sp) {
  inst->SetHSpeed(x - inst->x());
  inst->SetVSpeed(y - inst->y());
  inst->SetSpeed(sp);
}

// Steps that certainly meet nothing are taken together; a step that changes nothing ends the walk
// (the place it would test is the clear one the instance stands on).
void Instance_MoveContact(CInstance* inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
  const int32_t limit = StepLimit(maxdist);
  if (!Instance_PlaceClear(inst, all, inst->x(), inst->y())) return;
  TSweep sweep(inst, all, dx, dy);
  for (int64_t left = limit; left > 0;) {
    if (const int64_t clear = sweep.ClearSteps(*inst, left); clear > 0) {
      inst->SetPosition(AddRepeatedly(inst->x(), dx, clear), AddRepeatedly(inst->y(), dy, clear));
      left -= clear;
      continue;
    }
    const double nx = inst->x() + dx, ny = inst->y() + dy;
    if (Same(nx, inst->x()) && Same(ny, inst->y())) break;
    if (!Instance_PlaceClear(inst, all, nx, ny)) break;
    inst->SetPosition(nx, ny);
    left--;
  }
}

// A step that changes nothing would test the same place again, so the answer stays.
bool Instance_MoveOutside(CInstance* inst, double dir, double maxdist, bool all) {
  const double dx = std::cos(dir * kRadians), dy = -std::sin(dir * kRadians);
  const int32_t limit = StepLimit(maxdist);
  bool clear = Instance_PlaceClear(inst, all, inst->x(), inst->y());
  for (int32_t i = 0; !clear && i < limit; i++) {
    const double nx = inst->x() + dx, ny = inst->y() + dy;
    if (Same(nx, inst->x()) && Same(ny, inst->y())) break;
    inst->SetPosition(nx, ny);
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
