/*
 * Keeps one instance's position, motion, image and collision box in agreement and reports changes
 * to its room and the collision watch. The writers store a field and then derive the rest:
 * direction and speed from the components or the reverse, and the box through a stale mark that
 * the next bbox() clears, or at once while Collision_Watch is recording. The collision tests
 * compare boxes first and go on to the sprite's mask, reached through Instance_World, only for a
 * precise test. Memory comes from blocks of slots reused through a free list, and one field list
 * serves both saving and loading.
 */
#include "run/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "platform/stream/StreamAllocator.h"
#include "run/Collision_Watch.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Sprite_Mask.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Round.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

// Leaves spr untouched when the sprite does not exist, so callers must look at the result before
// they use it.
bool ListSprite(int32_t ind, int32_t image, RInstanceSprite& spr) {
  const CSprite* s = World().Sprite_List.Get(ind);
  if (!s) return false;
  spr = {s->Count(), s->BoundingBox(), s->XOrigin(), s->YOrigin(), s->Mask(image)};
  return true;
}

constexpr RInstanceWorld kListWorld = {ListSprite};

constexpr double kSnap = 0.0001;
constexpr double kRadians = std::numbers::pi / 180.0;

// Replaced by the nearest integer when within kSnap of it.
double Snap(double v) {
  // 2.99995 becomes 3, while 2.9998 is 0.0002 away and stays as it is.
  const double n = std::nearbyint(v);
  return std::fabs(v - n) < kSnap ? n : v;
}

// Into [0, 360).
double Wrap360(double d) {
  // Floor, not truncation, brings negative angles up: -90 / 360 floors to -1, which gives 270.
  d -= std::floor(d / 360.0) * 360.0;
  // A tiny negative such as -1e-20 rounds to exactly 360 in the line above, which would fall
  // outside the range.
  return d >= 360.0 ? 0.0 : d;
}

// Stores the value when it differs; the writers bring what depends on it up to date only then.
bool Changed(double& field, double value) {
  // NaN equals nothing, so writing it counts as a change even when the field already holds NaN.
  if (field == value) return false;
  field = value;
  return true;
}

// The floor comes first because truncation alone would turn -0.5 into 0 instead of -1.
int32_t Floor_Int32(double v) { return Trunc_Int32(std::floor(v)); }

// One past a box's right or bottom edge, which the 32-bit range may not hold.
int64_t Past(int32_t edge) { return int64_t{edge} + 1; }

// The segment's or rectangle's extent against the box: false when they cannot meet.
bool BoxMeets(const TRect& b, double minx, double miny, double maxx, double maxy) {
  // The box covers [Left, Right + 1): with Left 10 and Right 19, a figure starting at x 19.5 meets
  // it and one starting at 20 does not, while one ending exactly at 10 does.
  return minx < Past(b.Right) && b.Left <= maxx && miny < Past(b.Bottom) && b.Top <= maxy;
}

// Rounded in 64 bits: a figure that meets a box at the edge of the 32-bit range may reach past it.
TRect64 RoundedRect(double minx, double miny, double maxx, double maxy) {
  return {Round_Int64(minx), Round_Int64(miny), Round_Int64(maxx), Round_Int64(maxy)};
}

