// Action built-ins for instances, sprites, sounds and rooms.
#include <string>

#include "functions/Function_Action_Families.h"
#include "functions/Function_Action_Support.h"
#include "media/Sound_DirectX.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/Run_Command.h"
#include "run/Run_Room.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Random.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sound_Main.h"

namespace {

using Args = RValue*;

// The position follows the objects at a[4] and a[5], so a larger count would read coordinates as
// objects.
constexpr int32_t kRandomChoices = 4;  // the objects action_create_object_random chooses from

// ---- instances ----

void Action_CreateObject(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_Create(Action_X(self, a[1]), Action_Y(self, a[2]), Arg_Int(a[0]));
}

// obj, x, y, speed, direction: the new instance moves from before its create event.
void Action_CreateObjectMotion(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  RWorld& w = World();
  // Without a current room nothing is made and nothing is reported, unlike a missing object, which
  // is an error.
  if (!w.Run_CurrentRoom) return;
  const int32_t obj = Arg_Int(a[0]);
  if (!w.Object_List.Exists(obj))
    return Function_Error(r, "Creating instance for non-existing object: " + std::to_string(obj));
  // Only the position is offset while relative; the speed and direction set below are absolute.
  CInstance* inst = w.Run_CurrentRoom->AddInstance(Action_X(self, a[1]), Action_Y(self, a[2]), obj);
  inst->SetSpeed(Arg_Real(a[3]));
  inst->SetDirection(Arg_Real(a[4]));
  // Performed last, so the create event sees the speed and direction just set and may replace
  // them. The new instance is passed as both self and other.
  Event_Perform(inst, inst, etCreate, 0);
}

// obj1 .. obj4, x, y: one of the objects that exist, chosen at random.
void Action_CreateObjectRandom(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  bool any = false;
  for (int32_t i = 0; i < kRandomChoices; i++)
    any = any || World().Object_List.Exists(Arg_Int(a[i]));
  // At least one of the four must exist, or the draw below would never end.
  if (!any) return;
  int32_t obj;
  // Picks a slot, not a distinct object, and draws again when its object is missing. A repeated
  // object therefore weighs more: with slots 5, 5, 7 and a missing one, object 5 comes up two
  // times in three.
  do obj = Arg_Int(a[Random_Below(kRandomChoices)]);
  while (!World().Object_List.Exists(obj));
  Instance_Create(Action_X(self, a[4]), Action_Y(self, a[5]), obj);
}

// perf counts from 1 after rounding, so 0.5 performs no events.
void Action_ChangeObject(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_Change(self, Arg_Int(a[0]), Action_Menu(a[1]) >= 1);
}
void Action_KillPosition(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_PositionDestroy(Action_X(self, a[0]), Action_Y(self, a[1]));
}

// ---- sprites ----

// sprite, scale: a scale of 0 or less keeps the scales.
void Action_SetSprite(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The sprite changes even when the scale is then ignored.
  Instance_SetSprite(self, Arg_Int(a[0]));
  const double scale = Arg_Real(a[1]);
  if (scale <= 0) return;
  // One positive scale goes to both axes, so a mirroring held as a negative scale is lost.
  self->SetImageScaleX(scale);
  self->SetImageScaleY(scale);
}
// sprite, subimage, speed: a negative subimage keeps the image index.
void Action_SpriteSet(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_SetSprite(self, Arg_Int(a[0]));
  // Zero counts as a real choice and goes back to the first subimage. A fraction is stored as
  // given, and the speed below is set in either case.
  if (Arg_Real(a[1]) >= 0) self->i_imageindex = Arg_Real(a[1]);
  self->i_imagespeed = Arg_Real(a[2]);
}
// xscale, yscale, angle, mirror: mirror 1 flips horizontally, 2 vertically, 3 both.
void Action_SpriteTransform(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  self->SetImageScaleX(Arg_Real(a[0]));
  self->SetImageScaleY(Arg_Real(a[1]));
  self->SetImageAngle(Arg_Real(a[2]));
  // Compared without rounding, so any value but 1, 2 or 3 flips nothing. The flip negates the
  // scale just set: xscale 2 with mirror 1 ends at -2, and xscale -2 ends at 2.
  const double mirror = Arg_Real(a[3]);
  if (mirror == 1 || mirror == 3) self->SetImageScaleX(-self->imagescalex());
  if (mirror == 2 || mirror == 3) self->SetImageScaleY(-self->imagescaley());
}
void Action_SpriteColor(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  // The conversion to unsigned wraps a negative colour: -1 becomes 0xFFFFFFFF. The alpha is stored
  // without clamping.
  self->i_imageblend = static_cast<uint32_t>(Arg_Int(a[0]));
  self->i_imagealpha = Arg_Real(a[1]);
}

// ---- sounds ----

void Action_Sound(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CSound* sound = World().Sound_List.Get(Arg_Int(a[0]));
  if (!sound) return Function_Error(r, "Trying to play non-existing sound.");
  // The script's number is an index in the sound list; the player works with the id that the sound
  // holds, so the resource has to be found first.
  SND_Play(sound->GetSoundId(), Action_Check(a[1]));
}
void Action_EndSound(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CSound* sound = World().Sound_List.Get(Arg_Int(a[0]));
  if (!sound) return Function_Error(r, "Trying to stop non-existing sound.");
  SND_Stop(sound->GetSoundId());
}

// ---- rooms ----

void Action_PreviousRoom(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // No test here for being in the first room; action_if_previous_room lets a game ask beforehand.
  Room_GotoPrevious(Arg_Int(a[0]));
}
void Action_NextRoom(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Room_GotoNext(Arg_Int(a[0]));
}
void Action_CurrentRoom(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Room_Restart(Arg_Int(a[0]));
}
void Action_AnotherRoom(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Room_Goto(Arg_Int(a[0]), Arg_Int(a[1]));
}
void Action_IfPreviousRoom(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  // Compares with the first room in order, so in a game whose only room is the current one, this
  // and action_if_next_room both answer false.
  Result_Bool(r, World().Run_CurrentRoomIndex != Room_First());
}
void Action_IfNextRoom(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, World().Run_CurrentRoomIndex != Room_Last());
}

}  // namespace

