// The particle and effect built-ins: their table, and code calling them with the arguments in
// the built-ins' order, rounded, as truths and as reals.
#include "functions/Function_Particles.h"
#include "run/World_Context.h"

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Particle_Main.h"
#include "run/Room_Class.h"
#include "tests/code/Function_Table_Check.h"
#include "tests/functions/Function_Test.h"

namespace {

// Particle types and systems live in the world rather than in the fixture, so World_Reset runs
// both before and after each test. Numbering therefore starts again at 0, and the tests rely on
// that when they write literal indices such as Particle_Type_Get(0).
class ParticleFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    Code_Constant_Init();
    World_Reset();
  }
  void TearDown() override {
    // The world is emptied first, while what the base class set up is still in place.
    World_Reset();
    FunctionTest::TearDown();
  }
};

TEST_F(ParticleFunctions, EightyTwoBuiltInsInTheirOrderWithTheirArgumentCounts) {
  // The row order is part of the check: a built-in's place in this list is also its index in
  // Code_Function_Table, which the handler comparisons below use.
  const RRegistered table[] = {
      {"part_type_create", 0},
      {"part_type_destroy", 1},
      {"part_type_exists", 1},
      {"part_type_clear", 1},
      {"part_type_shape", 2},
      {"part_type_sprite", 5},
      {"part_type_size", 5},
      {"part_type_scale", 3},
      {"part_type_life", 3},
      {"part_type_step", 3},
      {"part_type_death", 3},
      {"part_type_speed", 5},
      {"part_type_direction", 5},
      {"part_type_orientation", 6},
      {"part_type_gravity", 3},
      {"part_type_color_mix", 3},
      {"part_type_color_rgb", 7},
      {"part_type_color_hsv", 7},
      {"part_type_color1", 2},
      {"part_type_color2", 3},
      {"part_type_color3", 4},
      {"part_type_color", 4},
      {"part_type_alpha1", 2},
      {"part_type_alpha2", 3},
      {"part_type_alpha3", 4},
      {"part_type_alpha", 4},
      {"part_type_blend", 2},
      {"part_system_create", 0},
      {"part_system_destroy", 1},
      {"part_system_exists", 1},
      {"part_system_clear", 1},
      {"part_system_draw_order", 2},
      {"part_system_depth", 2},
      {"part_system_position", 3},
      {"part_system_automatic_update", 2},
      {"part_system_automatic_draw", 2},
      {"part_system_update", 1},
      {"part_system_drawit", 1},
      {"part_particles_create", 5},
      {"part_particles_create_color", 6},
      {"part_particles_clear", 1},
      {"part_particles_count", 1},
      {"part_emitter_create", 1},
      {"part_emitter_destroy", 2},
      {"part_emitter_destroy_all", 1},
      {"part_emitter_exists", 2},
      {"part_emitter_clear", 2},
      {"part_emitter_region", 8},
      {"part_emitter_burst", 4},
      {"part_emitter_stream", 4},
      {"part_attractor_create", 1},
      {"part_attractor_destroy", 2},
      {"part_attractor_destroy_all", 1},
      {"part_attractor_exists", 2},
      {"part_attractor_clear", 2},
      {"part_attractor_position", 4},
      {"part_attractor_force", 6},
      {"part_destroyer_create", 1},
      {"part_destroyer_destroy", 2},
      {"part_destroyer_destroy_all", 1},
      {"part_destroyer_exists", 2},
      {"part_destroyer_clear", 2},
      {"part_destroyer_region", 7},
      {"part_deflector_create", 1},
      {"part_deflector_destroy", 2},
      {"part_deflector_destroy_all", 1},
      {"part_deflector_exists", 2},
      {"part_deflector_clear", 2},
      {"part_deflector_region", 6},
      {"part_deflector_kind", 3},
      {"part_deflector_friction", 3},
      {"part_changer_create", 1},
      {"part_changer_destroy", 2},
      {"part_changer_destroy_all", 1},
      {"part_changer_exists", 2},
      {"part_changer_clear", 2},
      {"part_changer_region", 7},
      {"part_changer_kind", 3},
      {"part_changer_types", 4},
      {"effect_create_below", 5},
      {"effect_create_above", 5},
      {"effect_clear", 0},
  };
  // The table must be empty before registering, or part_type_create would not land at index 0 and
  // every index below would be off.
  Code_Function_Clear();
  Function_Particles_Register();
  ExpectRegisteredAll(table);
  // Two names share a handler.
  EXPECT_EQ(Script().Code_Function_Table[20].f_routine, Script().Code_Function_Table[21].f_routine);
  // Counting from 0, rows 20 and 21 are part_type_color3 and part_type_color, and rows 24 and 25
  // are part_type_alpha3 and part_type_alpha.
  EXPECT_EQ(Script().Code_Function_Table[24].f_routine, Script().Code_Function_Table[25].f_routine);
}

