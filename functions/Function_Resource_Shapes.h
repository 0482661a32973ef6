#pragma once
// The shapes the resource built-ins share, over a resource list (Exists, Get, GetName, Delete,
// Duplicate, Assign as TResourceList has them), named by its member of the world's record
// (&RWorld::Sprite_List). Messages are the family's own.
#include <cstdint>
#include <functional>

#include "functions/Function_Main.h"
#include "run/World_Context.h"

class CInstance;

namespace resource {

using Args = RValue*;

// (ind): 1 when the resource exists, else 0.
template <auto List>
void Exists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, (World().*List).Exists(Arg_Int(a[0])));
}

// (ind): its name; "<undefined>" when it does not exist.
template <auto List>
void Name(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, (World().*List).GetName(Arg_Int(a[0])));
}

// (ind): a property as a real (a member, a method or a routine of the resource); -1 when the
// resource does not exist.
template <auto List, auto Property>
void Query(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const auto* res = (World().*List).Get(Arg_Int(a[0]));
  Result_Real(r, res ? static_cast<double>(std::invoke(Property, *res)) : -1.0);
}

// An addition: the new index, -1 when the list routine failed.
inline void Add(RValue& r, int32_t index) { Result_Real(r, index); }

// (ind, ...): message and 0 when the resource does not exist, else the routine's success.
template <typename List, typename Routine>
void Replace(List& list, Args a, RValue& r, const char* message, Routine replace) {
  const int32_t ind = Arg_Int(a[0]);
  if (!list.Exists(ind)) return Function_Error(r, message);
  Result_Bool(r, replace(ind));
}

// (ind): message and 0 when the resource does not exist, else the list's result (1).
template <typename List>
void Delete(List& list, Args a, RValue& r, const char* message) {
  const int32_t ind = Arg_Int(a[0]);
  if (!list.Exists(ind)) return Function_Error(r, message);
  Result_Bool(r, list.Delete(ind));
}

// (ind): message and 0 when the resource does not exist, else the copy's new index.
template <typename List>
void Duplicate(List& list, Args a, RValue& r, const char* message) {
  const int32_t ind = Arg_Int(a[0]);
  if (!list.Exists(ind)) return Function_Error(r, message);
  Result_Real(r, list.Duplicate(ind));
}

// (ind, source): the source copied over ind; message when the list refuses.
template <typename List>
void Assign(List& list, Args a, RValue& r, const char* message) {
  if (!list.Assign(Arg_Int(a[0]), Arg_Int(a[1]))) Function_Error(r, message);
}

}  // namespace resource
