// Emitters of each shape and distribution, bursts and streams; attractors, destroyers,
// deflectors and changers acting on the particles in an update.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/graphics/Particle_Fixture.h"

namespace {

// A system and a type of particles that stand still for 100 updates.
class ParticlePartsTest : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    ps = Particle_System_Create();
    still = NewType(100);
  }
  // Positions relative to the region 100..200 x 50..150: -1..1 across it.
  static double U(const RParticle& p) { return (p.x - 150) / 50; }
  static double V(const RParticle& p) { return (p.y - 100) / 50; }
  int32_t Emitter(int32_t shape, int32_t distr) {
    const int32_t e = Particle_Emitter_Create(ps);
    Particle_Emitter_Set_Region(ps, e, 100, 200, 50, 150, shape, distr);
    return e;
  }
  int32_t Count() const { return Particle_System_Particle_Count(ps); }
  int32_t ps = -1, still = -1;
};

TEST_F(ParticlePartsTest, EmittersPlaceTheirBurstInsideTheirShape) {
  struct {
    int32_t shape;
    std::function<bool(double u, double v)> inside;
  } cases[] = {
      {0, [](double u, double v) { return std::fabs(u) <= 1 && std::fabs(v) <= 1; }},
      {1, [](double u, double v) { return u * u + v * v <= 1 + 1e-12; }},
      {2, [](double u, double v) { return std::fabs(u) + std::fabs(v) <= 1 + 1e-12; }},
      {3, [](double u, double v) { return std::fabs(u - v) < 1e-12; }},  // the diagonal
  };
  for (const auto& c : cases) {
    Particle_System_Clear_Particles(ps);
    Particle_Emitter_Burst(ps, Emitter(c.shape, 0), still, 2000);
    ASSERT_EQ(Count(), 2000) << c.shape;
    EXPECT_EQ(Sys(ps).particles.size(), 2000u);  // grown at once to what the burst needs
    double corner = 0;                           // the furthest into a corner
    for (int32_t i = 0; i < Count(); i++) {
      const RParticle& p = Part(ps, i);
      ASSERT_TRUE(c.inside(U(p), V(p))) << c.shape << ": " << p.x << "," << p.y;
      corner = std::max(corner, std::min(std::fabs(U(p)), std::fabs(V(p))));
    }
    EXPECT_GT(corner, c.shape == 0 ? 0.9 : c.shape == 1 ? 0.68 : 0.45) << c.shape;
  }
}

TEST_F(ParticlePartsTest, DistributionsGatherTheBurstInTheMiddleOrAtTheEdges) {
  struct {
    int32_t distr;
    double low, high;  // share in the middle ninth of the region
  } cases[] = {{0, 0.09, 0.13}, {1, 0.40, 0.52}, {2, 0.005, 0.03}};
  for (const auto& c : cases) {
    Particle_System_Clear_Particles(ps);
    Particle_Emitter_Burst(ps, Emitter(0, c.distr), still, 5000);
    int middle = 0;
    for (int32_t i = 0; i < Count(); i++)
      middle += std::fabs(U(Part(ps, i))) < 1.0 / 3 && std::fabs(V(Part(ps, i))) < 1.0 / 3;
    EXPECT_GT(middle / 5000.0, c.low) << c.distr;
    EXPECT_LT(middle / 5000.0, c.high) << c.distr;
  }
}

TEST_F(ParticlePartsTest, NegativeBurstsPlaceOneParticleByChanceAndStreamsRepeatEachUpdate) {
  const int32_t e = Emitter(0, 0);
  for (int i = 0; i < 4000; i++) Particle_Emitter_Burst(ps, e, still, -4);
  EXPECT_GT(Count(), 900);
  EXPECT_LT(Count(), 1100);
  const int32_t before = Count();
  Particle_Emitter_Burst(ps, e, still + 1, 10);  // no such type: nothing, and the loop ends
  Particle_Emitter_Burst(ps, e + 1, still, 10);  // no such emitter
  EXPECT_EQ(Count(), before);

  Particle_System_Clear_Particles(ps);
  Particle_Emitter_Stream(ps, e, still, 5);
  Particle_System_Update(ps);
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(Part(ps, 0).age, 0);  // streamed after the particles aged
  Particle_System_Update(ps);
  EXPECT_EQ(Count(), 10);
  Particle_Emitter_Stream(ps, e, still, 0);
  Particle_System_Update(ps);
  EXPECT_EQ(Count(), 10);
  Particle_Emitter_Stream(ps, e, still, 3);
  Particle_Emitter_Destroy_All(ps);  // stops the stream at once
  EXPECT_FALSE(Particle_Emitter_Exists(ps, e));
  Particle_System_Update(ps);
  EXPECT_EQ(Count(), 10);
}