// Three conversions are told apart by values close to their limits. A truth is true from 0.5 up,
// so 0.5 turns blending on and 0.49 turns it off. Whole numbers are rounded, and reals arrive
// unchanged.
TEST_F(ParticleFunctions, ArgumentsAreRoundedTakenAsTruthsOrKeptAsReals) {
  EXPECT_EQ(Run("t = part_type_create() part_type_blend(t, 0.5) return t"), "0");
  EXPECT_TRUE(Particle_Type_Get(0)->additiveblend);
  Run("part_type_blend(0, 0.49)");
  EXPECT_FALSE(Particle_Type_Get(0)->additiveblend);
  Run("part_type_size(0, 0.25, 0.75, -0.5, 0.125) part_type_life(0, 2.5, 3.5)");
  // This reference is read only before the next part_type_create. After that the types are fetched
  // again by index, so nothing depends on the reference outliving a growing table.
  const RParticleType& t = *Particle_Type_Get(0);
  EXPECT_EQ(t.sizemin, 0.25);
  // The last of the four size values is the random part. All four differ, so a swapped pair would
  // show here.
  EXPECT_EQ(t.sizerand, 0.125);
  EXPECT_EQ(t.lifemin, 2);  // halves to even
  EXPECT_EQ(t.lifemax, 4);
  Run("part_type_color3(0, 1, 2, 3) a = part_type_create() part_type_color(a, 1, 2, 3)");
  EXPECT_EQ(Particle_Type_Get(1)->colpar, Particle_Type_Get(0)->colpar);  // the table grew
  // part_type_color with three colours must select the same mode as part_type_color3, as both run
  // one handler.
  EXPECT_EQ(Particle_Type_Get(1)->colmode, 2);
  Run("part_type_alpha(1, 0.1, 0.2, 0.3) part_type_alpha3(0, 0.1, 0.2, 0.3)");
  // The comparison is exact, so it holds only if 0.2 reaches the field as the same double, without
  // passing through a narrower type.
  EXPECT_EQ(Particle_Type_Get(1)->alphamiddle, 0.2);
  EXPECT_EQ(Particle_Type_Get(0)->alphaend, 0.3);
  // Two answers are packed into one number: the tens digit is type 1, which exists, and the units
  // digit is type 2, which does not.
  EXPECT_EQ(Run("return part_type_exists(1) * 10 + part_type_exists(2)"), "10");
}

TEST_F(ParticleFunctions, SystemsAndParticlesInTheBuiltInsOrderOfArguments) {
  // The count 2.5 rounds to 2 particles, and the coloured call adds 1, which makes 3. The colour
  // comes before the count in the second call.
  EXPECT_EQ(Run("ps = part_system_create() t = part_type_create() "
                "part_particles_create(ps, 30, 40, t, 2.5) "
                "part_particles_create_color(ps, 50, 60, t, 255, 1) "
                "return part_particles_count(ps)"),
            "3");
  // Particles are stored in the order of creation: 0 and 1 come from the first call, 2 from the
  // coloured one.
  EXPECT_EQ(Particle_System_Get(0)->particles[0].x, 30);
  EXPECT_EQ(Particle_System_Get(0)->particles[1].y, 40);
  EXPECT_EQ(Particle_System_Get(0)->particles[2].x, 50);
  EXPECT_EQ(Particle_System_Get(0)->particles[2].color, 255u);
  // One update ages the particles by one step and, with the default life of the type, removes none
  // of them.
  EXPECT_EQ(Run("part_system_update(0) return part_particles_count(0)"), "3");
  EXPECT_EQ(Particle_System_Get(0)->particles[0].age, 1);
  // Asking a destroyed system for its particle count gives 0 and no error, so the sum is 0.
  EXPECT_EQ(Run("part_system_destroy(0) return part_system_exists(0) + part_particles_count(0)"),
            "0");
}

