// Game-play built-ins that create, change, destroy, deactivate and activate instances.
#include "code/Code_Function.h"
#include "functions/Function_Game_Families.h"
#include "functions/Function_Main.h"
#include "run/Event_Action.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"

namespace {

using Args = RValue*;

void Game_InstanceCreate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Game_Id turns a null from Instance_Create into -4, so the script receives noone instead of the
  // code reading through a null pointer.
  Result_Real(r, Game_Id(Instance_Create(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Int(a[2]))));
}

// A copy of self with an id of its own.
void Game_InstanceCopy(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  // Without a current room nothing is made and r is left untouched.
  if (!World().Run_CurrentRoom) return;
  CInstance* made = World().Run_CurrentRoom->AddInstance(self->x(), self->y(), self->objectindex());
  // Assign is handed the whole of self, so the new id is saved before it and put back afterwards.
  // Otherwise the copy could carry self's id, and a search by id could not tell the two apart.
  const int32_t id = made->i_id;
  made->Assign(*self);
  made->i_id = id;
  // The event runs last, when the copy has both self's state and its own id. The result comes from
  // the saved id, so made is not read again after event code has run.
  if (Arg_Bool(a[0])) Event_Perform(made, made, 0, 0);
  Result_Real(r, id);
}

void Game_InstanceChange(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_Change(self, Arg_Int(a[0]), Arg_Bool(a[1]));
}
void Game_InstanceDestroy(CInstance* self, CInstance*, int32_t, Args, RValue&) {
  Instance_Destroy(self);
}
void Game_InstanceSprite(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Instance_SetSprite(self, Arg_Int(a[0]));
}

void Game_PositionEmpty(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, !Instance_PositionOccupied(Arg_Real(a[0]), Arg_Real(a[1]), Instance_All));
}
void Game_PositionMeeting(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  // Instance_PositionOccupied is given neither self nor other, so -1 and -2 must become real ids
  // first; an absent other turns into -4.
  Result_Bool(r, Instance_PositionOccupied(Arg_Real(a[0]), Arg_Real(a[1]),
                                           Game_SelfOther(Arg_Int(a[2]), self, other)));
}
void Game_PositionDestroy(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Instance_PositionDestroy(Arg_Real(a[0]), Arg_Real(a[1]));
}
void Game_PositionChange(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Instance_PositionChange(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Int(a[2]), Arg_Bool(a[3]));
}

// Activation: flags are set or cleared, then the room moves the instances between its arrays.

void UpdateActive() {
  if (World().Run_CurrentRoom) World().Run_CurrentRoom->UpdateActive();
}

// Calls fn for every deactivated instance of the current room.
template <typename Fn>
void ForDeactivated(Fn fn) {
  RWorld& w = World();
  if (!w.Run_CurrentRoom) return;
  // The walk goes by index over the deactivated array, so fn may only change flags. Moving
  // instances between the arrays here would shift later entries and skip some, which is why
  // callers run UpdateActive after the walk.
  for (int32_t i = 0; i < w.Run_CurrentRoom->Number_Deact(); i++)
    if (CInstance* inst = w.Run_CurrentRoom->GetInstanceDeact(i)) fn(inst);
}

// Whether the instance lies outside the region: its box does not touch it, or, without a shape,
// its position is not within it.
bool OutsideRegion(const CInstance& inst, double left, double top, double width, double height) {
  if (Game_HasShape(inst)) {
    const TRect& b = inst.bbox();
    // Touching edges count as contact: for a region with left 0 and width 100, a box starting at
    // 100 is not outside, one starting at 101 is.
    return !(left <= b.Right && left + width >= b.Left && top <= b.Bottom) || top + height < b.Top;
  }
  return !(left <= inst.x() && inst.x() <= left + width && top <= inst.y() &&
           inst.y() <= top + height);
}
bool InRegion(const CInstance& inst, Args a, bool inside) {
  // Comparing with != lets one test serve both modes. An instance within the region gives false,
  // which differs from inside = true and so picks it; with inside = false the instances beyond the
  // region are picked instead.
  return OutsideRegion(inst, Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3])) !=
         inside;
}

