// The particle actions: one particle system of their own, made when first needed, with types
// and emitters numbered 0..15 (Particle_Action.h keeps the numbers).
#include <array>
#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Action_Score.h"
#include "functions/Function_Action_Support.h"
#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Particle_Parts.h"
#include "run/World_Context.h"

namespace {

using Args = RValue*;

// The actions' system, made when there is none.
int32_t System() {
  RWorld& w = World();
  if (w.Action_PartSystem == -1) w.Action_PartSystem = Particle_System_Create();
  return w.Action_PartSystem;
}

// The table entry of a type or emitter number; nullptr, reported, outside 0..15.
int32_t* Entry(std::array<int32_t, Action_PartCount>& table, const RValue& number, RValue& r,
               const char* what) {
  const int32_t n = Arg_Int(number);
  if (n >= 0 && n < Action_PartCount) return &table[static_cast<size_t>(n)];
  Function_Error(r, std::string("The particle ") + what + " number must be from 0 to 15.");
  return nullptr;
}
int32_t* TypeEntry(const RValue& number, RValue& r) {
  return Entry(World().Action_PartTypes, number, r, "type");
}
int32_t* EmitterEntry(const RValue& number, RValue& r) {
  return Entry(World().Action_PartEmitters, number, r, "emitter");
}

// The type of a type action's number, made when its entry is -1; -1 when the number is refused.
int32_t Type(const RValue& number, RValue& r) {
  int32_t* entry = TypeEntry(number, r);
  if (!entry) return -1;
  System();
  if (*entry == -1) *entry = Particle_Type_Create();
  return *entry;
}

// ---- the system ----

void SystemCreate(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  const int32_t ps = System();
  Particle_System_Clear(ps);
  Particle_System_Set_Depth(ps, Arg_Int(a[0]));
  World().Action_PartTypes = RActionPartGlobal::Unset();
  World().Action_PartEmitters = RActionPartGlobal::Unset();
}
void SystemDestroy(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Particle_System_Destroy(World().Action_PartSystem);
  World().Action_PartSystem = -1;
}
void SystemClear(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Particle_System_Clear_Particles(World().Action_PartSystem);
}

// ---- types ----

// (type, shape, sizemin, sizemax, color1, color2)
void TypeCreateOld(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t < 0) return;
  Particle_Type_Set_Shape(t, Arg_Int(a[1]));
  Particle_Type_Set_Size(t, Arg_Real(a[2]), Arg_Real(a[3]), 0, 0);
  Particle_Type_Set_Color2(t, Arg_Int(a[4]), Arg_Int(a[5]));
}
// (type, shape, sprite, sizemin, sizemax, sizeincr)
void TypeCreate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t < 0) return;
  Particle_Type_Set_Shape(t, Arg_Int(a[1]));
  Particle_Type_Set_Sprite(t, Arg_Int(a[2]), true, false, false);
  Particle_Type_Set_Size(t, Arg_Real(a[3]), Arg_Real(a[4]), Arg_Real(a[5]), 0);
}
// (type, colortype, color1, color2, alpha1, alpha2): colortype 0 mixes, any other changes.
void TypeColor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t < 0) return;
  if (Action_Menu(a[1]) != 0)
    Particle_Type_Set_Color2(t, Arg_Int(a[2]), Arg_Int(a[3]));
  else
    Particle_Type_Set_Color_Mix(t, Arg_Int(a[2]), Arg_Int(a[3]));
  Particle_Type_Set_Alpha2(t, Arg_Real(a[4]), Arg_Real(a[5]));
}
// (type, min, max)
void TypeLife(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t >= 0) Particle_Type_Set_Life(t, Arg_Int(a[1]), Arg_Int(a[2]));
}
// (type, speedmin, speedmax, dirmin, dirmax, friction): friction slows the speed each step.
void TypeSpeed(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t < 0) return;
  Particle_Type_Set_Speed(t, Arg_Real(a[1]), Arg_Real(a[2]), -Arg_Real(a[5]), 0);
  Particle_Type_Set_Direction(t, Arg_Real(a[3]), Arg_Real(a[4]), 0, 0);
}
// (type, amount, direction)
void TypeGravity(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t t = Type(a[0], r);
  if (t >= 0) Particle_Type_Set_Gravity(t, Arg_Real(a[1]), Arg_Real(a[2]));
}
// (type, steptype, stepnumber, deathtype, deathnumber): the spawned types are the entries of
// their numbers as they stand.
void TypeSecondary(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t* step = TypeEntry(a[1], r);
  const int32_t* death = step ? TypeEntry(a[3], r) : nullptr;
  if (!death) return;
  const int32_t t = Type(a[0], r);
  if (t < 0) return;
  Particle_Type_Set_Step(t, Arg_Int(a[2]), *step);
  Particle_Type_Set_Death(t, Arg_Int(a[4]), *death);
}

// ---- emitters ----

// (emitter, shape, xmin, xmax, ymin, ymax)
void EmitterCreate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int32_t* entry = EmitterEntry(a[0], r);
  if (!entry) return;
  const int32_t ps = System();
  if (*entry == -1) *entry = Particle_Emitter_Create(ps);
  Particle_Emitter_Set_Region(ps, *entry, Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                              Arg_Real(a[5]), Arg_Int(a[1]), 0);
}
// (emitter): its entry goes back to -1 with it.
void EmitterDestroy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t* entry = EmitterEntry(a[0], r);
  if (!entry) return;
  const int32_t ps = System();
  if (*entry != -1) Particle_Emitter_Destroy(ps, *entry);
}
// (emitter, type, number)
template <void (*Emit)(int32_t, int32_t, int32_t, int32_t)>
void EmitterEmit(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t* entry = EmitterEntry(a[0], r);
  const int32_t* type = entry ? TypeEntry(a[1], r) : nullptr;
  if (!type) return;
  const int32_t ps = System();
  if (*entry == -1) return Function_Error(r, "The particle emitter must first be created.");
  Emit(ps, *entry, *type, Arg_Int(a[2]));
}

}  // namespace

void Register_ActionFunctions_Particles() {
  Code_Function_Add("action_partsyst_create", SystemCreate, 1);
  Code_Function_Add("action_partsyst_destroy", SystemDestroy, 0);
  Code_Function_Add("action_partsyst_clear", SystemClear, 0);
  Code_Function_Add("action_parttype_create_old", TypeCreateOld, 6);
  Code_Function_Add("action_parttype_create", TypeCreate, 6);
  Code_Function_Add("action_parttype_color", TypeColor, 6);
  Code_Function_Add("action_parttype_life", TypeLife, 3);
  Code_Function_Add("action_parttype_speed", TypeSpeed, 6);
  Code_Function_Add("action_parttype_gravity", TypeGravity, 3);
  Code_Function_Add("action_parttype_secondary", TypeSecondary, 5);
  Code_Function_Add("action_partemit_create", EmitterCreate, 6);
  Code_Function_Add("action_partemit_destroy", EmitterDestroy, 1);
  Code_Function_Add("action_partemit_burst", EmitterEmit<Particle_Emitter_Burst>, 3);
  Code_Function_Add("action_partemit_stream", EmitterEmit<Particle_Emitter_Stream>, 3);
}