// Both radii must be non-zero, which Collision_Ellipse ensures by sending flat figures elsewhere.
// For the rectangle 0, 0 to 10, 20 the point (8, 14) gives 0.36 + 0.16 = 0.52 and is inside.
bool Ellipse_ContainsPoint(const TRect64& r, double px, double py) {
  const auto left = static_cast<double>(r.Left), top = static_cast<double>(r.Top);
  const auto right = static_cast<double>(r.Right), bottom = static_cast<double>(r.Bottom);
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = (right - left) / 2, ry = (bottom - top) / 2;
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// Vector (dx, dy) of the path turned by the orientation and scaled.
void PathTurn(const CInstance& inst, double dx, double dy, double& ox, double& oy) {
  // Counter-clockwise with y downward: at orientation 90 and scale 1 the vector (1, 0) becomes (0,
  // -1), straight up.
  const double o = inst.i_pathorientation * kRadians;
  const double c = std::cos(o), s = std::sin(o);
  ox = (c * dx + s * dy) * inst.i_pathscale;
  oy = (c * dy - s * dx) * inst.i_pathscale;
}

// Looked up by index on each use, so a deleted path gives nullptr. A path of no length is refused
// because Adapt_Path divides by the length.
const CPath* FollowablePath(int32_t ind) {
  if (ind < 0) return nullptr;
  const CPath* path = World().Path_List.Get(ind);
  return path && path->PathLength() > 0 ? path : nullptr;
}

#ifndef __SANITIZE_ADDRESS__
// A freed slot holds the link to the next one.
struct RFreeSlot {
  RFreeSlot* next;
};
// The freed slots and what is left of the newest block; blocks are kept for the run.
struct RInstanceSlots {
  RFreeSlot* free = nullptr;
  // The unused part of the newest block is [next, end). Both start as nullptr, so the first
  // allocation finds them equal and gets a block.
  char* next = nullptr;
  char* end = nullptr;
  bool first = true;  // no block made yet
};
// The first block is small, which is all most games use; every later one is a huge page, so that
// a walk over thousands of instances needs few page entries.
constexpr size_t kSlotsInFirstBlock = 256;
constexpr size_t kSlotsPerBlock = Stream_LargeBuffer / sizeof(CInstance);
// CInstance is aligned to 64 bytes, more than plain operator new promises, so the alignment is
// passed on each heap call, on freeing too.
constexpr std::align_val_t kSlotAlign{alignof(CInstance)};

// Made on first use and never deleted, so an instance freed while static objects are being
// destroyed still finds the list.
RInstanceSlots& Slots() {
  static RInstanceSlots* slots = new RInstanceSlots;
  return *slots;
}

#endif

}  // namespace

#ifndef __SANITIZE_ADDRESS__
void* CInstance::operator new(std::size_t size) {
  // A class derived from CInstance may be larger than a slot; operator delete makes the same size
  // test, so that memory goes back where it came from.
  if (size != sizeof(CInstance)) return ::operator new(size, kSlotAlign);
  RInstanceSlots& s = Slots();
  // The slot freed last is reused first; its link must be read before the new instance overwrites
  // it.
  if (RFreeSlot* slot = s.free) {
    s.free = slot->next;
    return slot;
  }
  if (s.next == s.end) {
    const size_t slots = s.first ? kSlotsInFirstBlock : kSlotsPerBlock;
    s.next = static_cast<char*>(s.first ? ::operator new(slots * sizeof(CInstance), kSlotAlign)
                                        : Stream_AllocateLarge(Stream_LargeBuffer));
    if (!s.next) throw std::bad_alloc();
    s.end = s.next + slots * sizeof(CInstance);
    s.first = false;
  }
  void* p = s.next;
  s.next += sizeof(CInstance);
  return p;
}

void CInstance::operator delete(void* p, std::size_t size) {
  if (size != sizeof(CInstance))
    ::operator delete(p, kSlotAlign);
  else
    Slots().free = new (p) RFreeSlot{Slots().free};
}
#endif

RInstanceWorld Instance_World = kListWorld;

void Instance_ResetWorld() { Instance_World = kListWorld; }

CInstance::CInstance(double x, double y, int32_t id, int32_t objectindex) {
  // The array has no initializer of its own. -1 is also what GetAlarm answers for an index out of
  // range.
  i_timer.fill(-1);
  SetObjectIndex(objectindex);
  i_x = i_xstart = i_xprevious = x;
  i_y = i_ystart = i_yprevious = y;
  i_id = id;
  // SetObjectIndex returns early when the object does not exist, and otherwise dealt with the box
  // while the position was still 0, 0; this call accounts for the real position.
  Box_Changed(false);
  Acts_Refresh();
}

void CInstance::Assign(const CInstance& inst) {
  CRoom* room = i_room;  // the place is this instance's own
  const int32_t slot = i_slot;
  *this = inst;
  // The copy brought the other instance's room and slot along. Putting this one's back also tells
  // the room the copied acts, which no writer has announced.
  SetPlace(room, slot);
  // The depth was copied without SetDepth, so the room has to hear of it here.
  if (room) room->Slot_DepthChanged();
  Collision_BoxChanged(this);
}