// Every active instance flagged deactivated when pick says so; self unflagged again when notme.
template <typename Pick>
void DeactivateActive(CInstance* self, bool notme, Pick pick) {
  Instance_Select(
      Instance_All,
      [&](CInstance* inst) {
        // Only the flag changes during the selection; returning false lets it go on to the next
        // instance.
        if (pick(*inst)) inst->i_deactivated = true;
        return false;
      },
      true);
  // Self may have been flagged along with the rest. Clearing it before UpdateActive means the room
  // does not move self out because of this call.
  if (notme && self) self->i_deactivated = false;
  UpdateActive();
}

void Game_DeactivateAll(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  DeactivateActive(self, Arg_Bool(a[0]), [](const CInstance&) { return true; });
}

void Game_DeactivateObject(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  const int32_t obj = Arg_Int(a[0]);
  // Self and other are flagged directly through their pointers, and an absent one is skipped.
  // Other selectors go through Instance_Select, which may match many instances.
  if (obj == -1 || obj == -2) {
    if (CInstance* inst = obj == -1 ? self : other) inst->i_deactivated = true;
  } else {
    Instance_Select(
        obj,
        [](CInstance* inst) {
          inst->i_deactivated = true;
          return false;
        },
        true);
  }
  UpdateActive();
}

void Game_DeactivateRegion(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const bool inside = Arg_Bool(a[4]);
  DeactivateActive(self, Arg_Bool(a[5]),
                   [&](const CInstance& inst) { return InRegion(inst, a, inside); });
}

void Game_ActivateAll(CInstance*, CInstance*, int32_t, Args, RValue&) {
  ForDeactivated([](CInstance* inst) { inst->i_deactivated = false; });
  UpdateActive();
}

// Whether a deactivated instance is picked by the selector.
bool Picks(const CInstance& inst, int32_t obj) {
  // Tested before the range checks, so the value of Instance_All never reaches them.
  if (obj == Instance_All) return true;
  if (obj >= Instance_FirstId) return inst.i_id == obj;
  if (obj < 0) return false;
  CObject* o = inst.obj();
  // A parent object also picks instances of its descendants. The null test covers an instance
  // whose object cannot be found, which can then match only by its own index.
  return inst.objectindex() == obj || (o && o->IsDecendentOf(obj));
}

void Game_ActivateObject(CInstance* self, CInstance* other, int32_t, Args a, RValue&) {
  const int32_t obj = Arg_Int(a[0]);
  if (obj == -1 || obj == -2) {
    if (CInstance* inst = obj == -1 ? self : other) inst->i_deactivated = false;
  } else {
    ForDeactivated([&](CInstance* inst) {
      if (Picks(*inst, obj)) inst->i_deactivated = false;
    });
  }
  UpdateActive();
}

void Game_ActivateRegion(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  const bool inside = Arg_Bool(a[4]);
  ForDeactivated([&](CInstance* inst) {
    if (InRegion(*inst, a, inside)) inst->i_deactivated = false;
  });
  UpdateActive();
}

}  // namespace

void Function_Game_RegisterInstances() {
  Code_Function_Add("instance_create", Game_InstanceCreate, 3);
  Code_Function_Add("instance_copy", Game_InstanceCopy, 1);
  Code_Function_Add("instance_change", Game_InstanceChange, 2);
  Code_Function_Add("instance_destroy", Game_InstanceDestroy, 0);
  Code_Function_Add("instance_sprite", Game_InstanceSprite, 1);
  Code_Function_Add("position_empty", Game_PositionEmpty, 2);
  Code_Function_Add("position_meeting", Game_PositionMeeting, 3);
  Code_Function_Add("position_destroy", Game_PositionDestroy, 2);
  Code_Function_Add("position_change", Game_PositionChange, 4);
}

// Deactivating a region takes a sixth argument, the one that keeps self active; activating a
// region has no such choice and takes five.
void Function_Game_RegisterActivation() {
  Code_Function_Add("instance_deactivate_all", Game_DeactivateAll, 1);
  Code_Function_Add("instance_deactivate_object", Game_DeactivateObject, 1);
  Code_Function_Add("instance_deactivate_region", Game_DeactivateRegion, 6);
  Code_Function_Add("instance_activate_all", Game_ActivateAll, 0);
  Code_Function_Add("instance_activate_object", Game_ActivateObject, 1);
  Code_Function_Add("instance_activate_region", Game_ActivateRegion, 5);
}
