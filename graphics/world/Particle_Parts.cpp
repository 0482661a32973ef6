// The parts of a particle system: their tables, their setters, emitting, and the phases of an
// update that attractors, deflectors, changers and destroyers perform.
#include "graphics/world/Particle_Parts.h"

#include <cmath>
#include <cstdlib>

#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Internal.h"
#include "graphics/world/Particle_Main.h"
#include "runner/foundation/Support_Random.h"

namespace {

// The five routines every kind of part has, over the kind's array in the system.
template <auto Member>
struct TParts {
  // Member is a pointer to one of the vectors of RParticleSystem, so s->*Member picks the array of
  // this kind of part. The result is null when the system does not exist.
  static auto* Array(int32_t ps) {
    RParticleSystem* s = Particle_System_Get(ps);
    return s ? &(s->*Member) : nullptr;
  }
  // Gives a part only while its created flag is set, so a destroyed entry looks the same as an
  // index out of range. The pointer leads into the vector: do not keep it across a Create or
  // Destroy_All of the same kind.
  static auto* Get(int32_t ps, int32_t ind) {
    auto* a = Array(ps);
    using Part = typename std::remove_pointer_t<decltype(a)>::value_type;
    // The cast gives both returns the same pointer type, which the deduced return type needs.
    if (!a || ind < 0 || static_cast<size_t>(ind) >= a->size()) return static_cast<Part*>(nullptr);
    Part& part = (*a)[static_cast<size_t>(ind)];
    return part.created ? &part : nullptr;
  }
  static int32_t Create(int32_t ps) {
    auto* a = Array(ps);
    if (!a) return -1;
    // The array may grow here. Clear then overwrites the whole entry with defaults and created =
    // true, which claims the slot and drops the settings of a part destroyed earlier.
    const int32_t ind = Particle_Free_Slot(*a);
    (*a)[static_cast<size_t>(ind)].Clear();
    return ind;
  }
  // Only the flag is lowered. The entry stays in place, so the indices of the other parts remain
  // valid and this one can be given out again.
  static void Destroy(int32_t ps, int32_t ind) {
    if (auto* part = Get(ps, ind)) part->created = false;
  }
  // Unlike Destroy this drops the entries themselves: every index of the kind becomes invalid, and
  // the next Create starts from an empty array.
  static void Destroy_All(int32_t ps) {
    if (auto* a = Array(ps)) a->clear();
  }
  static bool Exists(int32_t ps, int32_t ind) { return Get(ps, ind) != nullptr; }
  // Going through Get matters: the part's own Clear sets created, so calling it on a destroyed
  // entry would revive it.
  static void Clear(int32_t ps, int32_t ind) {
    if (auto* part = Get(ps, ind)) part->Clear();
  }
};

using TEmitters = TParts<&RParticleSystem::emitters>;
using TAttractors = TParts<&RParticleSystem::attractors>;
using TDestroyers = TParts<&RParticleSystem::destroyers>;
using TDeflectors = TParts<&RParticleSystem::deflectors>;
using TChangers = TParts<&RParticleSystem::changers>;

// A region acts only when it is created and not empty.
template <typename T>
bool Acts(const T& r) {
  // Strict comparisons rule out zero width or height as well as swapped bounds. InShape relies on
  // this, since it divides by both sizes.
  return r.created && r.xmin < r.xmax && r.ymin < r.ymax;
}

// All four edges count as inside.
template <typename T>
bool InRectangle(const T& r, const RParticle& p) {
  return r.xmin <= p.x && p.x <= r.xmax && r.ymin <= p.y && p.y <= r.ymax;
}

// Inside the shape in the rectangle: 1 the ellipse, 2 the diamond, any other the rectangle.
template <typename T>
bool InShape(const T& r, int32_t shape, const RParticle& p) {
  if (!InRectangle(r, p)) return false;
  // Maps the rectangle to -1..1 on both axes. With xmin 100 and xmax 300, x = 250 gives u = 2 * 50
  // / 200 = 0.5. A point at u = 0.8, v = 0.7 is outside the ellipse (0.64 + 0.49 = 1.13) and
  // outside the diamond (1.5).
  const double u = 2 * (p.x - (r.xmin + r.xmax) / 2) / (r.xmax - r.xmin);
  const double v = 2 * (p.y - (r.ymin + r.ymax) / 2) / (r.ymax - r.ymin);
  if (shape == 1) return u * u + v * v <= 1;
  if (shape == 2) return std::fabs(u) + std::fabs(v) <= 1;
  return true;
}

}  // namespace