void CInstance::SetPlace(CRoom* room, int32_t slot) {
  i_room = room;
  i_slot = slot;
  if (room) room->Slot_Acts(slot, i_acts);
}

void CInstance::Acts_Tell(uint8_t acts) {
  // Remembered even without a room, so that SetPlace can hand the current acts to a room later.
  i_acts = acts;
  if (i_room) i_room->Slot_Acts(i_slot, acts);
}

// ---- properties

int32_t CInstance::SpriteCount() const {
  RInstanceSprite spr;
  return Instance_World.sprite(i_spriteindex, 0, spr) ? spr.count : 0;
}

CObject* CInstance::obj() const { return World().Object_List.Get(i_objectindex); }

// Version and stale mark are compared in one go: at shape version 5 a stale, current box has
// i_boxstate 11. Further moves then only store the position, since the next bbox() works from the
// latest one.
void CInstance::SetPosition(double nx, double ny) {
  if (i_x == nx && i_y == ny) return;
  i_x = nx;
  i_y = ny;
  // A box already stale stays so, while the sprites keep their shapes and no grid follows boxes.
  if (i_boxstate == (Sprite_ShapeVersion() << 1 | 1) && !World().Collision_Watch.recording) return;
  Box_Changed(false);
}

void CInstance::SetSpriteIndex(int32_t value) {
  i_spriteindex = value;
  // imagenumber() already asks the new sprite. Image index 4.7 goes back to 0 on a sprite of 4
  // sub-images and stays on one of 5; a sprite that does not exist counts 0.
  if (std::floor(i_imageindex) >= imagenumber()) i_imageindex = 0;
  Box_Changed(true);
}

void CInstance::SetMaskIndex(int32_t value) {
  i_maskindex = value;
  Box_Changed(true);
}

void CInstance::SetObjectIndex(int32_t value) {
  i_objectindex = value;
  const CObject* o = obj();
  // The index is kept even when no such object exists; the other fields then stay as they were.
  if (!o) return;
  SetSpriteIndex(o->o_spriteindex);
  i_maskindex = o->o_mask;
  SetDepth(o->o_depth);
  i_solid = o->o_solid;
  SetVisible(o->o_visible);
  i_persistent = o->o_persistent;
  // The mask index was written directly after SetSpriteIndex had taken a shape by the old one, so
  // the shape is taken again here.
  Box_Changed(true);
}

void CInstance::SetImageScaleX(double value) {
  // The same sprite still gives the mask, so false is passed and the shape is taken again only if
  // the shape version has moved.
  if (Changed(i_imagescalex, value)) Box_Changed(false);
}

void CInstance::SetImageScaleY(double value) {
  if (Changed(i_imagescaley, value)) Box_Changed(false);
}

// The angle is kept as given, unlike the direction: 360 is not wrapped to 0 and takes the turned
// branch of Compute_Box.
void CInstance::SetImageAngle(double value) {
  if (Changed(i_imageangle, value)) Box_Changed(false);
}

void CInstance::SetDirection(double value) {
  if (Changed(i_direction, value)) {
    // Changed stored the raw value, so it is wrapped before the components are worked out: 450
    // becomes 90.
    i_direction = Wrap360(value);
    Compute_HVSpeed();
  }
}

void CInstance::SetSpeed(double value) {
  // Speed 0 clears the components but leaves the direction, and a negative speed is kept and moves
  // the instance backward.
  if (Changed(i_speed, value)) Compute_HVSpeed();
}

void CInstance::SetHSpeed(double value) {
  // Direction and speed are both derived anew, so a negative speed turns into a positive one with
  // the direction of the actual movement.
  if (Changed(i_hspeed, value)) Compute_DirectionSpeed();
}

void CInstance::SetVSpeed(double value) {
  if (Changed(i_vspeed, value)) Compute_DirectionSpeed();
}

void CInstance::SetDepth(double value) {
  const bool moved = !(i_depth == value);
  i_depth = value;
  if (moved && i_room) i_room->Slot_DepthChanged();
}

