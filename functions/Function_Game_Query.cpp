// Game-play built-ins that find instances by collision, position and distance.
#include "code/Code_Function.h"
#include "functions/Function_Game_Families.h"
#include "functions/Function_Main.h"
#include "run/Run_Command.h"

namespace {

using Args = RValue*;

// The calling instance goes along with the query so that notme, the last argument, has something
// to refer to.
void Game_CollisionPoint(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Game_Id(Instance_CollisionPoint(self, Arg_Real(a[0]), Arg_Real(a[1]),
                                                 Arg_Int(a[2]), Arg_Bool(a[3]), Arg_Bool(a[4]))));
}

// The figure's four coordinates come first, then obj, prec and notme.
template <CInstance* (*Query)(CInstance*, double, double, double, double, int32_t, bool, bool)>
void Game_CollisionFigure(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  // Rectangle, ellipse and line queries have the same signature, so the template argument is their
  // one difference.
  Result_Real(r, Game_Id(Query(self, Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                               Arg_Int(a[4]), Arg_Bool(a[5]), Arg_Bool(a[6]))));
}

void Game_CollisionCircle(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  // A circle is asked for as the ellipse filling its bounding square: centre (100, 50) with radius
  // 10 gives corners (90, 40) and (110, 60).
  const double xc = Arg_Real(a[0]), yc = Arg_Real(a[1]), radius = Arg_Real(a[2]);
  Result_Real(
      r, Game_Id(Instance_CollisionEllipse(self, xc - radius, yc - radius, xc + radius, yc + radius,
                                           Arg_Int(a[3]), Arg_Bool(a[4]), Arg_Bool(a[5]))));
}

void Game_InstanceFind(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // n counts down as matches are visited. For 2 the predicate sees 2, 1 and 0 and stops on the
  // third match, so indices start at 0. A negative n could not count down to 0 and yields nullptr
  // without a scan.
  int32_t n = Arg_Int(a[1]);
  CInstance* found =
      n < 0 ? nullptr : Instance_Select(Arg_Int(a[0]), [&](CInstance*) { return n-- == 0; });
  Result_Real(r, Game_Id(found));
}

// -1 and -2: whether self or other is there and not marked; -1 for any other selector.
int32_t SelfOtherPresent(int32_t obj, const CInstance* self, const CInstance* other) {
  // The result has three states: -1 tells the caller to do its own selection, while 0 and 1 are
  // final answers.
  if (obj != -1 && obj != -2) return -1;
  const CInstance* inst = obj == -1 ? self : other;
  // A null instance counts as absent, and the test for it has to come before marked() is called.
  return inst && !inst->marked();
}

void Game_InstanceExists(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  const int32_t obj = Arg_Int(a[0]);
  const int32_t present = SelfOtherPresent(obj, self, other);
  // The predicate accepts the first instance it is shown, so the search ends there without walking
  // the rest.
  Result_Bool(
      r, present >= 0 ? present : Instance_Select(obj, [](CInstance*) { return true; }) != nullptr);
}

void Game_InstanceNumber(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  const int32_t obj = Arg_Int(a[0]);
  const int32_t present = SelfOtherPresent(obj, self, other);
  // For self or other the presence value 0 or 1 doubles as the count; other selectors are counted
  // by Instance_Count.
  Result_Real(r, present >= 0 ? present : Instance_Count(obj));
}

// x, y and obj.
template <CInstance* (*Query)(double, double, int32_t)>
void Game_AtPoint(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // These queries take no calling instance, so the caller itself is not singled out here.
  Result_Real(r, Game_Id(Query(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Int(a[2]))));
}

void Game_InstancePlace(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Game_Id(Instance_Place(self, Arg_Real(a[0]), Arg_Real(a[1]), Arg_Int(a[2]))));
}

}  // namespace

// The final number is the argument count; a collision figure reads a[0] to a[6] and so registers
// 7.
void Function_Game_RegisterQueries() {
  Code_Function_Add("collision_point", Game_CollisionPoint, 5);
  Code_Function_Add("collision_rectangle", Game_CollisionFigure<Instance_CollisionRectangle>, 7);
  Code_Function_Add("collision_circle", Game_CollisionCircle, 6);
  Code_Function_Add("collision_ellipse", Game_CollisionFigure<Instance_CollisionEllipse>, 7);
  Code_Function_Add("collision_line", Game_CollisionFigure<Instance_CollisionLine>, 7);
  Code_Function_Add("instance_find", Game_InstanceFind, 2);
  Code_Function_Add("instance_exists", Game_InstanceExists, 1);
  Code_Function_Add("instance_number", Game_InstanceNumber, 1);
  Code_Function_Add("instance_position", Game_AtPoint<Instance_AtPosition>, 3);
  Code_Function_Add("instance_nearest", Game_AtPoint<Instance_Nearest>, 3);
  Code_Function_Add("instance_furthest", Game_AtPoint<Instance_Furthest>, 3);
  Code_Function_Add("instance_place", Game_InstancePlace, 3);
}
