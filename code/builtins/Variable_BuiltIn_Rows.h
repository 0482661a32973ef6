#pragma once
// What the built-in variable files share: how values are read out and stored by the type of the
// engine field, index clamping, and getters and setters made from a field's locator.
//
// A locator At(inst, index) gives the address of the field a row works on, or nullptr when there
// is none (a room row without a current room): the getter then reads 0 (or ""), the setter
// does nothing.
#include <cstdint>
#include <string>
#include <type_traits>

#include "code/Code_Main.h"
#include "code/Variable_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"

// Boolean storing: true when the value rounded to the nearest integer is 1 or more.
inline bool Variable_BuiltIn_Truth(double v) { return Round_Int64(v) >= 1; }

// An index outside 0 ... count - 1 counts as 0.
inline int32_t Variable_BuiltIn_Index(int32_t index, int32_t count) {
  return index >= 0 && index < count ? index : 0;
}

template <typename T>
void Variable_BuiltIn_Load(RValue& val, const T& x) {
  if constexpr (std::is_same_v<T, std::string>)
    val = Code_String(x);
  else
    Code_SetReal(val, static_cast<double>(x));
}

// Texts take str, Booleans the Boolean storing, integers the rounded value, reals val.
template <typename T>
void Variable_BuiltIn_Store(T& field, const RValue& val) {
  if constexpr (std::is_same_v<T, std::string>)
    field = val.str;
  else if constexpr (std::is_same_v<T, bool>)
    field = Variable_BuiltIn_Truth(val.val);
  else if constexpr (std::is_integral_v<T>)
    field = static_cast<T>(Round_Int32(val.val));
  else
    field = val.val;
}

template <auto At>
bool Variable_BuiltIn_Get(CInstance* inst, int32_t index, RValue& val) {
  const auto* field = At(inst, index);
  using T = std::remove_cvref_t<decltype(*field)>;
  Variable_BuiltIn_Load(val, field ? *field : T{});
  return true;
}

// The getter's real at index 0, for fields of arithmetic types.
template <auto At>
double Variable_BuiltIn_Real(CInstance* inst) {
  const auto* field = At(inst, 0);
  return field ? static_cast<double>(*field) : 0.0;
}
template <auto At>
constexpr TRealRoutine Variable_BuiltIn_RealOf() {
  using T = std::remove_cvref_t<decltype(*At(nullptr, 0))>;
  if constexpr (std::is_arithmetic_v<T>)
    return Variable_BuiltIn_Real<At>;
  else
    return nullptr;
}

template <auto At>
bool Variable_BuiltIn_Set(CInstance* inst, int32_t index, const RValue& val) {
  if (auto* field = At(inst, index)) Variable_BuiltIn_Store(*field, val);
  return true;
}

// A getter and setter through an engine routine without arguments and one with one argument,
// converted as Store converts.
template <auto Read>
bool Variable_BuiltIn_GetCall(CInstance*, int32_t, RValue& val) {
  Variable_BuiltIn_Load(val, Read());
  return true;
}

// The argument type of a writer: a routine, or a method of the instance.
template <typename F>
struct Variable_BuiltIn_ArgOf;
template <typename A>
struct Variable_BuiltIn_ArgOf<void (*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <typename A>
struct Variable_BuiltIn_ArgOf<void (CInstance::*)(A)> {
  using type = std::remove_cvref_t<A>;
};

template <auto Write>
bool Variable_BuiltIn_SetCall(CInstance*, int32_t, const RValue& val) {
  typename Variable_BuiltIn_ArgOf<decltype(Write)>::type arg{};
  Variable_BuiltIn_Store(arg, val);
  Write(arg);
  return true;
}

// A global of the engine.
template <auto* P>
auto* Variable_BuiltIn_Global(CInstance*, int32_t) {
  return P;
}
// A field of one of the engine's global records, named by the record and the member: the
// field's own address is not a template argument that every compiler takes.
template <auto& Record, auto Field>
auto* Variable_BuiltIn_Member(CInstance*, int32_t) {
  return &(Record.*Field);
}
// A field of the run state (a part of the world's record).
template <auto Field>
inline constexpr auto Variable_BuiltIn_Run = Variable_BuiltIn_Member<World_Context, Field>;

// Rows whose getter and setter come from one locator.
template <auto At>
void Variable_BuiltIn_AddField(const char* name) {
  Variable_AddBuiltIn(name, Variable_BuiltIn_Get<At>, Variable_BuiltIn_Set<At>, true,
                      Variable_BuiltIn_RealOf<At>());
}
template <auto At>
void Variable_BuiltIn_AddReadOnly(const char* name) {
  Variable_AddBuiltIn(name, Variable_BuiltIn_Get<At>, nullptr, false,
                      Variable_BuiltIn_RealOf<At>());
}

// The groups of global rows, in registration order.
void Variable_RegisterGameBuiltIns();
void Variable_RegisterRoomBuiltIns();
void Variable_RegisterSystemBuiltIns();