void CInstance::SetPathPosition(double value) { i_pathposition = Clamp01(value); }

int32_t CInstance::GetAlarm(int32_t i) const {
  return i >= 0 && i < Instance_AlarmCount ? i_timer[static_cast<size_t>(i)] : -1;
}

void CInstance::SetAlarm(int32_t i, int32_t value) {
  // An index outside the alarms is ignored.
  if (i >= 0 && i < Instance_AlarmCount) i_timer[static_cast<size_t>(i)] = value;
}

// ---- derived state

void CInstance::Box_Changed(bool sprite) {
  // A grid that follows the boxes hears only of boxes that did change, as it always has.
  const bool following = World().Collision_Watch.recording;
  // A copy, since Compute_Box below overwrites i_bbox. It is read before Box_TakeSprite, which
  // replaces the shape that a stale box would be worked out from.
  TRect old;
  if (following) old = bbox();
  // kNoShape shifted down is 2^63 - 1, which the shape version does not reach in practice, so an
  // instance without a shape takes one at its first change.
  if (sprite || i_boxstate >> 1 != Sprite_ShapeVersion()) Box_TakeSprite();
  if (following) {
    Compute_Box();
    if (!(i_bbox == old)) Collision_BoxChanged(this);
  } else if (!(i_boxstate & 1)) {
    // Only the change that makes the box stale is reported: ten moves without a read between them
    // tell the watch once.
    i_boxstate |= 1;
    Collision_BoxChanged(this);
  }
}

void CInstance::Box_TakeSprite() {
  RInstanceSprite spr;
  // Any sub-image would do, since one box serves them all. The values are copied, so a later
  // reshaping of the sprite does not reach a box already marked stale.
  const bool exists = Instance_World.sprite(MaskSprite(), 0, spr);
  i_boxsprite = exists ? spr.bbox : TRect{};
  i_boxxorig = exists ? spr.xorig : 0;
  i_boxyorig = exists ? spr.yorig : 0;
  i_boxsprited = exists;
  // Bit 0 is carried over: version 5 gives 11 for a stale box and 10 for a fresh one.
  i_boxstate = Sprite_ShapeVersion() << 1 | (i_boxstate & 1);
}

void CInstance::Compute_Box() const {
  i_boxstate &= ~uint64_t{1};
  if (!i_boxsprited) {
    i_bbox = {Instance_NoBox, Instance_NoBox, Instance_NoBox, Instance_NoBox};
    return;
  }
  const TRect& b = i_boxsprite;
  const double xo = i_boxxorig, yo = i_boxyorig;
  const double sx = i_imagescalex, sy = i_imagescaley;
  if (i_imageangle == 0) {
    i_bbox.Left = Round_Int32((b.Left - xo) * sx + i_x);
    // Right is inclusive, so 1 is added before scaling and taken off after. Sides 0 and 15, origin
    // 8, scale 2 and x 100 give 84 and 115, 32 pixels for 16.
    i_bbox.Right = Round_Int32((b.Right - xo + 1) * sx + i_x - 1);
    // A negative scale mirrors the sides: the same sprite at scale -1 gives 108 and 91, swapped to
    // keep Left <= Right.
    if (i_bbox.Right < i_bbox.Left) std::swap(i_bbox.Left, i_bbox.Right);
    i_bbox.Top = Round_Int32((b.Top - yo) * sy + i_y);
    i_bbox.Bottom = Round_Int32((b.Bottom - yo + 1) * sy + i_y - 1);
    if (i_bbox.Bottom < i_bbox.Top) std::swap(i_bbox.Top, i_bbox.Bottom);
    return;
  }
  const double a = i_imageangle * kRadians;
  const double c = std::cos(a), s = std::sin(a);
  // The sides relative to the origin, scaled but not yet turned; a1 and a2 are horizontal, b1 and
  // b2 below vertical.
  const double a1 = (std::min(b.Left, b.Right) - xo) * sx,
               a2 = (std::max(b.Left, b.Right) - xo + 1) * sx - 1;
  const double b1 = (std::min(b.Top, b.Bottom) - yo) * sy,
               b2 = (std::max(b.Top, b.Bottom) - yo + 1) * sy - 1;
  // A corner (a, b) turns to (c * a + s * b, c * b - s * a). Each term depends on one side only,
  // so the extremes add up without trying four corners. With origin 0, scale 1 and angle 90, a
  // sprite box of 0..31 by 0..15 spans x to x + 15 and y - 31 to y.
  i_bbox.Left = Round_Int32(i_x + std::min(c * a1, c * a2) + std::min(s * b1, s * b2));
  i_bbox.Right = Round_Int32(i_x + std::max(c * a1, c * a2) + std::max(s * b1, s * b2));
  i_bbox.Top = Round_Int32(i_y + std::min(c * b1, c * b2) - std::max(s * a1, s * a2));
  i_bbox.Bottom = Round_Int32(i_y + std::max(c * b1, c * b2) - std::min(s * a1, s * a2));
}

