#pragma once
// One instance of an object in a room: position, motion, image, collision box, alarms, path and
// time-line state and its own variables. Every change of position, image, direction, speed or
// the speed components goes through the writers, which keep them consistent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "code/Variable_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"

class CObject;
class CRoom;
class CStream;
class TMask;

// What an instance takes from a sprite, read from the sprite list (tests set their own).
struct RInstanceSprite {
  int32_t count = 0;  // sub-images
  TRect bbox;         // one box for every sub-image, in image pixels
  int32_t xorig = 0, yorig = 0;
  const TMask* mask = nullptr;  // the mask of the asked sub-image (wrapped); nullptr without one
};
// A box takes its sprite's shape again when the instance changes after Sprite_ShapeVersion did, so
// a world that reshapes its sprites moves the sprite list on as well.
struct RInstanceWorld {
  bool (*sprite)(int32_t ind, int32_t image, RInstanceSprite& spr);  // false when it does not exist
};
extern RInstanceWorld Instance_World;
void Instance_ResetWorld();  // back to the lists

constexpr int32_t Instance_AlarmCount = 12;
// What the step's walks over all instances find to do for an instance (CInstance::Acts): moving
// (speed, friction, gravity or a path), drawing, and being removed.
constexpr uint8_t Instance_ActsMotion = 1, Instance_ActsVisible = 2, Instance_ActsMarked = 4;
constexpr int32_t Instance_NoBox =
    -100000;  // every side of the box of an instance without a mask sprite

class alignas(64) CInstance {
  // The fields by cache line, those that the walks of every step over all instances read first.
  // The first line serves keeping the positions, moving (the box goes stale), the step events and
  // the walks' slots; the second motion and animation; the third boxes worked out and depths;
  // the fourth alarms. The variables follow, the first one's value in the line of the list's
  // head. The fields after them are seldom read.
 private:
  double i_x = 0, i_y = 0;  // the sprite origin in room pixels, y downward

 public:
  double i_xprevious = 0, i_yprevious = 0;  // position at the start of the step

 private:
  double i_pathposition = 0;  // fraction 0..1 of the length
  double i_pathpositionprevious = 0;
  // The sprites' shape version (Sprite_ShapeVersion) when the mask sprite's shape was last taken,
  // shifted up one, and in bit 0 whether i_bbox is to be worked out again when next read.
  mutable uint64_t i_boxstate = kNoShape;
  static constexpr uint64_t kNoShape = ~uint64_t{1};  // nothing taken: the next change takes it
  int32_t i_objectindex = 0;
  bool i_visible = false;
  bool i_marked = false;  // destroyed this step; the room removes it after the end step

 public:
  bool i_deactivated = false;  // the room moves it to its deactivated array

 private:
  uint8_t i_acts = 0;  // Acts() as the room was last told

  alignas(64) double i_hspeed = 0;
  double i_vspeed = 0;  // positive downward
  double i_friction = 0;
  double i_gravity = 0;

 public:
  double i_imageindex = 0;  // its floor selects the sub-image
  double i_imagespeed = 1;

 private:
  int32_t i_spriteindex = 0;  // -1 none
  int32_t i_pathindex = -1;   // negative: no path

 public:
  int32_t i_timelineindex = -1;  // negative: none
  int32_t i_id = 0;

 private:
  alignas(64) double i_imagescalex = 1;
  double i_imagescaley = 1;
  double i_imageangle = 0;  // degrees, counter-clockwise
  double i_direction = 0;   // degrees, 0 right, 90 up, in [0, 360)
  double i_speed = 0;       // along the direction; may be negative
  mutable TRect i_bbox;     // Right and Bottom inclusive; see bbox()
  double i_depth = 0;       // larger is drawn first

  alignas(64) std::array<int32_t, Instance_AlarmCount> i_timer;

 public:
  double i_gravitydir = 270;

 private:
  double i_pathspeed = 0;  // pixels per step, negative backward

 public:
  alignas(64) CVariableList i_vars;

