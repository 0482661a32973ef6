#pragma once
// The particle engine: particle types, particle systems and their live particles, addressed by
// their index in two tables whose slots are never removed. The parts that act on a system's
// particles (emitters, attractors, destroyers, deflectors, changers) are in Particle_Parts.h.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "runner/foundation/BM32_Color.h"

class CSprite;

inline constexpr int32_t Particle_ShapeCount = 14;
inline constexpr double Particle_NoDepth = -1e9;    // no system left to draw
inline constexpr double Particle_MergeStep = 0.01;  // systems closer than this draw together

struct RParticleType {
  bool created = false;
  int32_t sprite = -1;  // -1: the shape
  bool spriteanim = true;
  bool spritestretch = false;
  bool spriterandom = false;
  int32_t shape = 0;
  double sizemin = 1, sizemax = 1, sizeincr = 0, sizerand = 0;
  double xscale = 1, yscale = 1;
  int32_t lifemin = 100, lifemax = 100;
  int32_t deathtype = 0, deathnumber = 0;
  int32_t steptype = 0, stepnumber = 0;
  double spmin = 0, spmax = 0, spincr = 0, sprand = 0;
  double dirmin = 0, dirmax = 0, dirincr = 0, dirrand = 0;
  double grav = 0, gravdir = 270;
  double angmin = 0, angmax = 0, angincr = 0, angrand = 0;
  bool angdir = false;
  int32_t colmode = 0;
  std::array<double, 6> colpar{16777215, 16777215, 16777215, 0, 0, 0};
  double alphastart = 1, alphamiddle = 1, alphaend = 1;
  bool additiveblend = false;
};

struct RParticle {
  bool alive = false;
  int32_t parttype = 0;
  int32_t age = 0;
  int32_t lifetime = 0;
  double x = 0, y = 0, xold = 0, yold = 0;
  double speed = 0, dir = 0;  // pixels per step; degrees counter-clockwise, y pointing down
  double ang = 0;             // image angle
  TColor color = 0;
  double alpha = 1, size = 1;
  int32_t spritestart = 0;
  int32_t ran = 0;  // 0..99999, desynchronises the wiggles
};

struct REmitter {
  bool created = false;
  int32_t number = 0;  // stream number, 0 no stream
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t posdistr = 0;  // 0 linear, 1 gaussian, 2 inverse gaussian
  int32_t shape = 0;     // 0 rectangle, 1 ellipse, 2 diamond, 3 line
  int32_t parttype = 0;  // stream type
  void Clear() { *this = REmitter{true}; }
};

struct RAttractor {
  bool created = false;
  double x = 0, y = 0;
  double force = 0;
  double dist = 0;   // reach
  int32_t kind = 0;  // 0 constant, 1 linear, 2 quadratic
  bool additive = true;
  void Clear() { *this = RAttractor{true}; }
};

struct RDestroyer {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t shape = 0;
  void Clear() { *this = RDestroyer{true}; }
};

struct RDeflector {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t kind = 0;  // 0 vertical, 1 horizontal
  double friction = 0;
  void Clear() { *this = RDeflector{true}; }
};

struct RChanger {
  bool created = false;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t shape = 0;
  int32_t part1 = -1, part2 = -1;  // type changed from, type changed to
  int32_t kind = 0;                // 0 everything, 1 the look, 2 the motion
  void Clear() { *this = RChanger{true}; }
};

struct RParticleSystem {
  bool created = false;
  // The array grows in steps of 100; the first pcount entries are the live particles, oldest
  // first.
  std::vector<RParticle> particles;
  int32_t pcount = 0;
  // The parts; each array's length is its count.
  std::vector<REmitter> emitters;
  std::vector<RAttractor> attractors;
  std::vector<RDestroyer> destroyers;
  std::vector<RDeflector> deflectors;
  std::vector<RChanger> changers;
  bool oldtonew = true;
  double depth = 0;
  double xdraw = 0, ydraw = 0;  // drawing offset
  bool automaticupdate = true, automaticdraw = true;
};

// The module's state: both tables (their lengths are the counts) and the shape sprites.
struct RParticleGlobal {
  RParticleGlobal();
  ~RParticleGlobal();

  std::vector<RParticleType> Particle_Types;
  std::vector<RParticleSystem> Particle_Systems;
  std::array<std::unique_ptr<CSprite>, Particle_ShapeCount> Particle_Shapes;
  bool Particle_ShapesReady = false;
};

void Particle_Global_Reset();  // no types, no systems, the shapes freed

int32_t Particle_TypeCount();
int32_t Particle_SystemCount();

// ---- types: each routine but create does nothing for an index that names no existing type ----