void CInstance::Compute_DirectionSpeed() {
  double d;
  // Straight up, straight down and rest get exact angles without atan2; at rest the direction
  // becomes 0.
  if (i_hspeed == 0) {
    d = i_vspeed > 0 ? 270 : i_vspeed < 0 ? 90 : 0;
  } else {
    const double a = std::atan2(i_vspeed, i_hspeed) / kRadians;
    // atan2 counts clockwise on the screen because y points down, so the angle is mirrored:
    // components 1, 1 give 45 and then 315.
    d = a > 0 ? 360 - a : -a;
  }
  // Snapped before wrapping, so that 359.99999 becomes 360 and then 0.
  i_direction = Wrap360(Snap(d));
  i_speed = Snap(std::sqrt(i_hspeed * i_hspeed + i_vspeed * i_vspeed));
  Acts_Refresh();
}

void CInstance::Compute_HVSpeed() {
  const double d = i_direction * kRadians;
  // Direction 90 at speed 4 leaves about 2.4e-16 across; snapping makes it 0, so straight motion
  // does not drift.
  i_hspeed = Snap(std::cos(d) * i_speed);
  i_vspeed = Snap(-std::sin(d) * i_speed);
  Acts_Refresh();
}

// ---- motion

void CInstance::AddTo_Speed(double dir, double amount) {
  const double d = dir * kRadians;
  // Both components change before direction and speed are derived once from the pair. Direction
  // 270 and amount 0.5 add 0.5 to the downward component.
  i_hspeed += std::cos(d) * amount;
  i_vspeed -= std::sin(d) * amount;
  Compute_DirectionSpeed();
}

void CInstance::Adapt_Speed() {
  if (i_friction != 0) {
    // Friction works toward 0 from either side: speed 3 with friction 0.5 becomes 2.5, and -3
    // becomes -2.5.
    const double n = i_speed > 0 ? i_speed - i_friction : i_speed + i_friction;
    // A step that would cross 0 stops there: 0.3 less 0.5 gives speed 0, not -0.2. An instance at
    // rest is not set moving by friction.
    if ((i_speed > 0 && n < 0) || (i_speed < 0 && n > 0))
      SetSpeed(0);
    else if (i_speed != 0)
      SetSpeed(n);
  }
  // Gravity comes after friction, so friction does not reduce what gravity adds in this step.
  if (i_gravity != 0) AddTo_Speed(i_gravitydir, i_gravity);
}

void CInstance::Assign_Path(int32_t ind, double speed, double scale, double orient, bool relative,
                            int32_t endact) {
  // Follow_Path writes i_pathindex directly and has several exits; one refresh after it covers
  // them all.
  Follow_Path(ind, speed, scale, orient, relative, endact);
  Acts_Refresh();
}

