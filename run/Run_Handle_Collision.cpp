#include "run/Run_Handle_Collision.h"

#include <vector>

#include "run/Collision_Grid.h"
#include "run/Collision_Watch.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"

namespace {

void MoveBack(CInstance& inst) {
  inst.SetPosition(inst.i_xprevious, inst.i_yprevious);
  inst.SetPathPosition(inst.pathpositionprevious());
}

void MoveBySpeed(CInstance& inst) {
  inst.SetPosition(inst.x() + inst.hspeed(), inst.y() + inst.vspeed());
}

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

// The file's own: the collision phase's grid, which rebuilds itself whenever the collision watch
// says the lists changed, and its scratch list, read by nothing else.
CCollisionGrid Run_CollisionGrid(false);
std::vector<int32_t> Run_CollisionFound;  // the partners of the instance being tested

// The positions below limit in an object's list that may touch a, in ascending order: those the
// grid gives for a's box, asked again whenever a box or a list changed since (an event may move,
// create or replace instances); every position when the grid walks.
class CPartners {
 public:
  CPartners(CRoom* room, int32_t obj, const CInstance& a, int32_t limit)
      : p_room(room), p_obj(obj), p_a(a), p_limit(limit) {}

  // The first position from on to test; limit when none is left.
  int32_t Next(int32_t from) {
    if (p_changes != World().Collision_Watch.changes) {
      p_walk = !Run_CollisionGrid.Candidates(p_room, TGridList::Object, p_obj,
                                             Grid_Region(p_a.bbox()), from, p_limit, p_found);
      p_changes = World().Collision_Watch.changes;
      p_next = 0;
    }
    if (p_walk) return from;
    while (p_next < p_found.size() && p_found[p_next] < from) p_next++;
    return p_next < p_found.size() ? p_found[p_next] : p_limit;
  }

 private:
  CRoom* p_room;
  int32_t p_obj;
  const CInstance& p_a;
  int32_t p_limit;
  uint64_t p_changes = ~uint64_t{0};
  bool p_walk = true;
  size_t p_next = 0;
  std::vector<int32_t>& p_found = Run_CollisionFound;
};

}  // namespace

void Run_HandleCollisions(CRoom& room) {
  RWorld& w = World();
  // By index and copied: an event that adds or removes events rebuilds the pairs.
  for (size_t k = 0; k < w.Object_ColPairs.size(); k++) {
    const TColPair pair = w.Object_ColPairs[k];
    const bool same = pair.obj1 == pair.obj2;
    const int32_t na = room.Obj_Number(pair.obj1);
    for (int32_t ia = 0; ia < na; ia++) {
      CInstance* a = room.Obj_Instance(pair.obj1, ia);
      if (!a || a->marked()) continue;
      const int32_t nb = room.Obj_Number(pair.obj2);
      CPartners partners(&room, pair.obj2, *a, nb);
      for (int32_t ib = partners.Next(same ? ia : 0); ib < nb; ib = partners.Next(ib + 1)) {
        CInstance* b = room.Obj_Instance(pair.obj2, ib);
        if (b && a->Collision_Instance(*b, true)) Collide(*a, *b);
      }
    }
  }
}