int32_t Particle_Type_Create();
void Particle_Type_Destroy(int32_t ind);
bool Particle_Type_Exists(int32_t ind);
RParticleType* Particle_Type_Get(int32_t ind);  // nullptr unless it exists
void Particle_Type_Clear(int32_t ind);
void Particle_Type_Set_Shape(int32_t ind, int32_t shape);
void Particle_Type_Set_Sprite(int32_t ind, int32_t sprite, bool animate, bool stretch, bool random);
void Particle_Type_Set_Size(int32_t ind, double min, double max, double incr, double rand);
void Particle_Type_Set_Scale(int32_t ind, double xscale, double yscale);
void Particle_Type_Set_Life(int32_t ind, int32_t min, int32_t max);
void Particle_Type_Set_Step(int32_t ind, int32_t number, int32_t type);
void Particle_Type_Set_Death(int32_t ind, int32_t number, int32_t type);
void Particle_Type_Set_Speed(int32_t ind, double min, double max, double incr, double rand);
void Particle_Type_Set_Direction(int32_t ind, double min, double max, double incr, double rand);
void Particle_Type_Set_Orientation(int32_t ind, double min, double max, double incr, double rand,
                                   bool relative);
void Particle_Type_Set_Gravity(int32_t ind, double amount, double dir);
void Particle_Type_Set_Color1(int32_t ind, int32_t color);
void Particle_Type_Set_Color2(int32_t ind, int32_t color1, int32_t color2);
void Particle_Type_Set_Color3(int32_t ind, int32_t color1, int32_t color2, int32_t color3);
void Particle_Type_Set_Color_RGB(int32_t ind, int32_t rmin, int32_t rmax, int32_t gmin,
                                 int32_t gmax, int32_t bmin, int32_t bmax);
void Particle_Type_Set_Color_HSV(int32_t ind, int32_t hmin, int32_t hmax, int32_t smin,
                                 int32_t smax, int32_t vmin, int32_t vmax);
void Particle_Type_Set_Color_Mix(int32_t ind, int32_t color1, int32_t color2);
void Particle_Type_Set_Alpha1(int32_t ind, double alpha);
void Particle_Type_Set_Alpha2(int32_t ind, double alpha1, double alpha2);
void Particle_Type_Set_Alpha3(int32_t ind, double alpha1, double alpha2, double alpha3);
void Particle_Type_Set_Blend(int32_t ind, bool additive);

// ---- systems: each routine but create does nothing (or gives 0, false) for an index that names
// no existing system ----

int32_t Particle_System_Create();
void Particle_System_Destroy(int32_t ind);
bool Particle_System_Exists(int32_t ind);
RParticleSystem* Particle_System_Get(int32_t ind);  // nullptr unless it exists
void Particle_System_Clear(int32_t ind);
void Particle_System_Set_Draw_Order(int32_t ind, bool oldtonew);
void Particle_System_Set_Depth(int32_t ind, double depth);
void Particle_System_Set_Position(int32_t ind, double x, double y);
void Particle_System_Set_Automatic_Update(int32_t ind, bool automatic);
void Particle_System_Set_Automatic_Draw(int32_t ind, bool automatic);
void Particle_System_Create_Particles(int32_t ind, int32_t parttype, int32_t number, double x,
                                      double y);
void Particle_System_Create_Particles_Color(int32_t ind, int32_t parttype, int32_t color,
                                            int32_t number, double x, double y);
void Particle_System_Clear_Particles(int32_t ind);
int32_t Particle_System_Particle_Count(int32_t ind);
void Particle_System_Update(int32_t ind);
void Particle_System_Update_All();  // every system with automatic update, once per step
void Particle_System_Draw(int32_t ind);

// The room drawing merges the systems with automatic drawing into its depth order: it starts at
// the largest depth, draws there, and steps down until the depth is -1e8 or below.
double Particle_System_Max_Depth();  // Particle_NoDepth when there is none
// The largest depth at least the merge step below d, so that no system is drawn twice.
double Particle_System_Next_Depth(double d);
// Every such system at d or less than the merge step below it, in index order.
void Particle_System_Draw_At_Depth(double d);

// ---- shared with the parts and the effects ----

double Particle_Random_Range(int32_t distr, double min, double max);
void Particle_Vector_From_Motion(double dir, double speed, double& x, double& y);
void Particle_Motion_From_Vector(double x, double y, double& dir, double& speed);
// A new particle of the type at (x, y); nothing when the type does not exist.
void Particle_Init(int32_t parttype, RParticle& p, double x, double y);
void Particle_Compute_Color(RParticle& p);
void Particle_Init_Shapes();  // once
