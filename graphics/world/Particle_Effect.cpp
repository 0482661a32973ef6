/*
 * Turns a request for a built-in effect into particles in one of two shared systems. Effect_Create
 * makes sure the systems and types exist, packs place, size, colour and speed factor into a
 * TEffect and hands it to the routine for the kind. That routine rewrites its type's fields and
 * then makes the particles, in that order, because a new particle draws its starting values from
 * the type as it stands at that moment. The system and type indices live in the World and so last
 * from one request to the next.
 */
#include "graphics/world/Particle_Effect.h"

#include <algorithm>

#include "graphics/world/Particle_Main.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Round.h"

namespace {

using TSizes = std::array<double, 3>;

// One effect being made: where, how large, in which colour, at which speed factor.
struct TEffect {
  int32_t system;
  int32_t size;
  int32_t color;
  double x, y;
  // Speeds and growth per step are multiplied by f while lifetimes are divided by it, so the
  // distance covered stays the same: at f = 0.5, speed 4 for 20 steps becomes speed 2 for 40
  // steps.
  double f;
  double At(const TSizes& v) const { return v[static_cast<size_t>(size)]; }
  int32_t Steps(double steps) const { return Round_Int32(steps / f); }  // a lifetime, scaled
};

void Shape(RParticleType& t, int32_t shape) {
  t.shape = shape;
  t.sprite = -1;
}
void SizeRange(RParticleType& t, double min, double max) {
  t.sizemin = min;
  t.sizemax = max;
}
void Size(RParticleType& t, double min, double max, double incr) {
  SizeRange(t, min, max);
  t.sizeincr = incr;
}
void AnyAngle(RParticleType& t) {
  t.angmin = 0;
  t.angmax = 360;
  t.angdir = false;
}
void Alpha(RParticleType& t, double start, double middle, double end) {
  t.alphastart = start;
  t.alphamiddle = middle;
  t.alphaend = end;
}
// The middle value is the mean of the ends, so Fade(t, 0.6, 0) passes through 0.3.
void Fade(RParticleType& t, double start, double end) { Alpha(t, start, (start + end) / 2, end); }
void Life(RParticleType& t, int32_t min, int32_t max) {
  t.lifemin = min;
  t.lifemax = max;
}

// Sets the type's fields for this effect when the type still exists, then makes count particles
// of it at the effect's place in the given colour (nothing for a destroyed type).
template <typename F>
void Make(const TEffect& e, int32_t type, int32_t count, int32_t color, F settings) {
  // The fields are written again on every request, so changes made to them elsewhere do not last.
  // Fields that the settings leave out keep whatever the type already holds.
  if (RParticleType* t = Particle_Type_Get(type)) settings(*t);
  Particle_System_Create_Particles_Color(e.system, type, color, count, e.x, e.y);
}

// Twenty coloured particles fly out in all directions and slow down, while a single particle of a
// second type grows in the middle without being given a speed.
void Explosion(const TEffect& e) {
  static constexpr TSizes size = {0.1, 0.3, 0.4}, grow = {0.05, 0.1, 0.2}, grow2 = {0.1, 0.2, 0.4},
                          speed = {2, 4, 7}, slow = {0.1, 0.18, 0.2}, lifemin = {10, 12, 15},
                          lifemax = {15, 17, 20};
  const auto& types = World().Effect_Types.explosion[static_cast<size_t>(e.size)];
  Make(e, types[0], 20, e.color, [&](RParticleType& t) {
    Shape(t, 10);
    AnyAngle(t);
    t.dirmin = 0;
    t.dirmax = 360;
    Fade(t, 0.6, 0);
    Size(t, e.At(size), e.At(size), e.At(grow) * e.f);
    t.spmin = t.spmax = e.At(speed) * e.f;
    t.spincr = -e.At(slow) * e.f;
    Life(t, e.Steps(e.At(lifemin)), e.Steps(e.At(lifemax)));
  });
  Make(e, types[1], 1, 0, [&](RParticleType& t) {  // a dark core
    Shape(t, 10);
    AnyAngle(t);
    Fade(t, 0.8, 0);
    Size(t, e.At(size), e.At(size), e.At(grow2) * e.f);
    // Both ends are the longest life of the flying particles, so the core lasts at least as long
    // as any of them.
    Life(t, e.Steps(e.At(lifemax)), e.Steps(e.At(lifemax)));
  });
}

// A ring, or an ellipse half as high.
void Ring(const TEffect& e, bool ellipse) {
  static constexpr TSizes ring = {0.15, 0.25, 0.4}, oval = {0.2, 0.35, 0.6}, lifemin = {10, 13, 18},
                          lifemax = {12, 15, 20};
  const REffectTypes& types = World().Effect_Types;
  const int32_t type = (ellipse ? types.ellipse : types.ring)[static_cast<size_t>(e.size)];
  Make(e, type, 1, e.color, [&](RParticleType& t) {
    Shape(t, 6);
    // Starts at size 0 and only grows: a medium ring at f = 1 gains 0.25 a step for 13 to 15 steps
    // and ends near 3.25 to 3.75.
    Size(t, 0, 0, e.At(ellipse ? oval : ring) * e.f);
    Life(t, e.Steps(e.At(lifemin)), e.Steps(e.At(lifemax)));
    Fade(t, 1, 0);
    if (ellipse) {
      t.xscale = 1;
      t.yscale = 0.5;
    }
  });
}

void Firework(const TEffect& e) {
  static constexpr TSizes speed = {3, 6, 8}, lifemin = {15, 20, 30}, lifemax = {25, 30, 40},
                          gravity = {0.1, 0.15, 0.17}, count = {75, 150, 250};
  const int32_t type = World().Effect_Types.firework[static_cast<size_t>(e.size)];
  Make(e, type, static_cast<int32_t>(e.At(count)), e.color, [&](RParticleType& t) {
    Shape(t, 8);
    SizeRange(t, 0.1, 0.2);
    t.dirmin = 0;
    t.dirmax = 360;
    Fade(t, 1, 0.4);
    // The lowest speed is the same for all three sizes, so the particles fill the burst instead of
    // forming a shell; only the top speed grows with the size.
    t.spmin = 0.5 * e.f;
    t.spmax = e.At(speed) * e.f;
    Life(t, e.Steps(e.At(lifemin)), e.Steps(e.At(lifemax)));
    t.grav = e.At(gravity) * e.f;
    // Direction 270 points down the screen, because Particle_Vector_From_Motion negates the sine
    // for a y axis that grows downwards.
    t.gravdir = 270;
  });
}

// Smoke, rising or not: each particle somewhere within the square of half side r.
void Smoke(const TEffect& e, bool up) {
  static constexpr TSizes sizemin = {0.2, 0.4, 0.4}, sizemax = {0.4, 0.7, 1.0}, life = {25, 30, 50},
                          count = {6, 11, 16}, spread = {5, 15, 30}, speedmin = {3, 5, 6},
                          speedmax = {4, 6, 7};
  const REffectTypes& types = World().Effect_Types;
  const int32_t type = (up ? types.smokeup : types.smoke)[static_cast<size_t>(e.size)];
  // Make is not used here because each particle gets its own place; the type is still set once,
  // before the loop draws from it.
  if (RParticleType* t = Particle_Type_Get(type)) {
    Shape(*t, 10);
    Size(*t, e.At(sizemin), e.At(sizemax), -0.01 * e.f);
    Fade(*t, 0.4, 0);
    Life(*t, e.Steps(e.At(life)), e.Steps(e.At(life)));
    if (up) {
      t->spmin = e.At(speedmin) * e.f;
      t->spmax = e.At(speedmax) * e.f;
      t->dirmin = t->dirmax = 90;
    }
  }
  const int32_t r = static_cast<int32_t>(e.At(spread));
  for (int32_t i = 0; i < static_cast<int32_t>(e.At(count)); i++) {
    // Offsets are whole numbers starting at -r: for the small size r is 5, so a draw of 0 lands at
    // x - 5.
    const double a = Random_Below(static_cast<uint32_t>(2 * r));
    const double b = Random_Below(static_cast<uint32_t>(2 * r));
    Particle_System_Create_Particles_Color(e.system, type, e.color, 1, e.x - r + a, e.y - r + b);
  }
}

// A star, a spark or a flare: one shrinking particle.
void Star(const TEffect& e, const std::array<int32_t, 3>& types, int32_t shape) {
  // Each shrink is the size divided by the life, so the particle reaches size 0 just as it ends:
  // 0.4 / 20 = 0.02, 0.75 / 25 = 0.03, 1.2 / 30 = 0.04.
  static constexpr TSizes size = {0.4, 0.75, 1.2}, shrink = {0.02, 0.03, 0.04}, life = {20, 25, 30};
  Make(e, types[static_cast<size_t>(e.size)], 1, e.color, [&](RParticleType& t) {
    Shape(t, shape);
    AnyAngle(t);
    Size(t, e.At(size), e.At(size), -e.At(shrink) * e.f);
    Life(t, e.Steps(e.At(life)), e.Steps(e.At(life)));
  });
}

void Cloud(const TEffect& e) {
  static constexpr TSizes size = {2, 4, 8};
  Make(e, World().Effect_Types.cloud[static_cast<size_t>(e.size)], 1, e.color,
       [&](RParticleType& t) {
         Shape(t, 10);
         SizeRange(t, e.At(size), e.At(size));
         t.xscale = 1;
         t.yscale = 0.5;
         // Starts and ends invisible, so the cloud neither pops up nor vanishes abruptly.
         Alpha(t, 0, 0.3, 0);
         Life(t, e.Steps(100), e.Steps(100));
       });
}

// Rain or snow over the whole room, wherever the effect was asked for.
void Weather(const TEffect& e, bool snow) {
  RWorld& w = World();
  static constexpr TSizes rain_count = {2, 5, 9}, snow_count = {1, 3, 7};
  const CRoom* room = w.Run_CurrentRoom;
  // Without a current room both are 0, which also makes the lifetimes below 0.
  const double width = room ? room->r_width : 0, height = room ? room->r_height : 0;
  // There is one type for all three sizes, so the size changes only how many particles are made.
  const int32_t type = snow ? w.Effect_Types.snow : w.Effect_Types.rain;
  if (RParticleType* t = Particle_Type_Get(type)) {
    if (snow) {
      Shape(*t, 13);
      SizeRange(*t, 0.1, 0.25);
      Alpha(*t, 0.6, 0.6, 0.6);
      AnyAngle(*t);
      t->spmin = 2.5 * e.f;
      t->spmax = 3 * e.f;
      t->dirmin = 240;
      t->dirmax = 300;
      t->dirrand = 20;
      // Life follows the room height so that a flake can cross it: in a room 480 high at f = 1 it
      // lives 240 steps and covers at least 600 at speed 2.5.
      Life(*t, e.Steps(height * 0.5), e.Steps(height * 0.5));
    } else {
      Shape(*t, 3);
      SizeRange(*t, 0.2, 0.3);
      t->angmin = t->angmax = 0;
      t->angdir = true;
      t->spmin = t->spmax = 7 * e.f;
      t->dirmin = t->dirmax = 260;
      Alpha(*t, 0.4, 0.4, 0.4);
      // Rain is faster and needs fewer steps: 480 high gives 96 steps at speed 7, a path of 672.
      Life(*t, e.Steps(height * 0.2), e.Steps(height * 0.2));
    }
  }
  const int32_t count = static_cast<int32_t>(e.At(snow ? snow_count : rain_count));
  for (int32_t i = 0; i < count; i++) {
    // The range is a fifth wider than the room. Rain falls at 260 degrees, drifting left, so its
    // surplus lies to the right: width 640 gives 0 to 768. Snow drifts both ways and is shifted to
    // -60 to 708.
    const double x = Random_Real() * 1.2 * width - (snow ? 60 : 0);
    // Starts above the top edge, so particles enter the room rather than appear inside it.
    const double y = static_cast<double>(Random_Below(20)) - 30;
    Particle_System_Create_Particles_Color(e.system, type, e.color, 1, x, y);
  }
}

// The system may have been destroyed since the last effect, and its replacement can have another
// index, so the caller must store the result.
int32_t EnsureSystem(int32_t ind, double depth) {
  if (Particle_System_Exists(ind)) return ind;
  ind = Particle_System_Create();
  Particle_System_Set_Depth(ind, depth);
  return ind;
}

void EnsureTypes() {
  RWorld& w = World();
  if (w.Effect_TypesReady) return;
  // The types are made once only; if one is destroyed while this flag stays set, it is not
  // replaced and its effect makes no particles.
  w.Effect_TypesReady = true;
  REffectTypes& t = w.Effect_Types;
  // Each creation takes the first free slot, so this order fixes the indices: in an empty table
  // explosion gets 0 to 5, ring 6 to 8, and so on up to rain 33 and snow 34.
  for (auto& pair : t.explosion)
    for (int32_t& type : pair) type = Particle_Type_Create();
  for (auto* kind : {&t.ring, &t.ellipse, &t.firework, &t.smoke, &t.smokeup, &t.star, &t.spark,
                     &t.flare, &t.cloud})
    for (int32_t& type : *kind) type = Particle_Type_Create();
  t.rain = Particle_Type_Create();
  t.snow = Particle_Type_Create();
}

}  // namespace