int32_t Particle_Emitter_Create(int32_t ps) { return TEmitters::Create(ps); }
// Emitters are the one kind whose destruction is also reported to the action module. The check
// comes first so that the report goes out only for an emitter that existed.
void Particle_Emitter_Destroy(int32_t ps, int32_t ind) {
  if (!TEmitters::Exists(ps, ind)) return;
  TEmitters::Destroy(ps, ind);
  Action_Part_EmitterGone(ps, ind);
}
// An index of -1 in the report stands for all emitters of the system. It is sent without checking
// that the system exists.
void Particle_Emitter_Destroy_All(int32_t ps) {
  TEmitters::Destroy_All(ps);
  Action_Part_EmitterGone(ps, -1);
}
bool Particle_Emitter_Exists(int32_t ps, int32_t ind) { return TEmitters::Exists(ps, ind); }
void Particle_Emitter_Clear(int32_t ps, int32_t ind) { TEmitters::Clear(ps, ind); }
int32_t Particle_Attractor_Create(int32_t ps) { return TAttractors::Create(ps); }
void Particle_Attractor_Destroy(int32_t ps, int32_t ind) { TAttractors::Destroy(ps, ind); }
void Particle_Attractor_Destroy_All(int32_t ps) { TAttractors::Destroy_All(ps); }
bool Particle_Attractor_Exists(int32_t ps, int32_t ind) { return TAttractors::Exists(ps, ind); }
void Particle_Attractor_Clear(int32_t ps, int32_t ind) { TAttractors::Clear(ps, ind); }
int32_t Particle_Destroyer_Create(int32_t ps) { return TDestroyers::Create(ps); }
void Particle_Destroyer_Destroy(int32_t ps, int32_t ind) { TDestroyers::Destroy(ps, ind); }
void Particle_Destroyer_Destroy_All(int32_t ps) { TDestroyers::Destroy_All(ps); }
bool Particle_Destroyer_Exists(int32_t ps, int32_t ind) { return TDestroyers::Exists(ps, ind); }
void Particle_Destroyer_Clear(int32_t ps, int32_t ind) { TDestroyers::Clear(ps, ind); }
int32_t Particle_Deflector_Create(int32_t ps) { return TDeflectors::Create(ps); }
void Particle_Deflector_Destroy(int32_t ps, int32_t ind) { TDeflectors::Destroy(ps, ind); }
void Particle_Deflector_Destroy_All(int32_t ps) { TDeflectors::Destroy_All(ps); }
bool Particle_Deflector_Exists(int32_t ps, int32_t ind) { return TDeflectors::Exists(ps, ind); }
void Particle_Deflector_Clear(int32_t ps, int32_t ind) { TDeflectors::Clear(ps, ind); }
int32_t Particle_Changer_Create(int32_t ps) { return TChangers::Create(ps); }
void Particle_Changer_Destroy(int32_t ps, int32_t ind) { TChangers::Destroy(ps, ind); }
void Particle_Changer_Destroy_All(int32_t ps) { TChangers::Destroy_All(ps); }
bool Particle_Changer_Exists(int32_t ps, int32_t ind) { return TChangers::Exists(ps, ind); }
void Particle_Changer_Clear(int32_t ps, int32_t ind) { TChangers::Clear(ps, ind); }

// ---- setters ----

void Particle_Emitter_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                 double ymax, int32_t shape, int32_t posdistr) {
  // The bounds are stored unchecked. A burst interpolates between them, so swapped bounds still
  // work and equal ones emit from a single point, unlike the regions tested by Acts.
  if (REmitter* e = TEmitters::Get(ps, ind)) {
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->posdistr = posdistr;
  }
}

// Nothing is emitted here; Particle_Stream reads these values at each update. Number 0 stops the
// stream, and a negative number makes it occasional.
void Particle_Emitter_Stream(int32_t ps, int32_t ind, int32_t parttype, int32_t number) {
  if (REmitter* e = TEmitters::Get(ps, ind)) {
    e->parttype = parttype;
    e->number = number;
  }
}

void Particle_Attractor_Set_Position(int32_t ps, int32_t ind, double x, double y) {
  if (RAttractor* a = TAttractors::Get(ps, ind)) {
    a->x = x;
    a->y = y;
  }
}

void Particle_Attractor_Set_Force(int32_t ps, int32_t ind, double force, double dist, int32_t kind,
                                  bool additive) {
  // A negative force pushes away, and a force or reach of 0 makes the attractor idle.
  if (RAttractor* a = TAttractors::Get(ps, ind)) {
    a->force = force;
    a->dist = dist;
    a->kind = kind;
    a->additive = additive;
  }
}

