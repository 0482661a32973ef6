// One update of a particle system: ageing with the spawning of secondary particles, motion,
// the parts' phases, the looks over the life, and the emitters' streams.
#include <cstdint>

#include "graphics/world/Particle_Internal.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Particle_Parts.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Random.h"

namespace {

// A number of particles to spawn: below 0 one with chance 1 in |number|.
void Spawn(int32_t ps, int32_t parttype, int32_t number, double x, double y) {
  if (number < 0) number = Random_Below(static_cast<uint32_t>(-int64_t{number})) == 0 ? 1 : 0;
  if (number > 0) Particle_System_Create_Particles(ps, parttype, number, x, y);
}

// Those present at the start age; spawned ones join behind and are not aged now.
void Age(int32_t ps, RParticleSystem& sys) {
  const int32_t n = sys.pcount;
  for (int32_t i = 0; i < n; i++) {
    RParticle& p = sys.particles[static_cast<size_t>(i)];
    const RParticleType& t = Particle_TypeOf(p);
    const bool dies = ++p.age >= p.lifetime;
    if (dies) p.alive = false;
    // Spawning may move the array: p is not used after this.
    Spawn(ps, dies ? t.deathtype : t.steptype, dies ? t.deathnumber : t.stepnumber, p.x, p.y);
  }
  Particle_Remove_Dead(sys);
}

// A triangle wave between -1 and 1 over period steps.
double Wiggle(int32_t phase, int32_t period) {
  double t = static_cast<double>(phase % period) / (period / 4.0);
  if (t > 2) t = 4 - t;
  return t - 1;
}

void Move(RParticleSystem& sys) {
  const bool attracted = !sys.attractors.empty();
  for (int32_t i = 0; i < sys.pcount; i++) {
    RParticle& p = sys.particles[static_cast<size_t>(i)];
    const RParticleType& t = Particle_TypeOf(p);
    p.xold = p.x;
    p.yold = p.y;
    p.speed += t.spincr;
    if (p.speed < 0) p.speed = 0;
    p.dir += t.dirincr;
    p.ang += t.angincr;
    double dx = 0, dy = 0;  // the displacement of attractors that are not additive
    if (t.grav != 0 || attracted) {
      double vx, vy;
      Particle_Vector_From_Motion(p.dir, p.speed, vx, vy);
      if (t.grav != 0) {
        double gx, gy;
        Particle_Vector_From_Motion(t.gravdir, t.grav, gx, gy);
        vx += gx;
        vy += gy;
      }
      if (attracted) Particle_Attract(sys, p, vx, vy, dx, dy);
      Particle_Motion_From_Vector(vx, vy, p.dir, p.speed);
    }
    const double w1 = Wiggle(p.age + 3 * p.ran, 24), w2 = Wiggle(p.age + 4 * p.ran, 20);
    double sx, sy;
    Particle_Vector_From_Motion(p.dir + w1 * t.dirrand, p.speed + w2 * t.sprand, sx, sy);
    p.x += sx + dx;
    p.y += sy + dy;
  }
}

void Look(RParticleSystem& sys) {
  for (int32_t i = 0; i < sys.pcount; i++) {
    RParticle& p = sys.particles[static_cast<size_t>(i)];
    const RParticleType& t = Particle_TypeOf(p);
    p.size += t.sizeincr;
    if (p.size < 0) p.size = 0;
    Particle_Compute_Color(t, p);
    const double e = p.lifetime <= 0 ? 1 : 2.0 * p.age / p.lifetime;
    p.alpha = e < 1 ? (1 - e) * t.alphastart + e * t.alphamiddle
                    : (2 - e) * t.alphamiddle + (e - 1) * t.alphaend;
  }
}

}  // namespace

double Particle_Wiggle(int32_t phase, int32_t period) { return Wiggle(phase, period); }

void Particle_Remove_Dead(RParticleSystem& sys) {
  int32_t kept = 0;
  for (int32_t i = 0; i < sys.pcount; i++) {
    const RParticle& p = sys.particles[static_cast<size_t>(i)];
    if (!p.alive) continue;
    if (kept != i) sys.particles[static_cast<size_t>(kept)] = p;
    kept++;
  }
  sys.pcount = kept;
}

void Particle_System_Update(int32_t ind) {
  RParticleSystem* sys = Particle_System_Get(ind);
  if (!sys) return;
  Age(ind, *sys);
  Move(*sys);
  if (!sys->deflectors.empty()) Particle_Deflect(*sys);
  if (!sys->changers.empty()) Particle_Change(*sys);
  if (!sys->destroyers.empty()) Particle_Destroy_In_Regions(*sys);
  Look(*sys);
  Particle_Stream(ind);
}

void Particle_System_Update_All() {
  for (int32_t i = 0; i < Particle_SystemCount(); i++)
    if (World().Particle_Systems[static_cast<size_t>(i)].created &&
        World().Particle_Systems[static_cast<size_t>(i)].automaticupdate)
      Particle_System_Update(i);
}
