// The tables of particle types and systems, the type and system routines, and the making of new
// particles.
#include "graphics/world/Particle_Main.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Internal.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Color.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Sprite_Class.h"

RParticleGlobal::RParticleGlobal() = default;
RParticleGlobal::~RParticleGlobal() = default;
void Particle_Global_Reset() {
  RWorld& w = World();
  Action_PartGlobal_Reset();
  w.Particle_Types.clear();
  w.Particle_Systems.clear();
  for (std::unique_ptr<CSprite>& shape : w.Particle_Shapes) shape.reset();
  // Makes the next Particle_System_Create build the shape pictures again.
  w.Particle_ShapesReady = false;
}

// Counts slots, including those of destroyed types, so it is the upper bound for indices and not
// the number of types in existence.
int32_t Particle_TypeCount() { return static_cast<int32_t>(World().Particle_Types.size()); }
int32_t Particle_SystemCount() { return static_cast<int32_t>(World().Particle_Systems.size()); }

namespace {

constexpr int32_t kGrowth = 100;  // entries the particle array grows by when full

// The setters below go through here, so an index that is negative, too large or destroyed makes
// them do nothing.
template <typename F>
void WithType(int32_t ind, F change) {
  if (RParticleType* t = Particle_Type_Get(ind)) change(*t);
}

template <typename F>
void WithSystem(int32_t ind, F change) {
  if (RParticleSystem* s = Particle_System_Get(ind)) change(*s);
}

// A colour parameter as a colour value.
TColor ColorOf(double v) { return static_cast<TColor>(Round_Int32(v)); }

// A channel drawn from its range, rounded into a byte.
uint8_t ChannelIn(double min, double max) {
  // Parameters may be any number, so the result is limited before the cast; 300 becomes 255
  // instead of wrapping to 44.
  int32_t v = Round_Int32(Particle_Random_Range(0, min, max));
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

const RParticleType& Particle_TypeOf(const RParticle& p) {
  static const RParticleType defaults;
  // A negative index turns into a huge unsigned value and fails the bound check, which yields the
  // defaults. A destroyed type still has its slot, reset to defaults, so its remaining particles
  // go on with those, or with the settings of a new type that reuses the slot.
  const size_t i = static_cast<size_t>(p.parttype);
  return i < World().Particle_Types.size() ? World().Particle_Types[i] : defaults;
}

// ---- types ----

int32_t Particle_Type_Create() {
  // Indices are reused: with types 0, 1 and 2 made and 1 destroyed, the next one is 1 again.
  const int32_t ind = Particle_Free_Slot(World().Particle_Types);
  World().Particle_Types[static_cast<size_t>(ind)] = RParticleType{true};
  return ind;
}

void Particle_Type_Destroy(int32_t ind) {
  WithType(ind, [&](RParticleType& t) {
    // The slot is reset but not erased, since erasing would shift the indices of all later types.
    t = RParticleType{};
    Action_Part_TypeGone(ind);
  });
}

bool Particle_Type_Exists(int32_t ind) { return Particle_Type_Get(ind) != nullptr; }

// The pointer is good only until the next type is created, because growing the table can move its
// entries.
RParticleType* Particle_Type_Get(int32_t ind) {
  RWorld& w = World();
  const size_t i = static_cast<size_t>(ind);
  return ind >= 0 && i < w.Particle_Types.size() && w.Particle_Types[i].created
             ? &w.Particle_Types[i]
             : nullptr;
}

// Back to the defaults under the same index. Particles already made read their type through that
// index, so they are affected too.
void Particle_Type_Clear(int32_t ind) {
  WithType(ind, [](RParticleType& t) { t = RParticleType{true}; });
}

void Particle_Type_Set_Shape(int32_t ind, int32_t shape) {
  WithType(ind, [&](RParticleType& t) {
    t.shape = shape;
    t.sprite = -1;
  });
}

void Particle_Type_Set_Sprite(int32_t ind, int32_t sprite, bool animate, bool stretch,
                              bool random) {
  WithType(ind, [&](RParticleType& t) {
    t.sprite = sprite;
    t.spriteanim = animate;
    t.spritestretch = stretch;
    t.spriterandom = random;
  });
}

// The limits are stored unchecked; when max is not above min, Particle_Random_Range returns min,
// so equal limits give a fixed value. The same holds for life, speed, direction and orientation.
void Particle_Type_Set_Size(int32_t ind, double min, double max, double incr, double rand) {
  WithType(ind, [&](RParticleType& t) {
    t.sizemin = min;
    t.sizemax = max;
    t.sizeincr = incr;
    t.sizerand = rand;
  });
}

void Particle_Type_Set_Scale(int32_t ind, double xscale, double yscale) {
  WithType(ind, [&](RParticleType& t) {
    t.xscale = xscale;
    t.yscale = yscale;
  });
}

void Particle_Type_Set_Life(int32_t ind, int32_t min, int32_t max) {
  WithType(ind, [&](RParticleType& t) {
    t.lifemin = min;
    t.lifemax = max;
  });
}

void Particle_Type_Set_Step(int32_t ind, int32_t number, int32_t type) {
  WithType(ind, [&](RParticleType& t) {
    t.stepnumber = number;
    t.steptype = type;
  });
}

void Particle_Type_Set_Death(int32_t ind, int32_t number, int32_t type) {
  WithType(ind, [&](RParticleType& t) {
    t.deathnumber = number;
    t.deathtype = type;
  });
}

void Particle_Type_Set_Speed(int32_t ind, double min, double max, double incr, double rand) {
  WithType(ind, [&](RParticleType& t) {
    t.spmin = min;
    t.spmax = max;
    t.spincr = incr;
    t.sprand = rand;
  });
}

void Particle_Type_Set_Direction(int32_t ind, double min, double max, double incr, double rand) {
  WithType(ind, [&](RParticleType& t) {
    t.dirmin = min;
    t.dirmax = max;
    t.dirincr = incr;
    t.dirrand = rand;
  });
}

void Particle_Type_Set_Orientation(int32_t ind, double min, double max, double incr, double rand,
                                   bool relative) {
  WithType(ind, [&](RParticleType& t) {
    t.angmin = min;
    t.angmax = max;
    t.angincr = incr;
    t.angrand = rand;
    t.angdir = relative;
  });
}

void Particle_Type_Set_Gravity(int32_t ind, double amount, double dir) {
  WithType(ind, [&](RParticleType& t) {
    t.grav = amount;
    t.gravdir = dir;
  });
}

// A colour setter writes its mode and only the parameters the mode uses.
static void SetColors(int32_t ind, int32_t mode, std::initializer_list<int32_t> values) {
  WithType(ind, [&](RParticleType& t) {
    t.colmode = mode;
    size_t k = 0;
    // Entries past the given values keep their old contents, which does no harm because
    // Particle_Compute_Color reads only those belonging to the mode. The longest lists have six
    // values.
    for (int32_t v : values) t.colpar[k++] = v;
  });
}

void Particle_Type_Set_Color1(int32_t ind, int32_t color) { SetColors(ind, 0, {color}); }
void Particle_Type_Set_Color2(int32_t ind, int32_t color1, int32_t color2) {
  SetColors(ind, 1, {color1, color2});
}
void Particle_Type_Set_Color3(int32_t ind, int32_t color1, int32_t color2, int32_t color3) {
  SetColors(ind, 2, {color1, color2, color3});
}
void Particle_Type_Set_Color_RGB(int32_t ind, int32_t rmin, int32_t rmax, int32_t gmin,
                                 int32_t gmax, int32_t bmin, int32_t bmax) {
  // Stored as min and max pairs for each channel, the order in which Particle_Compute_Color hands
  // them to ChannelIn.
  SetColors(ind, 3, {rmin, rmax, gmin, gmax, bmin, bmax});
}
void Particle_Type_Set_Color_HSV(int32_t ind, int32_t hmin, int32_t hmax, int32_t smin,
                                 int32_t smax, int32_t vmin, int32_t vmax) {
  SetColors(ind, 4, {hmin, hmax, smin, smax, vmin, vmax});
}
// Each particle gets one random blend of the two colours when it is made and keeps it, unlike mode
// 1, which moves from one to the other with age.
void Particle_Type_Set_Color_Mix(int32_t ind, int32_t color1, int32_t color2) {
  SetColors(ind, 5, {color1, color2});
}

void Particle_Type_Set_Alpha1(int32_t ind, double alpha) {
  Particle_Type_Set_Alpha3(ind, alpha, alpha, alpha);
}

void Particle_Type_Set_Alpha2(int32_t ind, double alpha1, double alpha2) {
  // The middle is the mean: 1 and 0.4 give 0.7.
  Particle_Type_Set_Alpha3(ind, alpha1, (alpha1 + alpha2) / 2, alpha2);
}

void Particle_Type_Set_Alpha3(int32_t ind, double alpha1, double alpha2, double alpha3) {
  WithType(ind, [&](RParticleType& t) {
    t.alphastart = alpha1;
    t.alphamiddle = alpha2;
    t.alphaend = alpha3;
  });
}

void Particle_Type_Set_Blend(int32_t ind, bool additive) {
  WithType(ind, [&](RParticleType& t) { t.additiveblend = additive; });
}

// ---- systems ----

int32_t Particle_System_Create() {
  RWorld& w = World();
  // The shape pictures are prepared with the first system, not at start-up.
  if (!w.Particle_ShapesReady) Particle_Init_Shapes();
  const int32_t ind = Particle_Free_Slot(w.Particle_Systems);
  // Must come before the clear, which goes through WithSystem and would skip a slot not marked as
  // created.
  w.Particle_Systems[static_cast<size_t>(ind)].created = true;
  Particle_System_Clear(ind);
  return ind;
}

void Particle_System_Destroy(int32_t ind) {
  WithSystem(ind, [&](RParticleSystem& s) {
    // Clears while the system still counts as created; after the next line the call would do
    // nothing.
    Particle_System_Clear(ind);
    s.created = false;
    Action_Part_SystemGone(ind);
  });
}

bool Particle_System_Exists(int32_t ind) { return Particle_System_Get(ind) != nullptr; }

RParticleSystem* Particle_System_Get(int32_t ind) {
  RWorld& w = World();
  const size_t i = static_cast<size_t>(ind);
  return ind >= 0 && i < w.Particle_Systems.size() && w.Particle_Systems[i].created
             ? &w.Particle_Systems[i]
             : nullptr;
}

// Resets everything, including depth, position and the automatic settings. To drop only the
// particles, use Particle_System_Clear_Particles.
void Particle_System_Clear(int32_t ind) {
  WithSystem(ind, [&](RParticleSystem& s) {
    s = RParticleSystem{};
    s.created = true;
    Action_Part_EmitterGone(ind, -1);
  });
}

void Particle_System_Set_Draw_Order(int32_t ind, bool oldtonew) {
  WithSystem(ind, [&](RParticleSystem& s) { s.oldtonew = oldtonew; });
}

void Particle_System_Set_Depth(int32_t ind, double depth) {
  WithSystem(ind, [&](RParticleSystem& s) { s.depth = depth; });
}

void Particle_System_Set_Position(int32_t ind, double x, double y) {
  WithSystem(ind, [&](RParticleSystem& s) {
    s.xdraw = x;
    s.ydraw = y;
  });
}

void Particle_System_Set_Automatic_Update(int32_t ind, bool automatic) {
  WithSystem(ind, [&](RParticleSystem& s) { s.automaticupdate = automatic; });
}

void Particle_System_Set_Automatic_Draw(int32_t ind, bool automatic) {
  WithSystem(ind, [&](RParticleSystem& s) { s.automaticdraw = automatic; });
}

void Particle_System_Create_Particles(int32_t ind, int32_t parttype, int32_t number, double x,
                                      double y) {
  RParticleSystem* s = Particle_System_Get(ind);
  // The type is checked up front because Particle_Init returns without filling the particle when
  // the type is missing, yet the count would still go up.
  if (!s || !Particle_Type_Exists(parttype)) return;
  // Any number may be asked for: a signal that stops the game ends the making.
  for (int32_t k = 0; k < number && !Signal_Stopping(); k++) {
    // Only the first pcount entries are in use; the rest are spare. From an empty array, 250
    // particles take three growths, to 300 entries. A growth can move the array, so references
    // into it must not be held across this call.
    if (static_cast<size_t>(s->pcount) >= s->particles.size())
      s->particles.resize(s->particles.size() + kGrowth);
    Particle_Init(parttype, s->particles[static_cast<size_t>(s->pcount++)], x, y);
  }
}

void Particle_System_Create_Particles_Color(int32_t ind, int32_t parttype, int32_t color,
                                            int32_t number, double x, double y) {
  RParticleSystem* s = Particle_System_Get(ind);
  if (!s) return;
  // New particles are appended, so those from this index on are exactly the ones made by the next
  // call, also when it makes fewer than asked or none.
  const int32_t first = s->pcount;
  Particle_System_Create_Particles(ind, parttype, number, x, y);
  // Replaces the colour chosen by Particle_Init. With colour mode 1 or 2 it lasts only until
  // Particle_Compute_Color runs at an age above 0.
  for (int32_t k = first; k < s->pcount; k++)
    s->particles[static_cast<size_t>(k)].color = static_cast<TColor>(color);
}

void Particle_System_Clear_Particles(int32_t ind) {
  WithSystem(ind, [](RParticleSystem& s) {
    // The array and the count must be emptied together, as pcount may never exceed the array size.
    // The system's settings stay.
    s.particles = {};
    s.pcount = 0;
  });
}

int32_t Particle_System_Particle_Count(int32_t ind) {
  const RParticleSystem* s = Particle_System_Get(ind);
  return s ? s->pcount : 0;
}

// ---- shared ----

double Particle_Random_Range(int32_t distr, double min, double max) {
  // Also covers a reversed range, and returns without drawing a random number.
  if (max <= min) return min;
  if (distr != 1 && distr != 2) return min + (max - min) * Random_Real();
  double g;
  // Draws g evenly from -3 to 3 and keeps it with probability exp(-g * g / 2), which leaves a bell
  // curve cut off at three deviations. It repeats until a draw is kept.
  do {
    g = (Random_Real() - 0.5) * 6;
  } while (!(std::exp(-g * g / 2) > Random_Real()));
  if (distr == 1) return min + (max - min) * (g + 3) / 6;
  // Negative values move up by 6, so the peak around 0 is split: its right half starts at min and
  // its left half ends at max.
  return min + (max - min) * (g >= 0 ? g : g + 6) / 6;
}

// Degrees run counterclockwise with 0 to the right, while y grows downwards, hence the minus sign:
// direction 90 at speed 2 gives (0, -2), up to rounding.
void Particle_Vector_From_Motion(double dir, double speed, double& x, double& y) {
  const double a = dir * std::numbers::pi / 180;
  x = std::cos(a) * speed;
  y = -std::sin(a) * speed;
}

void Particle_Motion_From_Vector(double x, double y, double& dir, double& speed) {
  speed = std::sqrt(x * x + y * y);
  // Vertical motion gets exact angles, and a zero vector gets direction 0.
  if (x == 0) {
    dir = y > 0 ? 270 : y < 0 ? 90 : 0;
  } else {
    const double a = std::atan2(y, x) * 180 / std::numbers::pi;
    // Undoes the downward y axis: (1, 1) has a = 45 and gives 315, while (1, -1) has a = -45 and
    // gives 45.
    dir = a > 0 ? 360 - a : -a;
  }
  // Brings the result into 0 up to but not including 360, so a value rounded to 360 becomes 0.
  dir -= 360 * std::floor(dir / 360);
}

void Particle_Init(int32_t parttype, RParticle& p, double x, double y) {
  const RParticleType* t = Particle_Type_Get(parttype);
  if (!t) return;
  p.alive = true;
  p.parttype = parttype;
  p.x = p.xold = x;
  p.y = p.yold = y;
  // The draws below follow a fixed order; moving one changes which field receives which random
  // number.
  p.speed = Particle_Random_Range(0, t->spmin, t->spmax);
  p.dir = Particle_Random_Range(0, t->dirmin, t->dirmax);
  p.ang = Particle_Random_Range(0, t->angmin, t->angmax);
  p.lifetime = Round_Int32(Particle_Random_Range(0, t->lifemin, t->lifemax));
  // Lifetime and age must be set before the colour is computed, because Particle_Compute_Color
  // picks the starting colour by them, and the entry may still hold an earlier particle's values.
  p.age = 0;
  Particle_Compute_Color(*t, p);
  p.alpha = t->alphastart;
  p.size = Particle_Random_Range(0, t->sizemin, t->sizemax);
  p.spritestart = t->spriterandom ? static_cast<int32_t>(Random_Below(10000)) : 0;
  p.ran = static_cast<int32_t>(Random_Below(100000));
}

void Particle_Compute_Color(RParticle& p) { Particle_Compute_Color(Particle_TypeOf(p), p); }

// Works in two phases. At age 0 it picks the starting colour, random for modes 3 to 5 and the
// first parameter otherwise. Later only modes 1 and 2 change the colour; the others keep what was
// drawn.
void Particle_Compute_Color(const RParticleType& t, RParticle& p) {
  const auto& c = t.colpar;
  // A lifetime of 0 or less is handled here too, which keeps it out of the division below.
  if (p.age <= 0 || p.lifetime <= 0) {
    switch (t.colmode) {
      case 3: {
        const uint8_t r = ChannelIn(c[0], c[1]), g = ChannelIn(c[2], c[3]),
                      b = ChannelIn(c[4], c[5]);
        p.color = BM32_RGB_To_Color(r, g, b);
        break;
      }
      case 4: {
        const uint8_t h = ChannelIn(c[0], c[1]), s = ChannelIn(c[2], c[3]),
                      v = ChannelIn(c[4], c[5]);
        p.color = BM32_HSV_To_Color(h, s, v);
        break;
      }
      case 5: p.color = BM32_Merge_Color(ColorOf(c[0]), ColorOf(c[1]), Random_Real()); break;
      default: p.color = ColorOf(c[0]); break;
    }
    return;
  }
  const double life = static_cast<double>(p.age) / p.lifetime;
  if (t.colmode == 1) {
    // The cap holds the final colour for a particle older than its lifetime.
    p.color = BM32_Merge_Color(ColorOf(c[0]), ColorOf(c[1]), std::min(life, 1.0));
  } else if (t.colmode == 2) {
    // Runs from 0 to 2, one unit for each half of the life. At age 5 of 20 it is 0.5, halfway from
    // the first colour to the second; at age 15 it is 1.5, halfway from the second to the third.
    const double e = std::min(2 * life, 2.0);
    p.color = e >= 1 ? BM32_Merge_Color(ColorOf(c[1]), ColorOf(c[2]), e - 1)
                     : BM32_Merge_Color(ColorOf(c[0]), ColorOf(c[1]), e);
  }
}