void Particle_Destroyer_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                   double ymax, int32_t shape) {
  if (RDestroyer* d = TDestroyers::Get(ps, ind)) {
    d->xmin = xmin;
    d->xmax = xmax;
    d->ymin = ymin;
    d->ymax = ymax;
    d->shape = shape;
  }
}

void Particle_Deflector_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                   double ymax) {
  if (RDeflector* d = TDeflectors::Get(ps, ind)) {
    d->xmin = xmin;
    d->xmax = xmax;
    d->ymin = ymin;
    d->ymax = ymax;
  }
}

void Particle_Deflector_Set_Kind(int32_t ps, int32_t ind, int32_t kind) {
  // Particle_Deflect singles out 1; any other value mirrors the vertical motion.
  if (RDeflector* d = TDeflectors::Get(ps, ind)) d->kind = kind;
}

void Particle_Deflector_Set_Friction(int32_t ps, int32_t ind, double friction) {
  if (RDeflector* d = TDeflectors::Get(ps, ind)) d->friction = friction;
}

void Particle_Changer_Set_Region(int32_t ps, int32_t ind, double xmin, double xmax, double ymin,
                                 double ymax, int32_t shape) {
  if (RChanger* c = TChangers::Get(ps, ind)) {
    c->xmin = xmin;
    c->xmax = xmax;
    c->ymin = ymin;
    c->ymax = ymax;
    c->shape = shape;
  }
}

void Particle_Changer_Set_Types(int32_t ps, int32_t ind, int32_t part1, int32_t part2) {
  // The changer stays idle until part2 names an existing type.
  if (RChanger* c = TChangers::Get(ps, ind)) {
    c->part1 = part1;
    c->part2 = part2;
  }
}

void Particle_Changer_Set_Kind(int32_t ps, int32_t ind, int32_t kind) {
  if (RChanger* c = TChangers::Get(ps, ind)) c->kind = kind;
}

// ---- emitting ----

void Particle_Emitter_Burst(int32_t ps, int32_t ind, int32_t parttype, int32_t number) {
  const REmitter* found = TEmitters::Get(ps, ind);
  if (!found) return;
  // A copy, so the loop below does not depend on the emitter's entry while particles are being
  // created.
  const REmitter e = *found;
  // No null check is needed: an emitter was found, so its system exists.
  RParticleSystem& sys = *Particle_System_Get(ps);
  // A number of -4 emits one particle with chance 1 in 4. The negation is done in 64 bits because
  // the lowest int32_t has no positive counterpart.
  if (number < 0) {
    if (Random_Below(static_cast<uint32_t>(-int64_t{number})) != 0) return;
    number = 1;
  }
  // Makes room for the whole burst at once: 90 live and 50 new in an array of 100 resize it to
  // 140. The condition keeps it from shrinking, and pcount is left to the creating routine.
  const size_t needed = static_cast<size_t>(sys.pcount) + static_cast<size_t>(number);
  if (sys.particles.size() <= needed) sys.particles.resize(needed);
  // The counter advances only for an accepted point, so rejected points are drawn again and the
  // burst still makes the full number of attempts to create.
  for (int32_t placed = 0; placed < number;) {
    double d = Particle_Random_Range(e.posdistr, 0, 1), f = Particle_Random_Range(e.posdistr, 0, 1);
    // One of the two coordinates is redrawn with Random_Real, so only the other follows the
    // inverse gaussian. A line uses d alone and is left out, or it would lose its distribution
    // whenever d was the one redrawn.
    if (e.posdistr == 2 && e.shape != 3) {
      if (Random_Real() < 0.5)
        d = Random_Real();
      else
        f = Random_Real();
    }
    // Tested in the unit square before scaling, so the circle of radius 0.5 becomes an ellipse
    // that fits the region. For d = f = 0.9 the sum is 0.32, above 0.25, and the point is
    // rejected.
    if (e.shape == 1 && (d - 0.5) * (d - 0.5) + (f - 0.5) * (f - 0.5) > 0.25) continue;
    if (e.shape == 2 && std::fabs(d - 0.5) + std::fabs(f - 0.5) > 0.5) continue;
    const double x = e.xmin + d * (e.xmax - e.xmin);
    const double y = e.ymin + (e.shape == 3 ? d : f) * (e.ymax - e.ymin);  // a line: the diagonal
    Particle_System_Create_Particles(ps, parttype, 1, x, y);
    placed++;
  }
}

