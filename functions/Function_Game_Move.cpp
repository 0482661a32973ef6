// Game-play built-ins that move and place self.
#include <algorithm>
#include <cmath>

#include "code/Code_Function.h"
#include "functions/Function_Game_Families.h"
#include "functions/Function_Main.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Random.h"

namespace {

using Args = RValue*;
// Bounds the search in Game_MoveRandom, so a crowded room cannot keep it looping.
constexpr int32_t kRandomTries = 100;
constexpr double kSnappedTolerance = 0.001;
// Distance reported when there is nothing to measure to, and the starting value for the nearest
// search.
constexpr double kFar = 1000000;
// Passed as the distance by move_contact, which takes none from the script.
constexpr double kNoLimit = -1;

// A random integer in [from, to), from when the range is empty.
int32_t RandomIn(int32_t from, int32_t to) {
  // The test also guards the cast: a negative difference turned unsigned would become a huge
  // range. RandomIn(5, 8) gives 5, 6 or 7, and RandomIn(5, 5) gives 5.
  return from +
         (to > from ? static_cast<int32_t>(Random_Below(static_cast<uint32_t>(to - from))) : 0);
}

// Down to a multiple of snap when snap > 0.
int32_t SnapDown(int32_t v, int32_t snap) {
  // Floor rounds towards minus infinity, where integer division would round towards zero. With
  // snap 16, 37 becomes 32 and -5 becomes -16, not 0.
  return snap > 0 ? snap * static_cast<int32_t>(std::floor(static_cast<double>(v) / snap)) : v;
}

void Game_MoveRandom(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  if (!World().Run_CurrentRoom) return;
  int32_t w = World().Run_CurrentRoom->r_width, h = World().Run_CurrentRoom->r_height, left = 0,
          top = 0;
  if (Game_HasShape(*self)) {
    const TRect& box = self->bbox();
    // Narrows the range of positions so that the box, not just the origin, fits the room. With x
    // 100, a box from 84 to 115 and a room 640 wide, left is 16 and w is 625; drawing 16 puts the
    // box at 0, drawing 624 puts its right edge at 639.
    left = Round_Int32(self->x() - box.Left);
    top = Round_Int32(self->y() - box.Top);
    w = Round_Int32(self->x() + w - box.Right);
    h = Round_Int32(self->y() + h - box.Bottom);
  }
  const int32_t hsnap = Arg_Int(a[0]), vsnap = Arg_Int(a[1]);
  for (int32_t i = 0; i < kRandomTries; i++) {
    const int32_t nx = SnapDown(RandomIn(left, w), hsnap), ny = SnapDown(RandomIn(top, h), vsnap);
    // The first free candidate wins. If all tries fail, self stays where it was.
    if (Instance_PlaceFree(self, nx, ny)) {
      self->SetPosition(nx, ny);
      return;
    }
  }
}

void Game_PlaceFree(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Instance_PlaceFree(self, Arg_Real(a[0]), Arg_Real(a[1])));
}
void Game_PlaceEmpty(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Instance_PlaceEmpty(self, Arg_Real(a[0]), Arg_Real(a[1])));
}
void Game_PlaceMeeting(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  Result_Bool(r, Instance_PlaceMeeting(self, Arg_Real(a[0]), Arg_Real(a[1]),
                                       Game_SelfOther(Arg_Int(a[2]), self, other)));
}

// Within the tolerance of a whole multiple of snap; any value when snap <= 0.
bool Snapped(double v, double snap) {
  // Measures the distance to the nearest multiple on either side. With snap 16, 32.0005 is 0.0005
  // away and passes, while 33 is 1 away and fails. The snap <= 0 test comes first and prevents a
  // division by zero.
  return snap <= 0 || std::fabs(v - snap * std::nearbyint(v / snap)) <= kSnappedTolerance;
}
void Game_PlaceSnapped(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Snapped(self->x(), Arg_Real(a[0])) && Snapped(self->y(), Arg_Real(a[1])));
}

void Game_MoveSnap(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveSnap(self, Arg_Real(a[0]), Arg_Real(a[1]));
}
void Game_MoveTowardsPoint(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveTowardsPoint(self, Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]));
}

// From a free place to contact with solid instances, else out of them.
void Game_MoveContact(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  if (Instance_PlaceFree(self, self->x(), self->y()))
    Instance_MoveContact(self, Arg_Real(a[0]), kNoLimit, false);
  else
    Instance_MoveOutside(self, Arg_Real(a[0]), kNoLimit, false);
}
// The choice between solid and all instances is a template parameter because a table handler has a
// fixed signature; each instantiation is a separate function to register.
template <bool All>
void Game_MoveContactAgainst(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveContact(self, Arg_Real(a[0]), Arg_Real(a[1]), All);
}
template <bool All>
void Game_MoveOutsideOf(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveOutside(self, Arg_Real(a[0]), Arg_Real(a[1]), All);
}
template <bool All>
void Game_MoveBounce(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_MoveBounce(self, Arg_Bool(a[0]), All);
}

