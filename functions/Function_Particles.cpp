/*
 * Makes the particle engine callable from scripts by turning engine routines into built-in
 * handlers. For most built-ins, Add takes the routine and its argument count, and TCall reads the
 * routine's signature to generate the handler. On a call, that handler passes each script value
 * through ArgAs, calls the routine and stores any result as a real. Three handwritten handlers
 * serve the built-ins whose script arguments come in another order than the engine's. No particle
 * state is kept here, and the names exist for scripts only once Function_Particles_Register has
 * run.
 */
#include "functions/Function_Particles.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Particle_Parts.h"

namespace {

using Args = RValue*;

// Arguments are converted by the engine routine's parameter: an index, count, kind, shape,
// colour or number is rounded, a flag is true from 0.5 on, anything else stays a real.
template <typename T>
T ArgAs(const RValue& v) {
  // The choice rests on the exact parameter type, so changing a type in an engine routine also
  // changes what scripts can pass: 2.7 arrives as 3 in an int32_t but as 2.7 in a double. Any type
  // other than bool and int32_t takes the real branch.
  if constexpr (std::is_same_v<T, bool>)
    return Arg_Bool(v);
  else if constexpr (std::is_same_v<T, int32_t>)
    return Arg_Int(v);
  else
    return Arg_Real(v);
}

// The handler of an engine routine taking the built-in's arguments in their order; a result
// (an index, a count, a truth) becomes the built-in's.
template <auto F>
struct TCall;
// Matching F against a function pointer recovers its result type R and parameter types A. The
// general template has no body, so an F that is not such a pointer fails to compile.
template <typename R, typename... A, R (*F)(A...)>
struct TCall<F> {
  // The parameter count of the routine, which Add compares with the count written in the table.
  static constexpr int32_t kArgs = sizeof...(A);
  // This has the signature the function table expects; the instances and the argument count are
  // ignored. The array must hold at least kArgs values, because Invoke reads that many without a
  // check.
  static void Handler(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
    Invoke(a, r, std::index_sequence_for<A...>{});
  }
  template <size_t... I>
  static void Invoke(Args a, RValue& r, std::index_sequence<I...>) {
    // A void call cannot be cast to double, so it needs its own branch, and r is then left as it
    // was. In the other branch a bool result becomes 1 or 0.
    if constexpr (std::is_void_v<R>)
      F(ArgAs<A>(a[I])...);
    else
      Result_Real(r, static_cast<double>(F(ArgAs<A>(a[I])...)));
  }
};

// Registers F under name; argc is the table's count, checked against the routine.
template <auto F, int32_t argc>
void Add(const char* name) {
  // A count that disagrees with the routine stops the build, so a changed engine signature cannot
  // leave a handler reading past the arguments a script gave.
  static_assert(TCall<F>::kArgs == argc);
  Code_Function_Add(name, TCall<F>::Handler, argc);
}

// (system, x, y, type, number)
void Particles_Create(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The position moves behind type and number, and stays real while the others are rounded. Script
  // arguments (s, 10.5, 20, t, 5) reach the engine as (s, t, 5, 10.5, 20).
  Particle_System_Create_Particles(Arg_Int(a[0]), Arg_Int(a[3]), Arg_Int(a[4]), Arg_Real(a[1]),
                                   Arg_Real(a[2]));
}
// (system, x, y, type, colour, number)
void Particles_Create_Color(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The same reordering with the colour between type and number. These indices are not checked
  // against the table's count, unlike those of generated handlers.
  Particle_System_Create_Particles_Color(Arg_Int(a[0]), Arg_Int(a[3]), Arg_Int(a[4]), Arg_Int(a[5]),
                                         Arg_Real(a[1]), Arg_Real(a[2]));
}
// (kind, x, y, size, colour)
template <bool below>
void Effect_Create_At(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The flag is a template argument because the table stores a bare handler with no data of its
  // own; the two built-ins are two instances of this code.
  Effect_Create(below, Arg_Int(a[0]), Arg_Int(a[3]), Arg_Int(a[4]), Arg_Real(a[1]), Arg_Real(a[2]));
}

}  // namespace