  // The other fields read and written plainly.
  double i_xstart = 0, i_ystart = 0;
  double i_imagealpha = 1;
  uint32_t i_imageblend = 0xFFFFFF;
  bool i_solid = false, i_persistent = false;
  bool i_timelinerunning = false, i_timelineloop = false;
  double i_timelineposition = 0;
  double i_timelinespeed = 1;
  int32_t i_pathend = 0;  // 0 stop, 1 restart, 2 continue from the end point, 3 reverse

 private:
  int32_t i_slot = -1;      // its place in the active instances of i_room
  CRoom* i_room = nullptr;  // the room that holds it active

 public:
  double i_pathscale = 1;
  double i_pathorientation = 0;  // degrees
  std::string i_initcode;        // creation code from the room definition

 private:
  double i_pathxstart = 0, i_pathystart = 0;  // where the path's first point is mapped
  int32_t i_maskindex = 0;                    // negative: the mask of the sprite
  // The mask sprite's box and origin as they stood at the last change of what the box depends on.
  TRect i_boxsprite;
  int32_t i_boxxorig = 0, i_boxyorig = 0;
  bool i_boxsprited = false;  // the mask sprite existed

 public:
  // Instances are made in blocks of slots side by side, each block a huge page where the system
  // grants one, a freed slot first, so that instances made one after another lie together and the
  // walks over them stream through memory. Under AddressSanitizer each comes from the heap, so
  // that a freed instance's use is caught.
#ifndef __SANITIZE_ADDRESS__
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
#endif

  CInstance() : CInstance(0, 0, 0, 0) {}
  // The object first (sprite, mask, depth and flags), then position, id and the defaults.
  CInstance(double x, double y, int32_t id, int32_t objectindex);

  // Every field, id and alarms included; the variables deep-copied.
  void Assign(const CInstance& inst);
  // The record kept by rooms and saved games; it carries no version. Loading sets every field
  // directly, the box included; false for a damaged record.
  void SaveToStream(CStream& str) const;
  bool LoadFromStream(CStream& str);

  // Read-only fields and those with writers.
  double x() const { return i_x; }
  double y() const { return i_y; }
  // The box as the writers that change what it depends on would have left it: worked out on the
  // first read after such a change, from the mask sprite as it stood at the change.
  const TRect& bbox() const {
    if (i_boxstate & 1) Compute_Box();
    return i_bbox;
  }
  double depth() const { return i_depth; }
  bool visible() const { return i_visible; }
  bool marked() const { return i_marked; }
  double friction() const { return i_friction; }
  double gravity() const { return i_gravity; }
  int32_t pathindex() const { return i_pathindex; }
  int32_t spriteindex() const { return i_spriteindex; }
  int32_t maskindex() const { return i_maskindex; }
  int32_t objectindex() const { return i_objectindex; }
  double imagescalex() const { return i_imagescalex; }
  double imagescaley() const { return i_imagescaley; }
  double imageangle() const { return i_imageangle; }
  double direction() const { return i_direction; }
  double speed() const { return i_speed; }
  double hspeed() const { return i_hspeed; }
  double vspeed() const { return i_vspeed; }
  double pathposition() const { return i_pathposition; }
  double pathpositionprevious() const { return i_pathpositionprevious; }
  double pathspeed() const { return i_pathspeed; }
  double pathxstart() const { return i_pathxstart; }
  double pathystart() const { return i_pathystart; }
  // Sub-images of the sprite, 0 when it does not exist (and without asking for no sprite).
  int32_t imagenumber() const { return i_spriteindex < 0 ? 0 : SpriteCount(); }
  // Looked up by index each time: nullptr once the object is deleted, never a freed object.
  CObject* obj() const;