void CInstance::Follow_Path(int32_t ind, double speed, double scale, double orient, bool relative,
                            int32_t endact) {
  i_pathindex = ind;
  if (ind < 0) return;
  const CPath* path = FollowablePath(ind);
  if (!path) {
    i_pathindex = -1;
    return;
  }
  i_pathspeed = speed;
  // A backward run begins at the last point.
  i_pathposition = i_pathpositionprevious = speed < 0 ? 1 : 0;
  i_pathscale = scale;
  // A negative scale cancels the path, though speed, position and scale are already stored by
  // then.
  if (scale < 0) {
    i_pathindex = -1;
    return;
  }
  i_pathorientation = orient;
  i_pathend = endact;
  // Absolute: onto the path's own point where it starts (the last one backward). Either way the
  // path's first point is drawn from then on where the instance stands.
  if (!relative) SetPosition(path->XPosition(i_pathposition), path->YPosition(i_pathposition));
  i_pathxstart = i_x;
  i_pathystart = i_y;
}

bool CInstance::Adapt_Path() {
  const CPath* path = FollowablePath(i_pathindex);
  if (!path || i_pathspeed == 0) return false;
  // A path of scale 0 is a single point: nothing to travel, its end is where the instance is.
  if (i_pathscale != 0)
    i_pathposition +=
        i_pathspeed * (path->Speed(i_pathposition) / (i_pathscale * 100)) / path->PathLength();
  // From 0.99 with path speed 4, a point speed of 100, scale 1 and length 200, the step adds 4 * 1
  // / 200 = 0.02 and p is 1.01.
  const double p = i_pathposition;
  const bool ended = p >= 1 || p <= 0;
  if (ended) {
    const bool far = p >= 0;  // past the last point, or exactly on the first
    switch (i_pathend) {
      // The excess is carried into the next round: 1.01 goes on at 0.01, and -0.01 at 0.99.
      case 1: i_pathposition = far ? p - 1 : p + 1; break;
      case 2: {
        double vx, vy;
        // The way from the first point to the last, turned and scaled, moves the start, so the
        // next round begins where this one ended instead of jumping back.
        PathTurn(*this, path->XPosition(1) - path->XPosition(0),
                 path->YPosition(1) - path->YPosition(0), vx, vy);
        const double sign = far ? 1 : -1;
        i_pathxstart += sign * vx;
        i_pathystart += sign * vy;
        i_pathposition = p - sign;
        break;
      }
      case 3:
        // Mirrored at the end: 1.01 becomes 0.99 and the path speed negative; -0.01 becomes 0.01
        // and the speed positive.
        i_pathposition = far ? 2 - p : -p;
        i_pathspeed = far ? -std::fabs(i_pathspeed) : std::fabs(i_pathspeed);
        break;
      default:
        // The path is dropped but its pointer is still used below, so the instance is placed
        // exactly on the end point.
        i_pathposition = p >= 1 ? 1 : 0;
        i_pathindex = -1;
        break;
    }
  }
  double px, py, sp;
  path->GetPosition(i_pathposition, px, py, sp);
  double dx, dy;
  // Offset from the path's first point, which is mapped to i_pathxstart, i_pathystart.
  PathTurn(*this, px - path->XPosition(0), py - path->YPosition(0), dx, dy);
  const double nx = dx + i_pathxstart, ny = dy + i_pathystart;
  // The displacement goes through the component writers only to turn the direction along the path.
  // SetSpeed(0) then clears the motion but keeps that direction, so the same distance is not
  // travelled again by ordinary movement.
  SetHSpeed(nx - i_x);
  SetVSpeed(ny - i_y);
  SetSpeed(0);
  SetPosition(nx, ny);
  Acts_Refresh();  // the path may have ended
  return ended;
}

// ---- collisions

bool CInstance::PreciseSprite(RInstanceSprite& spr) const {
  // True only with a mask, so callers use spr.mask without checking it. An image index of -0.5
  // asks for sub-image -1, not 0.
  return Instance_World.sprite(MaskSprite(), Floor_Int32(i_imageindex), spr) && spr.count > 0 &&
         spr.mask;
}

bool CInstance::Collision_Point(double x, double y, bool prec) const {
  const TRect& b = bbox();
  // Written as a negated test, so a NaN coordinate is a miss. With Right 19, x 19.9 hits and 20
  // does not.
  if (!(b.Left <= x && x < Past(b.Right) && b.Top <= y && y < Past(b.Bottom)) || i_marked)
    return false;
  if (!prec) return true;
  RInstanceSprite spr;
  if (!PreciseSprite(spr)) return false;
  return spr.mask->CollisionPoint(b, Round_Int32(i_x), Round_Int32(i_y), spr.xorig, spr.yorig,
                                  i_imagescalex, i_imagescaley, i_imageangle, Round_Int32(x),
                                  Round_Int32(y));
}

