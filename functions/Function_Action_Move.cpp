// Action built-ins that move self: speeds, directions, gravity and friction, jumps, snapping,
// wrapping, contact and bouncing, paths and stepping toward a point.
#include <string>

#include "functions/Function_Action_Families.h"
#include "functions/Function_Action_Support.h"
#include "run/Motion_Potential.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Random.h"

namespace {

using Args = RValue*;

// Also the exact length of the mask text. Places run row by row: index 0 is 225 degrees, index 4
// the stop, index 8 is 45.
constexpr size_t kDirections = 9;  // the 3 x 3 arrows of the direction mask, the stop in the middle
constexpr size_t kStop = 4;
// The direction of each arrow, the stop's place unused.
constexpr double kArrowDirection[kDirections] = {225, 270, 315, 180, 0, 0, 135, 90, 45};

// dirs: a '1' for each arrow that may be taken; one of them is chosen at random.
void Action_Move(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& dirs = Arg_Text(a[0]);
  // The length must be exact, because the draw below indexes dirs with any number from 0 to 8.
  if (dirs.size() != kDirections) return Function_Error(r, "Wrong argument to action_move().");
  // A mask without a '1' would keep the loop below running for ever. Returning here also leaves
  // speed and direction as they were.
  if (dirs.find('1') == std::string::npos) return;
  self->SetSpeed(Action_Value(a[1], self->speed()));
  size_t k;
  // Draws again until a marked place comes up, so the marked places share the chance evenly:
  // "100000001" ends at index 0 or 8, which is 225 or 45 degrees.
  do k = Random_Below(kDirections);
  while (dirs[k] != '1');
  self->SetDirection(kArrowDirection[k]);
  // The stop has passed through the direction 0 of its table place; this then discards the speed
  // set above, relative or not.
  if (k == kStop) self->SetSpeed(0);
}

void Action_SetMotion(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The arguments are direction, then speed. While relative, they are handed over together as one
  // motion to add, not added number by number to the current direction and speed.
  if (World().Action_Relative) return self->AddTo_Speed(Arg_Real(a[0]), Arg_Real(a[1]));
  self->SetDirection(Arg_Real(a[0]));
  self->SetSpeed(Arg_Real(a[1]));
}

void Action_MovePoint(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // Only the point is offset while relative; the speed is taken as given.
  Instance_MoveTowardsPoint(self, Action_X(self, a[0]), Action_Y(self, a[1]), Arg_Real(a[2]));
}
void Action_SetHSpeed(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The current value goes along as the base for a relative action; the other setters built on
  // Action_Value follow the same pattern.
  self->SetHSpeed(Action_Value(a[0], self->hspeed()));
}
void Action_SetVSpeed(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetVSpeed(Action_Value(a[0], self->vspeed()));
}
void Action_SetGravity(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->i_gravitydir = Action_Value(a[0], self->i_gravitydir);
  self->SetGravity(Action_Value(a[1], self->gravity()));
}
void Action_ReverseXDir(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  self->SetHSpeed(-self->hspeed());
}
void Action_ReverseYDir(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  self->SetVSpeed(-self->vspeed());
}
void Action_SetFriction(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetFriction(Action_Value(a[0], self->friction()));
}
void Action_MoveTo(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetPosition(Action_X(self, a[0]), Action_Y(self, a[1]));
}
void Action_MoveStart(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  // Goes back to the stored start position whether or not the action is relative.
  self->SetPosition(self->i_xstart, self->i_ystart);
}

// dir: 0 horizontally, 1 vertically, 2 both.
void Action_Wrap(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const int32_t dir = Action_Menu(a[0]);
  // Choice 2 sets both flags; a choice outside 0 to 2 sets neither, so no axis is asked to wrap.
  Instance_Wrap(self, dir == 0 || dir == 2, dir == 1 || dir == 2);
}
void Action_MoveContact(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveContact(self, Arg_Real(a[0]), Arg_Real(a[1]), Action_Check(a[2]));
}
// against: all instances only for exactly 1.
void Action_Bounce(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The second argument is compared without rounding, so 2 or 0.99 both give false.
  Instance_MoveBounce(self, Action_Check(a[0]), Arg_Real(a[1]) == 1);
}

void Action_PathPosition(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetPathPosition(Action_Value(a[0], self->pathposition()));
}
void Action_PathSpeed(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetPathSpeed(Action_Value(a[0], self->pathspeed()));
}

// x, y, stepsize, checkall: one step toward the point, among every instance.
template <bool (*Step)(CInstance*, int32_t, bool, double, double, double)>
void Action_Step(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The script's order differs from Step's: checkall comes last in the script but goes before the
  // point. Step's bool result is dropped, so the action returns nothing to the script.
  Step(self, Instance_All, Action_Check(a[3]), Action_X(self, a[0]), Action_Y(self, a[1]),
       Arg_Real(a[2]));
}

}  // namespace

void Action_RegisterMovement() {
  Code_Function_Add("action_move", Action_Move, 2);
  Code_Function_Add("action_set_motion", Action_SetMotion, 2);
  Code_Function_Add("action_move_point", Action_MovePoint, 3);
  Code_Function_Add("action_set_hspeed", Action_SetHSpeed, 1);
  Code_Function_Add("action_set_vspeed", Action_SetVSpeed, 1);
  Code_Function_Add("action_set_gravity", Action_SetGravity, 2);
  Code_Function_Add("action_reverse_xdir", Action_ReverseXDir, 0);
  Code_Function_Add("action_reverse_ydir", Action_ReverseYDir, 0);
  Code_Function_Add("action_set_friction", Action_SetFriction, 1);
  Code_Function_Add("action_move_to", Action_MoveTo, 2);
  Code_Function_Add("action_move_start", Action_MoveStart, 0);
  // The aliases are resolved at this moment: move_random, move_snap, path_start and path_end must
  // already be registered, or Action_Builtin throws.
  Action_AddAs("action_move_random", "move_random", 2);
  Action_AddAs("action_snap", "move_snap", 2);
  Code_Function_Add("action_wrap", Action_Wrap, 1);
  Code_Function_Add("action_move_contact", Action_MoveContact, 3);
  Code_Function_Add("action_bounce", Action_Bounce, 2);
  Action_AddAs("action_path", "path_start", 4);
  Action_AddAs("action_path_end", "path_end", 0);
  Code_Function_Add("action_path_position", Action_PathPosition, 1);
  Code_Function_Add("action_path_speed", Action_PathSpeed, 1);
  // Both step actions share one handler body; the motion routine is fixed at compile time as the
  // template argument.
  Code_Function_Add("action_linear_step", Action_Step<Motion_LinearStep>, 4);
  Code_Function_Add("action_potential_step", Action_Step<Motion_PotentialStep>, 4);
}
