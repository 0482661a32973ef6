#include "run/Run_Handle_Collision.h"

#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"

namespace {

void MoveBack(CInstance& inst) {
  inst.SetPosition(inst.i_xprevious, inst.i_yprevious);
  inst.SetPathPosition(inst.pathpositionprevious());
}

void MoveBySpeed(CInstance& inst) { inst.SetPosition(inst.x() + inst.hspeed(), inst.y() + inst.vspeed()); }

// Both events of a touching pair; solid ones are put back first and, after the events, moved on
// by their (possibly new) speeds unless that makes them touch again.
void Collide(CInstance& a, CInstance& b) {
  const bool solid = a.i_solid || b.i_solid;
  if (solid) {
    MoveBack(a);
    MoveBack(b);
  }
  Event_Perform(&a, &b, etCollision, b.objectindex());
  Event_Perform(&b, &a, etCollision, a.objectindex());
  if (!solid) return;
  a.Adapt_Path();
  b.Adapt_Path();
  MoveBySpeed(a);
  MoveBySpeed(b);
  if (a.Collision_Instance(b, true)) {
    MoveBack(a);
    MoveBack(b);
  }
}

}  // namespace

void Run_HandleCollisions() {
  CRoom* room = Run_CurrentRoom;
  if (!room) return;
  // By index and copied: an event that adds or removes events rebuilds the pairs.
  for (size_t p = 0; p < Object_ColPairs.size(); p++) {
    const TColPair pair = Object_ColPairs[p];
    const bool same = pair.obj1 == pair.obj2;
    const int32_t na = room->Obj_Number(pair.obj1);
    for (int32_t ia = 0; ia < na; ia++) {
      CInstance* a = room->Obj_Instance(pair.obj1, ia);
      if (!a || a->i_marked) continue;
      const int32_t nb = room->Obj_Number(pair.obj2);
      for (int32_t ib = same ? ia : 0; ib < nb; ib++) {
        CInstance* b = room->Obj_Instance(pair.obj2, ib);
        if (b && a->Collision_Instance(*b, true)) Collide(*a, *b);
      }
    }
  }
}