bool CInstance::Collision_Rectangle(double x1, double y1, double x2, double y2, bool prec) const {
  const double minx = std::min(x1, x2), maxx = std::max(x1, x2);
  const double miny = std::min(y1, y2), maxy = std::max(y1, y2);
  if (!BoxMeets(bbox(), minx, miny, maxx, maxy) || i_marked) return false;
  if (!prec) return true;
  RInstanceSprite spr;
  if (!PreciseSprite(spr)) return false;
  // i_bbox can be read directly because bbox() in the test above has brought it up to date.
  return spr.mask->CollisionRectangle(i_bbox, Round_Int32(i_x), Round_Int32(i_y), spr.xorig,
                                      spr.yorig, i_imagescalex, i_imagescaley, i_imageangle,
                                      RoundedRect(minx, miny, maxx, maxy));
}

bool CInstance::Collision_Ellipse(double x1, double y1, double x2, double y2, bool prec) const {
  const double minx = std::min(x1, x2), maxx = std::max(x1, x2);
  const double miny = std::min(y1, y2), maxy = std::max(y1, y2);
  if (!BoxMeets(bbox(), minx, miny, maxx, maxy) || i_marked) return false;
  // Sides that round to the same value, such as 4.2 and 4.4, would give a radius of 0 and a
  // division by it, so the figure is tested as a rectangle.
  if (Round_Int64(x1) == Round_Int64(x2) || Round_Int64(y1) == Round_Int64(y2))
    return Collision_Rectangle(x1, y1, x2, y2, prec);
  const TRect64 r = RoundedRect(minx, miny, maxx, maxy);
  const TRect& b = i_bbox;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // With its centre diagonally off the box, the ellipse can reach it only by covering a corner. An
  // ellipse in 0..10 by 0..10 misses a box starting at 9, 9: 0.64 + 0.64 is above 1.
  if ((cx < b.Left || cx > b.Right) && (cy < b.Top || cy > b.Bottom) &&
      !Ellipse_ContainsPoint(r, b.Left, b.Top) && !Ellipse_ContainsPoint(r, b.Left, b.Bottom) &&
      !Ellipse_ContainsPoint(r, b.Right, b.Top) && !Ellipse_ContainsPoint(r, b.Right, b.Bottom))
    return false;
  if (!prec) return true;
  RInstanceSprite spr;
  if (!PreciseSprite(spr)) return false;
  return spr.mask->CollisionEllipse(b, Round_Int32(i_x), Round_Int32(i_y), spr.xorig, spr.yorig,
                                    i_imagescalex, i_imagescaley, i_imageangle, r);
}

bool CInstance::Collision_Line(double x1, double y1, double x2, double y2, bool prec) const {
  const TRect& b = bbox();
  if (!BoxMeets(b, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)) ||
      i_marked)
    return false;
  // Ordered left to right, whole points swapped, so that the clipping below has one case for each
  // side.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The box test leaves x1 <= Right + 1 and x2 >= Left, so each clipped run has a width.
  if (x1 < b.Left) {
    // Moves the start along the line to the box's left edge: from (0, 0) to (20, 10) with Left 10
    // it becomes (10, 5).
    y1 += (b.Left - x1) * (y2 - y1) / (x2 - x1);
    x1 = b.Left;
  }
  if (const double right = Past(b.Right); x2 > right) {
    y2 += (right - x2) * (y2 - y1) / (x2 - x1);
    x2 = right;
  }
  const double bottom = Past(b.Bottom);
  // Within the box's columns the line now misses only if both ends lie above or both below; this
  // drops lines that pass a corner diagonally. The mask test gets the clipped line.
  if ((y1 < b.Top && y2 < b.Top) || (y1 >= bottom && y2 >= bottom)) return false;
  if (!prec) return true;
  RInstanceSprite spr;
  if (!PreciseSprite(spr)) return false;
  return spr.mask->CollisionLine(b, Round_Int32(i_x), Round_Int32(i_y), spr.xorig, spr.yorig,
                                 i_imagescalex, i_imagescaley, i_imageangle, Round_Int64(x1),
                                 Round_Int64(y1), Round_Int64(x2), Round_Int64(y2));
}