  void SetPosition(double nx, double ny);
  void SetSpriteIndex(int32_t value);
  void SetMaskIndex(int32_t value);
  void SetObjectIndex(int32_t value);
  void SetImageScaleX(double value);
  void SetImageScaleY(double value);
  void SetImageAngle(double value);
  void SetDirection(double value);
  void SetSpeed(double value);
  void SetHSpeed(double value);
  void SetVSpeed(double value);
  void SetPathPosition(double value);  // clamped into [0, 1]
  void SetPathPositionPrevious(double value) { i_pathpositionprevious = Clamp01(value); }
  void SetPathSpeed(double value) { i_pathspeed = value; }
  void SetDepth(double value);
  void SetVisible(bool value) { SetActing(i_visible, value); }
  void SetMarked(bool value) { SetActing(i_marked, value); }
  void SetFriction(double value) { SetActing(i_friction, value); }
  void SetGravity(double value) { SetActing(i_gravity, value); }
  void SetPathIndex(int32_t value) { SetActing(i_pathindex, value); }  // Assign_Path starts one

  // What the walks of the step find to do for it (Instance_ActsMotion, Instance_ActsVisible).
  uint8_t Acts() const {
    const bool moving =
        i_hspeed != 0 || i_vspeed != 0 || i_friction != 0 || i_gravity != 0 || i_pathindex >= 0;
    return (moving ? Instance_ActsMotion : 0) | (i_visible ? Instance_ActsVisible : 0) |
           (i_marked ? Instance_ActsMarked : 0);
  }
  // Set by the room that holds it active (nullptr and -1 when none does); the room then hears of
  // every change of Acts and of the depth.
  void SetPlace(CRoom* room, int32_t slot);

  // Asks the processor for the fields that the walks over all instances read, ahead of their use.
  void Prefetch() const {
    __builtin_prefetch(&i_x);
    __builtin_prefetch(&i_hspeed);
  }
  // The same for a walk that performs an event for each instance: the first line and the line of
  // the first variables, which the event's code reads first.
  void PrefetchForEvent() const {
    __builtin_prefetch(&i_x);
    __builtin_prefetch(&i_vars);
  }

  int32_t GetAlarm(int32_t i) const;  // -1 outside 0..11
  void SetAlarm(int32_t i, int32_t value);

  // Motion.
  void AddTo_Speed(double dir, double amount);
  void Adapt_Speed();  // friction and gravity, once per step
  void Assign_Path(int32_t ind, double speed, double scale, double orient, bool relative,
                   int32_t endact);
  bool Adapt_Path();  // one step along the path; true when its end was passed

  // Collision tests; prec adds the mask test after the box test. A marked instance never collides.
  bool Collision_Point(double x, double y, bool prec) const;
  bool Collision_Rectangle(double x1, double y1, double x2, double y2, bool prec) const;
  bool Collision_Ellipse(double x1, double y1, double x2, double y2, bool prec) const;
  bool Collision_Line(double x1, double y1, double x2, double y2, bool prec) const;
  bool Collision_Instance(const CInstance& inst, bool prec) const;

 private:
  // What the box depends on has changed (sprite: which sprite gives the mask): the box goes stale,
  // or is worked out at once while a collision grid follows the boxes, and the collision watch
  // hears of it.
  void Box_Changed(bool sprite);
  void Box_TakeSprite();
  void Compute_Box() const;
  void Follow_Path(int32_t ind, double speed, double scale, double orient, bool relative,
                   int32_t endact);
  // Tells the room when Acts has changed.
  void Acts_Refresh() {
    if (const uint8_t acts = Acts(); acts != i_acts) Acts_Tell(acts);
  }
  // A field that Acts reads, written plainly.
  template <typename T>
  void SetActing(T& field, T value) {
    field = value;
    Acts_Refresh();
  }
  void Acts_Tell(uint8_t acts);
  void Compute_DirectionSpeed();
  void Compute_HVSpeed();
  int32_t SpriteCount() const;
  // Into [0, 1]; anything that is not >= 0 (NaN included) is 0.
  static double Clamp01(double v) { return v >= 0 ? (v < 1 ? v : 1.0) : 0.0; }
  int32_t MaskSprite() const { return i_maskindex >= 0 ? i_maskindex : i_spriteindex; }
  // The mask sprite for a precise test, with the mask of the current sub-image.
  bool PreciseSprite(RInstanceSprite& spr) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
};