// Entries are appended in the order of these calls, so a line inserted or moved shifts the
// position of those after it.
void Function_Particles_Register() {
  Add<Particle_Type_Create, 0>("part_type_create");
  Add<Particle_Type_Destroy, 1>("part_type_destroy");
  Add<Particle_Type_Exists, 1>("part_type_exists");
  Add<Particle_Type_Clear, 1>("part_type_clear");
  Add<Particle_Type_Set_Shape, 2>("part_type_shape");
  Add<Particle_Type_Set_Sprite, 5>("part_type_sprite");
  Add<Particle_Type_Set_Size, 5>("part_type_size");
  Add<Particle_Type_Set_Scale, 3>("part_type_scale");
  Add<Particle_Type_Set_Life, 3>("part_type_life");
  Add<Particle_Type_Set_Step, 3>("part_type_step");
  Add<Particle_Type_Set_Death, 3>("part_type_death");
  Add<Particle_Type_Set_Speed, 5>("part_type_speed");
  Add<Particle_Type_Set_Direction, 5>("part_type_direction");
  Add<Particle_Type_Set_Orientation, 6>("part_type_orientation");
  Add<Particle_Type_Set_Gravity, 3>("part_type_gravity");
  Add<Particle_Type_Set_Color_Mix, 3>("part_type_color_mix");
  Add<Particle_Type_Set_Color_RGB, 7>("part_type_color_rgb");
  Add<Particle_Type_Set_Color_HSV, 7>("part_type_color_hsv");
  Add<Particle_Type_Set_Color1, 2>("part_type_color1");
  Add<Particle_Type_Set_Color2, 3>("part_type_color2");
  Add<Particle_Type_Set_Color3, 4>("part_type_color3");
  // A second name for the three-colour routine, with the same handler as part_type_color3.
  // part_type_alpha below doubles part_type_alpha3 in the same way.
  Add<Particle_Type_Set_Color3, 4>("part_type_color");
  Add<Particle_Type_Set_Alpha1, 2>("part_type_alpha1");
  Add<Particle_Type_Set_Alpha2, 3>("part_type_alpha2");
  Add<Particle_Type_Set_Alpha3, 4>("part_type_alpha3");
  Add<Particle_Type_Set_Alpha3, 4>("part_type_alpha");
  Add<Particle_Type_Set_Blend, 2>("part_type_blend");

  Add<Particle_System_Create, 0>("part_system_create");
  Add<Particle_System_Destroy, 1>("part_system_destroy");
  Add<Particle_System_Exists, 1>("part_system_exists");
  Add<Particle_System_Clear, 1>("part_system_clear");
  Add<Particle_System_Set_Draw_Order, 2>("part_system_draw_order");
  Add<Particle_System_Set_Depth, 2>("part_system_depth");
  Add<Particle_System_Set_Position, 3>("part_system_position");
  Add<Particle_System_Set_Automatic_Update, 2>("part_system_automatic_update");
  Add<Particle_System_Set_Automatic_Draw, 2>("part_system_automatic_draw");
  Add<Particle_System_Update, 1>("part_system_update");
  Add<Particle_System_Draw, 1>("part_system_drawit");
  // These two go straight to Code_Function_Add because their handlers reorder arguments; the
  // counts 5 and 6 must be kept in step with the highest index read, by hand.
  Code_Function_Add("part_particles_create", Particles_Create, 5);
  Code_Function_Add("part_particles_create_color", Particles_Create_Color, 6);
  Add<Particle_System_Clear_Particles, 1>("part_particles_clear");
  Add<Particle_System_Particle_Count, 1>("part_particles_count");

  // Emitters, attractors, destroyers, deflectors and changers share one pattern: create and
  // destroy_all take one argument, while destroy, exists and clear take two. The calls that set
  // properties differ in count from family to family.
  Add<Particle_Emitter_Create, 1>("part_emitter_create");
  Add<Particle_Emitter_Destroy, 2>("part_emitter_destroy");
  Add<Particle_Emitter_Destroy_All, 1>("part_emitter_destroy_all");
  Add<Particle_Emitter_Exists, 2>("part_emitter_exists");
  Add<Particle_Emitter_Clear, 2>("part_emitter_clear");
  Add<Particle_Emitter_Set_Region, 8>("part_emitter_region");
  Add<Particle_Emitter_Burst, 4>("part_emitter_burst");
  Add<Particle_Emitter_Stream, 4>("part_emitter_stream");
  Add<Particle_Attractor_Create, 1>("part_attractor_create");
  Add<Particle_Attractor_Destroy, 2>("part_attractor_destroy");
  Add<Particle_Attractor_Destroy_All, 1>("part_attractor_destroy_all");
  Add<Particle_Attractor_Exists, 2>("part_attractor_exists");
  Add<Particle_Attractor_Clear, 2>("part_attractor_clear");
  Add<Particle_Attractor_Set_Position, 4>("part_attractor_position");
  Add<Particle_Attractor_Set_Force, 6>("part_attractor_force");
  Add<Particle_Destroyer_Create, 1>("part_destroyer_create");
  Add<Particle_Destroyer_Destroy, 2>("part_destroyer_destroy");
  Add<Particle_Destroyer_Destroy_All, 1>("part_destroyer_destroy_all");
  Add<Particle_Destroyer_Exists, 2>("part_destroyer_exists");
  Add<Particle_Destroyer_Clear, 2>("part_destroyer_clear");
  Add<Particle_Destroyer_Set_Region, 7>("part_destroyer_region");
  Add<Particle_Deflector_Create, 1>("part_deflector_create");
  Add<Particle_Deflector_Destroy, 2>("part_deflector_destroy");
  Add<Particle_Deflector_Destroy_All, 1>("part_deflector_destroy_all");
  Add<Particle_Deflector_Exists, 2>("part_deflector_exists");
  Add<Particle_Deflector_Clear, 2>("part_deflector_clear");
  Add<Particle_Deflector_Set_Region, 6>("part_deflector_region");
  Add<Particle_Deflector_Set_Kind, 3>("part_deflector_kind");
  Add<Particle_Deflector_Set_Friction, 3>("part_deflector_friction");
  Add<Particle_Changer_Create, 1>("part_changer_create");
  Add<Particle_Changer_Destroy, 2>("part_changer_destroy");
  Add<Particle_Changer_Destroy_All, 1>("part_changer_destroy_all");
  Add<Particle_Changer_Exists, 2>("part_changer_exists");
  Add<Particle_Changer_Clear, 2>("part_changer_clear");
  Add<Particle_Changer_Set_Region, 7>("part_changer_region");
  Add<Particle_Changer_Set_Kind, 3>("part_changer_kind");
  Add<Particle_Changer_Set_Types, 4>("part_changer_types");

  // Here true selects the below variant, and both take their five arguments in the same script
  // order.
  Code_Function_Add("effect_create_below", Effect_Create_At<true>, 5);
  Code_Function_Add("effect_create_above", Effect_Create_At<false>, 5);
  Add<Effect_Clear, 0>("effect_clear");
}