bool CInstance::Collision_Instance(const CInstance& inst, bool prec) const {
  const TRect& a = bbox();
  const TRect& b = inst.bbox();
  // Boxes that share a pixel column meet: 10..19 and 19..30 do, 10..19 and 20..30 do not.
  if (!(b.Left < Past(a.Right) && a.Left < Past(b.Right) && b.Top < Past(a.Bottom) &&
        a.Top < Past(b.Bottom)))
    return false;
  if (&inst == this || i_marked || inst.i_marked) return false;
  if (!prec) return true;
  RInstanceSprite s1, s2;
  // Both instances need a mask; if either lacks one, a precise test is a miss.
  if (!PreciseSprite(s1) || !inst.PreciseSprite(s2)) return false;
  return s1.mask->CollisionMask(a, Round_Int32(i_x), Round_Int32(i_y), s1.xorig, s1.yorig,
                                i_imagescalex, i_imagescaley, i_imageangle, s2.mask, b,
                                Round_Int32(inst.i_x), Round_Int32(inst.i_y), s2.xorig, s2.yorig,
                                inst.i_imagescalex, inst.i_imagescaley, inst.i_imageangle);
}

// ---- record

template <typename Self, typename Io>
bool CInstance::Fields(Self& r, Io&& io) {
  // This order is the record's layout, for reading and writing alike. With no version in the
  // record, moving, adding or removing a field makes stored records unreadable.
  Fields_Each(io, r.i_id, r.i_spriteindex, r.i_imageindex, r.i_imagespeed, r.i_imagescalex,
              r.i_imagescaley, r.i_imageangle, r.i_imagealpha, r.i_imageblend, r.i_maskindex,
              r.i_depth, r.i_x, r.i_y, r.i_xstart, r.i_ystart, r.i_xprevious, r.i_yprevious,
              r.i_direction, r.i_speed, r.i_friction, r.i_gravitydir, r.i_gravity, r.i_hspeed,
              r.i_vspeed);
  // Written as worked out; read, the box stands as stored until a change takes the sprite again.
  if constexpr (Fields_Reading<Self>) {
    Fields_Each(io, r.i_bbox.Left, r.i_bbox.Right, r.i_bbox.Top, r.i_bbox.Bottom);
    r.i_boxstate = kNoShape;
  } else {
    // bbox() works out a stale box first, so the record never holds an outdated one.
    const TRect& box = r.bbox();
    Fields_Each(io, box.Left, box.Right, box.Top, box.Bottom);
  }
  Fields_Each(io, r.i_visible, r.i_solid, r.i_persistent, r.i_objectindex);
  // The alarms carry no count, so Instance_AlarmCount is part of the layout too.
  for (auto& alarm : r.i_timer) io(alarm);
  Fields_Each(io, r.i_marked, r.i_deactivated, r.i_pathindex, r.i_pathposition,
              r.i_pathpositionprevious, r.i_pathspeed, r.i_pathscale, r.i_pathorientation,
              r.i_pathend, r.i_pathxstart, r.i_pathystart, r.i_timelineindex, r.i_timelineposition,
              r.i_timelinespeed, r.i_timelinerunning, r.i_timelineloop, r.i_initcode);
  return io.Record(r.i_vars);
}

void CInstance::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CInstance::LoadFromStream(CStream& str) {
  // The fields are read past the writers, which would otherwise have told the watch.
  Collision_BoxChanged(this);  // the box is read below
  bool read = false;
  try {
    read = Fields(*this, RReadFields{str});
  } catch (const EStreamError&) {
  }
  // Also done after a failed read: fields read before the error keep their new values, and the
  // room has to know of them.
  Acts_Refresh();
  if (i_room) i_room->Slot_DepthChanged();
  return read;
}