// Runs as the last phase of an update, so particles emitted here are first aged and moved in the
// next one.
void Particle_Stream(int32_t ps) {
  RParticleSystem* sys = Particle_System_Get(ps);
  if (!sys) return;
  for (size_t i = 0; i < sys->emitters.size(); i++) {
    const REmitter& e = sys->emitters[i];
    if (e.created && e.number != 0)
      Particle_Emitter_Burst(ps, static_cast<int32_t>(i), e.parttype, e.number);
  }
}

// ---- the phases of an update ----

void Particle_Attract(const RParticleSystem& sys, const RParticle& p, double& vx, double& vy,
                      double& dx, double& dy) {
  // Contributions of all attractors add up. Those in vx, vy are turned back into the particle's
  // speed and direction by the caller and persist; those in dx, dy shift its position for this
  // step only.
  for (const RAttractor& a : sys.attractors) {
    if (!a.created) continue;
    const double ax = a.x - p.x, ay = a.y - p.y, m = std::sqrt(ax * ax + ay * ay);
    // The test for m == 0 must come before the division by m below.
    if (m > a.dist || m == 0 || a.force == 0 || a.dist == 0) continue;
    // Dividing by the distance leaves a vector as long as the force. An offset of (30, 40) has m =
    // 50, so force 2 gives pull 0.04 and the vector (1.2, 1.6), of length 2. With reach 100, kind
    // 1 halves that and kind 2 quarters it.
    double pull = a.force / m;
    if (a.kind == 1) pull *= (a.dist - m) / a.dist;
    if (a.kind == 2) pull *= (a.dist - m) / a.dist * (a.dist - m) / a.dist;
    (a.additive ? vx : dx) += ax * pull;
    (a.additive ? vy : dy) += ay * pull;
  }
}

void Particle_Deflect(RParticleSystem& sys) {
  for (const RDeflector& d : sys.deflectors) {
    if (!Acts(d)) continue;
    for (int32_t i = 0; i < sys.pcount; i++) {
      RParticle& p = sys.particles[static_cast<size_t>(i)];
      if (!InRectangle(d, p)) continue;
      // Mirrors the horizontal motion: direction 30 becomes 150, and 200 becomes -20, then 340.
      // The step just made is reversed too: from xold 10 to x 14 ends at 6. Later deflectors test
      // this new position.
      if (d.kind == 1) {
        p.dir = 180 - p.dir;
        if (p.dir < 0) p.dir += 360;
        p.x = p.xold - (p.x - p.xold);
      } else {
        p.dir = 360 - p.dir;
        p.y = p.yold - (p.y - p.yold);
      }
      p.speed -= d.friction;
      if (p.speed < 0) p.speed = 0;
    }
  }
}

void Particle_Change(RParticleSystem& sys) {
  for (const RChanger& c : sys.changers) {
    // Particle_Init does nothing for a missing type, which would leave n at its defaults, not
    // alive.
    if (!Acts(c) || !Particle_Type_Exists(c.part2)) continue;
    for (int32_t i = 0; i < sys.pcount; i++) {
      RParticle& p = sys.particles[static_cast<size_t>(i)];
      // Changers act in index order on the types left by earlier ones, so 1 to 2 followed by 2 to
      // 3 can turn a particle from 1 into 3 within one update.
      if (p.parttype != c.part1 || !InShape(c, c.shape, p)) continue;
      RParticle n;
      Particle_Init(c.part2, n, p.x, p.y);
      // The type changes for every kind, so later increments come from part2 even where the age,
      // lifetime and other values are kept.
      p.parttype = c.part2;
      if (c.kind == 0) {
        p = n;
      } else if (c.kind == 1) {
        p.color = n.color;
        p.alpha = n.alpha;
        p.size = n.size;
        p.spritestart = n.spritestart;
        p.ang = n.ang;
      } else {
        p.speed = n.speed;
        p.dir = n.dir;
      }
    }
  }
}

void Particle_Destroy_In_Regions(RParticleSystem& sys) {
  for (const RDestroyer& d : sys.destroyers) {
    if (!Acts(d) || d.shape < 0 || d.shape > 2) continue;  // other shapes kill nothing
    for (int32_t i = 0; i < sys.pcount; i++) {
      RParticle& p = sys.particles[static_cast<size_t>(i)];
      // Only marked here, so the entries keep their places while the remaining destroyers run.
      if (InShape(d, d.shape, p)) p.alive = false;
    }
  }
  Particle_Remove_Dead(sys);
}