TEST_F(ParticleFunctions, PartsOfASystemByTheirIndex) {
  // The first emitter has index 0, so e + 1 names none. The burst makes 4 particles at once, while
  // the stream to the missing emitter is dropped. The result 10 says that e exists and e + 1 does
  // not.
  EXPECT_EQ(Run("ps = part_system_create() t = part_type_create() e = part_emitter_create(ps) "
                "part_emitter_region(ps, e, 10, 20, 30, 40, ps_shape_line, ps_distr_linear) "
                "part_emitter_burst(ps, e, t, 4) "
                "part_emitter_stream(ps, e + 1, t, 7) "
                "return part_emitter_exists(ps, e) * 10 + part_emitter_exists(ps, e + 1)"),
            "10");
  // The reference stays in use across the next Run, which adds parts to system 0 but creates no
  // further system.
  const RParticleSystem& s = *Particle_System_Get(0);
  EXPECT_EQ(s.pcount, 4);
  EXPECT_EQ(s.emitters[0].number, 0);  // the stream went to no emitter
  EXPECT_EQ(s.emitters.size(), 1u);
  // Each kind of part is numbered on its own, so a, d, c and k are all 0 although they belong to
  // one system.
  Run("a = part_attractor_create(0) part_attractor_force(0, a, 1.5, 50, ps_force_linear, 0.2) "
      "d = part_deflector_create(0) part_deflector_friction(0, d, 0.25) "
      "c = part_changer_create(0) part_changer_types(0, c, 0, 0) part_changer_kind(0, c, 2) "
      "k = part_destroyer_create(0) part_destroyer_region(0, k, 1, 2, 3, 4, ps_shape_diamond)");
  EXPECT_EQ(s.attractors[0].force, 1.5);
  EXPECT_EQ(s.attractors[0].kind, 1);
  // The argument 0.2 is taken as a truth and lies below 0.5, so it reads as false.
  EXPECT_FALSE(s.attractors[0].additive);
  EXPECT_EQ(s.deflectors[0].friction, 0.25);
  EXPECT_EQ(s.changers[0].kind, 2);
  EXPECT_EQ(s.destroyers[0].shape, 2);
  // The region 1, 2, 3, 4 is given as both x limits and then both y limits, which puts 4 in ymax.
  EXPECT_EQ(s.destroyers[0].ymax, 4);
}

TEST_F(ParticleFunctions, EffectsBelowAndAbove) {
  RWorld& w = World();
  CRoom effects_room;
  // The room is a local object, so the world's pointer to it has to be cleared before the test
  // returns.
  w.Run_CurrentRoom = &effects_room;
  Run("effect_create_below(ef_firework, 10, 20, 2, c_red) effect_create_above(ef_ring, 0, 0, 0, "
      "0)");
  // The two effects go to separate systems: the firework's 250 particles are all below, the ring's
  // single one above.
  EXPECT_EQ(Particle_System_Particle_Count(w.Effect_SystemBelow), 250);
  EXPECT_EQ(Particle_System_Get(w.Effect_SystemBelow)->particles[0].x, 10);
  // In this colour format red is the low byte, so c_red is 255.
  EXPECT_EQ(Particle_System_Get(w.Effect_SystemBelow)->particles[0].color, 255u);
  EXPECT_EQ(Particle_System_Particle_Count(w.Effect_SystemAbove), 1);
  Run("effect_clear()");
  EXPECT_EQ(Particle_System_Particle_Count(w.Effect_SystemBelow), 0);
  EXPECT_EQ(Particle_System_Particle_Count(w.Effect_SystemAbove), 0);
  // World_Reset in TearDown runs after effects_room is gone and must not find a pointer to it.
  w.Run_CurrentRoom = nullptr;
}

}  // namespace