double Effect_Speed_Factor() {
  RWorld& w = World();
  const double s = w.Run_CurrentRoom ? w.Run_CurrentRoom->r_speed : 30, p = w.Run_Fps;
  // Returning here for a low measured rate also keeps p from being a zero divisor below.
  if (s <= 30 || p <= 30) return 1;
  // At room speed 60 and 55 measured, 60 / 55 is under 1.2 and the factor is 30 / 60 = 0.5; at 40
  // measured it is 30 / 40 = 0.75.
  return s / p < 1.2 ? 30 / s : 30 / p;
}

void Effect_Create(bool below, int32_t kind, int32_t size, int32_t color, double x, double y) {
  RWorld& w = World();
  // Systems and types are made before the kind is checked, so even an unknown kind creates them
  // and takes up their indices.
  w.Effect_SystemBelow = EnsureSystem(w.Effect_SystemBelow, Effect_DepthBelow);
  w.Effect_SystemAbove = EnsureSystem(w.Effect_SystemAbove, Effect_DepthAbove);
  EnsureTypes();
  if (kind < 0 || kind >= Effect_KindCount) return;
  const TEffect e{below ? w.Effect_SystemBelow : w.Effect_SystemAbove,
                  std::clamp(size, 0, 2),
                  color,
                  x,
                  y,
                  Effect_Speed_Factor()};
  const REffectTypes& types = w.Effect_Types;
  switch (kind) {
    case 0: Explosion(e); break;
    case 1: Ring(e, false); break;
    case 2: Ring(e, true); break;
    case 3: Firework(e); break;
    case 4: Smoke(e, false); break;
    case 5: Smoke(e, true); break;
    case 6: Star(e, types.star, 4); break;
    case 7: Star(e, types.spark, 9); break;
    case 8: Star(e, types.flare, 8); break;
    case 9: Cloud(e); break;
    case 10: Weather(e, false); break;
    default: Weather(e, true); break;
  }
}

// The systems, their settings and the effect types stay; an index still at -1 is simply ignored.
void Effect_Clear() {
  Particle_System_Clear_Particles(World().Effect_SystemBelow);
  Particle_System_Clear_Particles(World().Effect_SystemAbove);
}
