/*
 * Keeps the binding of transition kinds to functions in two vectors indexed by kind.
 * GR_Transition_Define grows them together, so one size check covers both. GR_Transition_Exists
 * reads only the function index.
 */
#include "graphics/Graphics_Transition.h"

#include <algorithm>

#include "code/Code_Function.h"

int32_t GR_Transition_Steps = 80;
std::vector<int32_t> GR_Transition_Funcs;
std::vector<std::string> GR_Transition_Names;

namespace {

constexpr int32_t kBuiltInKinds = 21;
constexpr int32_t kKindLimit = 1000000;
constexpr int32_t kGrowth = 1000;

}  // namespace

bool GR_Transition_Define(int32_t kind, const std::string& name) {
  int32_t index = -1;
  if (!Code_Function_Find(name, index)) return false;
  if (kind <= 0 || kind >= kKindLimit) return true;
  if (kind >= static_cast<int32_t>(GR_Transition_Funcs.size())) {
    // The -1 marks new slots as unbound for GR_Transition_Exists. Binding kind 5 first makes 1005
    // slots, so kinds up to 1004 need no further growth.
    GR_Transition_Funcs.resize(static_cast<size_t>(kind) + kGrowth, -1);
    GR_Transition_Names.resize(static_cast<size_t>(kind) + kGrowth);
  }
  GR_Transition_Funcs[kind] = index;
  GR_Transition_Names[kind] = name;
  return true;
}

bool GR_Transition_Exists(int32_t kind) {
  if (kind >= 1 && kind <= kBuiltInKinds) return true;
  return kind >= 1 && kind < static_cast<int32_t>(GR_Transition_Funcs.size()) &&
         GR_Transition_Funcs[kind] >= 0;
}

void GR_Transition_Set_Steps(int32_t n) { GR_Transition_Steps = std::max(n, 1); }

int32_t GR_Transition_Get_Steps() { return GR_Transition_Steps; }