TEST_F(ParticlePartsTest, PartsAreCreatedInFreeSlotsAndChecked) {
  EXPECT_EQ(Particle_Attractor_Create(ps + 1), -1);
  const int32_t a = Particle_Attractor_Create(ps), b = Particle_Attractor_Create(ps);
  EXPECT_EQ(b, 1);
  Particle_Attractor_Set_Force(ps, a, 3, 4, 2, false);
  Particle_Attractor_Clear(ps, a);
  const RAttractor& cleared = Sys(ps).attractors[0];
  EXPECT_EQ(cleared.force, 0);
  EXPECT_TRUE(cleared.additive);
  Particle_Attractor_Destroy(ps, a);
  EXPECT_FALSE(Particle_Attractor_Exists(ps, a));
  EXPECT_TRUE(Particle_Attractor_Exists(ps, b));
  EXPECT_FALSE(Particle_Attractor_Exists(ps, 2));
  EXPECT_FALSE(Particle_Attractor_Exists(ps, -1));
  EXPECT_EQ(Particle_Attractor_Create(ps), a);
  const int32_t c = Particle_Changer_Create(ps);
  EXPECT_EQ(Sys(ps).changers[size_t(c)].part1, -1);
  EXPECT_EQ(Sys(ps).changers[size_t(c)].part2, -1);
}

TEST_F(ParticlePartsTest, AttractorsPullByKindWithinTheirReach) {
  struct {
    double ax;  // the attractor at (ax, 0), the particle at the origin at rest
    double reach;
    int32_t kind;
    bool additive;
    double x, speed;  // after one update
  } cases[] = {
      {10, 20, 0, true, 2, 2},   {10, 20, 1, true, 1, 1}, {10, 20, 2, true, 0.5, 0.5},
      {10, 20, 0, false, 2, 0},  // not additive: moves, keeps its speed
      {0, 20, 0, true, 0, 0},    // at the particle
      {10, 0, 0, true, 0, 0},    // no reach
      {30, 20, 0, true, 0, 0},   // out of reach
      {-10, 20, 1, true, -1, 1},
  };
  for (const auto& c : cases) {
    Particle_System_Clear(ps);
    const int32_t a = Particle_Attractor_Create(ps);
    Particle_Attractor_Set_Position(ps, a, c.ax, 0);
    Particle_Attractor_Set_Force(ps, a, 2, c.reach, c.kind, c.additive);
    Particle_System_Create_Particles(ps, still, 1, 0, 0);
    Particle_System_Update(ps);
    EXPECT_NEAR(Part(ps, 0).x, c.x, 1e-12) << c.ax << " " << c.reach << " " << c.kind;
    EXPECT_NEAR(Part(ps, 0).speed, c.speed, 1e-12) << c.ax << " " << c.reach << " " << c.kind;
  }
}

TEST_F(ParticlePartsTest, DestroyersKillInsideTheirShapeOnly) {
  struct {
    double x, y;
    bool rectangle, ellipse, diamond;  // killed by each shape over 0..100 x 0..100
  } points[] = {
      {0, 0, true, false, false},     {50, 0, true, true, true},   {50, 50, true, true, true},
      {25, 25, true, true, true},     {20, 20, true, true, false}, {100, 100, true, false, false},
      {101, 50, false, false, false},
  };
  for (int32_t shape = 0; shape <= 3; shape++) {
    Particle_System_Clear(ps);
    for (const auto& p : points) Particle_System_Create_Particles(ps, still, 1, p.x, p.y);
    Particle_Destroyer_Set_Region(ps, Particle_Destroyer_Create(ps), 0, 100, 0, 100, shape);
    Particle_Destroyer_Set_Region(ps, Particle_Destroyer_Create(ps), 0, 0, 0, 100, 0);  // empty
    Particle_System_Update(ps);
    std::vector<std::pair<double, double>> left;
    for (int32_t i = 0; i < Count(); i++) left.emplace_back(Part(ps, i).x, Part(ps, i).y);
    std::vector<std::pair<double, double>> expected;
    for (const auto& p : points) {
      const bool killed = shape == 0   ? p.rectangle
                          : shape == 1 ? p.ellipse
                                       : shape == 2 && p.diamond;
      if (!killed) expected.emplace_back(p.x, p.y);
    }
    EXPECT_EQ(left, expected) << "shape " << shape;  // the survivors in their order
  }
}

