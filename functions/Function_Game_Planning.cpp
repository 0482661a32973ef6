/*
 * Binds the mp_* script names to the motion planner. A handler unpacks its script arguments from
 * an RValue array, calls a Motion_ routine and, where that routine answers something, stores the
 * answer in r. The path planners first turn a script path index into a CPath through TargetPath
 * and stop if that fails. Plain and _object variants share one template body, with a compile-time
 * flag deciding how the last argument is read. Grids are known here just by integer ids, handed
 * out by Mp_GridCreate and passed back by scripts.
 */
#include "functions/Function_Game_Planning.h"

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "run/Motion_Grid.h"
#include "run/Motion_Potential.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/resources/Path_Main.h"

namespace {

using Args = RValue*;

// The path a built-in writes into; nullptr (and the error reported) when it does not exist.
CPath* TargetPath(const RValue& arg, RValue& r) {
  const int32_t ind = Arg_Int(arg);
  // Exists comes before Get, so a caller holds either a listed path or nullptr with the error
  // already reported, and has to return at once on nullptr.
  if (World().Path_List.Exists(ind)) return World().Path_List.Get(ind);
  Function_Error(r, "Trying to assign to a non-existing path.");
  return nullptr;
}

// The four steps and four paths differ only in the planner and where obj and checkall come from.
using TStep = bool (*)(CInstance*, int32_t, bool, double, double, double);
template <TStep step, bool object>
void Mp_Step(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  // The fourth argument has two meanings. With object true it is the object index and checkall is
  // forced to true by the short circuit; with object false it is checkall itself and obj covers
  // Instance_All.
  const int32_t obj = object ? Arg_Int(a[3]) : Instance_All;
  Result_Bool(
      r, step(self, obj, object || Arg_Bool(a[3]), Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2])));
}

// The path index takes a[0], so the planner's numbers start at a[1] and the argument with two
// meanings moves to a[4].
template <bool object>
void Mp_LinearPath(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  CPath* path = TargetPath(a[0], r);
  if (!path) return;
  const int32_t obj = object ? Arg_Int(a[4]) : Instance_All;
  Result_Bool(r, Motion_LinearPath(self, path, obj, object || Arg_Bool(a[4]), Arg_Real(a[1]),
                                   Arg_Real(a[2]), Arg_Real(a[3])));
}

// Same layout as the linear version with one more number before the shared last argument, which is
// therefore a[5].
template <bool object>
void Mp_PotentialPath(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  CPath* path = TargetPath(a[0], r);
  if (!path) return;
  const int32_t obj = object ? Arg_Int(a[5]) : Instance_All;
  Result_Bool(r, Motion_PotentialPath(self, path, obj, object || Arg_Bool(a[5]), Arg_Real(a[1]),
                                      Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4])));
}

void Mp_PotentialSettings(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Motion_PotentialSettings(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Bool(a[3]));
}

void Mp_GridCreate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t id = Motion_GridCreate(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]),
                                       Arg_Int(a[4]), Arg_Int(a[5]));
  // A negative id is the planner's sign of failure. The error is reported first, and the same
  // negative id still becomes the script's result below.
  if (id < 0)
    Function_Error(r,
                   "Cannot create a grid with cells smaller than one pixel or a negative count.");
  Result_Real(r, id);
}

// The grid routines that take an id and integers and give nothing.
template <void (*routine)(int32_t)>
void Mp_Grid1(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  routine(Arg_Int(a[0]));
}
template <void (*routine)(int32_t, int32_t, int32_t)>
void Mp_Grid3(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  routine(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]));
}
template <void (*routine)(int32_t, int32_t, int32_t, int32_t, int32_t)>
void Mp_Grid5(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  routine(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]), Arg_Int(a[4]));
}

// Marked instances are forbidden too: they still stand where they are this step.
void Mp_GridAddInstances(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  const int32_t id = Arg_Int(a[0]), obj = Arg_Int(a[1]);
  const bool prec = Arg_Bool(a[2]);
  // self and other are single instances already at hand, so they skip the selection.
  if (obj == -1 || obj == -2) return Motion_GridAddInstance(id, obj == -1 ? self : other, prec);
  Instance_Select(
      obj,
      [&](CInstance* inst) {
        // Returning false after marking keeps the selection going to the next match; true would
        // stop it at the first instance.
        Motion_GridAddInstance(id, inst, prec);
        return false;
      },
      true);
}

void Mp_GridPath(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The grid id comes first in this call, so the path index is a[1] here, not a[0].
  CPath* path = TargetPath(a[1], r);
  if (!path) return;
  Result_Bool(r, Motion_GridFindPath(Arg_Int(a[0]), path, Arg_Int(a[2]), Arg_Int(a[3]),
                                     Arg_Int(a[4]), Arg_Int(a[5]), Arg_Bool(a[6])));
}

}  // namespace

// The last number is the argument count and has to match the highest index the handler reads:
// mp_grid_path reads a[0] to a[6] and registers 7.
void Function_Game_RegisterPlanning() {
  Code_Function_Add("mp_linear_step", Mp_Step<Motion_LinearStep, false>, 4);
  Code_Function_Add("mp_linear_path", Mp_LinearPath<false>, 5);
  Code_Function_Add("mp_linear_step_object", Mp_Step<Motion_LinearStep, true>, 4);
  Code_Function_Add("mp_linear_path_object", Mp_LinearPath<true>, 5);
  Code_Function_Add("mp_potential_settings", Mp_PotentialSettings, 4);
  Code_Function_Add("mp_potential_step", Mp_Step<Motion_PotentialStep, false>, 4);
  Code_Function_Add("mp_potential_path", Mp_PotentialPath<false>, 6);
  Code_Function_Add("mp_potential_step_object", Mp_Step<Motion_PotentialStep, true>, 4);
  Code_Function_Add("mp_potential_path_object", Mp_PotentialPath<true>, 6);
  Code_Function_Add("mp_grid_create", Mp_GridCreate, 6);
  Code_Function_Add("mp_grid_destroy", Mp_Grid1<Motion_GridDestroy>, 1);
  Code_Function_Add("mp_grid_clear_all", Mp_Grid1<Motion_GridClearAll>, 1);
  Code_Function_Add("mp_grid_clear_cell", Mp_Grid3<Motion_GridClearCell>, 3);
  Code_Function_Add("mp_grid_clear_rectangle", Mp_Grid5<Motion_GridClearRectangle>, 5);
  Code_Function_Add("mp_grid_add_cell", Mp_Grid3<Motion_GridAddCell>, 3);
  Code_Function_Add("mp_grid_add_rectangle", Mp_Grid5<Motion_GridAddRectangle>, 5);
  Code_Function_Add("mp_grid_add_instances", Mp_GridAddInstances, 3);
  Code_Function_Add("mp_grid_path", Mp_GridPath, 7);
  Code_Function_Add("mp_grid_draw", Mp_Grid1<Motion_GridDraw>, 1);
}