// Past the margin on one side, in at the other; the direction of motion plays no part.
double WrapByPosition(double v, double size, double margin) {
  // At most one shift is made for each call. With size 640 and margin 10, -11 becomes 649 and 651
  // becomes -9, but -1000 only reaches -340. A value raised by the first test ends below size +
  // margin, so the second cannot undo it.
  if (v < -margin) v += size + 2 * margin;
  if (v > size + margin) v -= size + 2 * margin;
  return v;
}
void Game_MoveWrap(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return;
  const double margin = Arg_Real(a[2]);
  double x = self->x(), y = self->y();
  // An axis that is not asked for keeps its coordinate, and both are written together at the end.
  if (Arg_Bool(a[0])) x = WrapByPosition(x, w.Run_CurrentRoom->r_width, margin);
  if (Arg_Bool(a[1])) y = WrapByPosition(y, w.Run_CurrentRoom->r_height, margin);
  self->SetPosition(x, y);
}

void Game_MotionSet(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetDirection(Arg_Real(a[0]));
  self->SetSpeed(Arg_Real(a[1]));
}
void Game_MotionAdd(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->AddTo_Speed(Arg_Real(a[0]), Arg_Real(a[1]));
}

// How far v lies outside [low, high]; 0 within.
double Outside(double v, double low, double high) {
  return v > high ? v - high : v < low ? v - low : 0;
}

void Game_DistanceToPoint(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  const TRect& b = self->bbox();
  // The signs from Outside vanish in hypot. For a box spanning 10 to 20 on both axes, the point
  // (23, 6) gives 3 and -4, so the distance is 5; a point inside gives 0.
  Result_Real(r, std::hypot(Outside(Arg_Real(a[0]), b.Left, b.Right),
                            Outside(Arg_Real(a[1]), b.Top, b.Bottom)));
}

// The gap between the boxes of self and c; far for a missing, marked or the same instance.
double BoxDistance(const CInstance* self, const CInstance* c) {
  if (!c || c == self || c->marked()) return kFar;
  const TRect& s = self->bbox();
  const TRect& o = c->bbox();
  // In doubles: a gap may not fit in 32 bits.
  const double dx = s.Right < o.Left   ? double(o.Left) - s.Right
                    : o.Right < s.Left ? double(o.Right) - s.Left
                                       : 0;
  const double dy = s.Bottom < o.Top   ? double(o.Top) - s.Bottom
                    : o.Bottom < s.Top ? double(o.Bottom) - s.Top
                                       : 0;
  return std::hypot(dx, dy);
}
void Game_DistanceToObject(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  const int32_t obj = Arg_Int(a[0]);
  double best = kFar;
  // Other is measured directly, since Instance_Select is not given it. An absent other yields kFar
  // through the null test in BoxDistance.
  if (obj == -2) {
    best = BoxDistance(self, other);
  } else {
    // Returning false keeps the selection going, so the nearest match is found and not merely the
    // first. With no match, best stays at 1000000.
    Instance_Select(obj, [&](CInstance* c) {
      best = std::min(best, BoxDistance(self, c));
      return false;
    });
  }
  Result_Real(r, best);
}

void Game_PathStart(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The last two script arguments change places here, and the fourth is inverted: a true a[3]
  // reaches Assign_Path as false.
  self->Assign_Path(Arg_Int(a[0]), Arg_Real(a[1]), 1, 0, !Arg_Bool(a[3]), Arg_Int(a[2]));
}
void Game_PathEnd(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  // Ending goes through the same call as starting, with -1 in place of a path index and a speed of
  // 0.
  self->Assign_Path(-1, 0, 1, 0, false, 0);
}

}  // namespace

void Function_Game_RegisterMoving() {
  Code_Function_Add("move_random", Game_MoveRandom, 2);
  Code_Function_Add("place_free", Game_PlaceFree, 2);
  Code_Function_Add("place_empty", Game_PlaceEmpty, 2);
  Code_Function_Add("place_meeting", Game_PlaceMeeting, 3);
  Code_Function_Add("place_snapped", Game_PlaceSnapped, 2);
  Code_Function_Add("move_snap", Game_MoveSnap, 2);
  Code_Function_Add("move_towards_point", Game_MoveTowardsPoint, 3);
  Code_Function_Add("move_contact", Game_MoveContact, 1);
  Code_Function_Add("move_contact_solid", Game_MoveContactAgainst<false>, 2);
  Code_Function_Add("move_contact_all", Game_MoveContactAgainst<true>, 2);
  Code_Function_Add("move_outside_solid", Game_MoveOutsideOf<false>, 2);
  Code_Function_Add("move_outside_all", Game_MoveOutsideOf<true>, 2);
  // move_bounce and move_bounce_solid share one handler, so a change to the false instantiation
  // affects both names.
  Code_Function_Add("move_bounce", Game_MoveBounce<false>, 1);
  Code_Function_Add("move_bounce_solid", Game_MoveBounce<false>, 1);
  Code_Function_Add("move_bounce_all", Game_MoveBounce<true>, 1);
  Code_Function_Add("move_wrap", Game_MoveWrap, 3);
  Code_Function_Add("motion_set", Game_MotionSet, 2);
  Code_Function_Add("motion_add", Game_MotionAdd, 2);
  Code_Function_Add("distance_to_point", Game_DistanceToPoint, 2);
  Code_Function_Add("distance_to_object", Game_DistanceToObject, 1);
  Code_Function_Add("path_start", Game_PathStart, 4);
  Code_Function_Add("path_end", Game_PathEnd, 0);
}