// Registered apart from its family because its table place is second, straight after
// action_path_old; moving it into the list below would shift the order.
void Action_RegisterSetSprite() { Code_Function_Add("action_set_sprite", Action_SetSprite, 2); }

void Action_RegisterObjects() {
  Code_Function_Add("action_create_object", Action_CreateObject, 3);
  Code_Function_Add("action_create_object_motion", Action_CreateObjectMotion, 5);
  Code_Function_Add("action_create_object_random", Action_CreateObjectRandom, 6);
  Code_Function_Add("action_change_object", Action_ChangeObject, 2);
  // This alias and action_if_sound borrow existing handlers, so instance_destroy and
  // sound_isplaying must be in the table before this runs.
  Action_AddAs("action_kill_object", "instance_destroy", 0);
  Code_Function_Add("action_kill_position", Action_KillPosition, 2);
  Code_Function_Add("action_sprite_set", Action_SpriteSet, 3);
  Code_Function_Add("action_sprite_transform", Action_SpriteTransform, 4);
  Code_Function_Add("action_sprite_color", Action_SpriteColor, 2);
  Code_Function_Add("action_sound", Action_Sound, 2);
  Code_Function_Add("action_end_sound", Action_EndSound, 1);
  Action_AddAs("action_if_sound", "sound_isplaying", 1);
  Code_Function_Add("action_previous_room", Action_PreviousRoom, 1);
  Code_Function_Add("action_next_room", Action_NextRoom, 1);
  Code_Function_Add("action_current_room", Action_CurrentRoom, 1);
  Code_Function_Add("action_another_room", Action_AnotherRoom, 2);
  Code_Function_Add("action_if_previous_room", Action_IfPreviousRoom, 0);
  Code_Function_Add("action_if_next_room", Action_IfNextRoom, 0);
}