TEST_F(ParticlePartsTest, DeflectorsBounceWhatEntersThemAndSlowItDown) {
  const int32_t mover = NewType(100);
  struct {
    int32_t kind;
    double x, y, dir;     // start, moving 20 per update
    double xmin, ymin;    // the region is xmin..xmin+50 x ymin..ymin+50
    double ex, ey, edir;  // after one update
  } cases[] = {
      {0, 50, 40, 270, 0, 50, 50, 20, 90},   // vertical: into the floor and back up
      {1, 40, 50, 0, 50, 0, 20, 50, 180},    // horizontal: into the wall and back
      {1, 40, 50, 180, 50, 0, 20, 50, 180},  // outside: left alone
      {0, 50, 30, 270, 0, 50, 50, 10, 90},   // onto the edge: inside, bounced
  };
  for (const auto& c : cases) {
    Particle_System_Clear(ps);
    const int32_t d = Particle_Deflector_Create(ps);
    Particle_Deflector_Set_Region(ps, d, c.xmin, c.xmin + 50, c.ymin, c.ymin + 50);
    Particle_Deflector_Set_Kind(ps, d, c.kind);
    Particle_Deflector_Set_Friction(ps, d, 5);
    Particle_Type_Set_Speed(mover, 20, 20, 0, 0);
    Particle_Type_Set_Direction(mover, c.dir, c.dir, 0, 0);
    Particle_System_Create_Particles(ps, mover, 1, c.x, c.y);
    Particle_System_Update(ps);
    const RParticle& p = Part(ps, 0);
    const bool bounced = c.edir != c.dir;
    if (!bounced) {
      EXPECT_EQ(p.dir, c.dir);
      EXPECT_EQ(p.speed, 20);
      continue;
    }
    EXPECT_NEAR(p.x, c.ex, 1e-9) << c.kind << " " << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.ey, 1e-9) << c.kind << " " << c.x << "," << c.y;
    EXPECT_EQ(p.dir, c.edir);
    EXPECT_EQ(p.speed, 15);
  }
  // A deflector of no width does nothing.
  Particle_System_Clear(ps);
  Particle_Deflector_Set_Region(ps, Particle_Deflector_Create(ps), 50, 50, 0, 100);
  Particle_Type_Set_Direction(mover, 0, 0, 0, 0);
  Particle_System_Create_Particles(ps, mover, 1, 30, 50);
  Particle_System_Update(ps);
  EXPECT_EQ(Part(ps, 0).x, 50);
  EXPECT_EQ(Part(ps, 0).dir, 0);
}

TEST_F(ParticlePartsTest, ChangersTurnParticlesOfOneTypeIntoAnother) {
  const int32_t from = NewType(100), to = NewType(50), other = NewType(100);
  Particle_Type_Set_Color1(from, 0x0000FF);
  Particle_Type_Set_Color1(to, 0xFF0000);
  Particle_Type_Set_Speed(to, 3, 3, 0, 0);
  Particle_Type_Set_Size(to, 2, 2, 0, 0);
  struct {
    int32_t kind;
    int32_t part1, part2;
    int32_t type, lifetime;
    double speed, size;
    TColor color;
  } cases[] = {
      {0, from, to, to, 50, 3, 2, 0xFF0000},      // everything
      {1, from, to, to, 100, 0, 2, 0xFF0000},     // the look
      {2, from, to, to, 100, 3, 1, 0x0000FF},     // the motion
      {0, -1, -1, from, 100, 0, 1, 0x0000FF},     // cleared: nothing
      {0, other, to, from, 100, 0, 1, 0x0000FF},  // another type: nothing
  };
  for (const auto& c : cases) {
    Particle_System_Clear(ps);
    const int32_t ch = Particle_Changer_Create(ps);
    Particle_Changer_Set_Region(ps, ch, 0, 100, 0, 100, 1);
    Particle_Changer_Set_Types(ps, ch, c.part1, c.part2);
    Particle_Changer_Set_Kind(ps, ch, c.kind);
    Particle_System_Create_Particles(ps, from, 1, 50, 50);
    Particle_System_Create_Particles(ps, from, 1, 5, 5);  // outside the ellipse
    Particle_System_Update(ps);
    const RParticle& p = Part(ps, 0);
    EXPECT_EQ(p.parttype, c.type) << c.kind;
    EXPECT_EQ(p.lifetime, c.lifetime) << c.kind;
    EXPECT_EQ(p.speed, c.speed) << c.kind;
    EXPECT_EQ(p.size, c.size) << c.kind;
    EXPECT_EQ(p.color, c.color) << c.kind;
    EXPECT_EQ(p.x, 50);  // it moves at its new speed from the next update on
    EXPECT_EQ(Part(ps, 1).parttype, from);
  }
}

}  // namespace
