#include "run/Object_Class.h"

#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"

namespace {

// Visits obj and its ancestors, nearest first, until visit(object, index) returns true. The walk
// is bounded by the list's count, so a parent cycle can never hang it.
template <typename Visit>
bool WalkChain(CObject* obj, int32_t index, Visit visit) {
  for (int32_t steps = 0; obj && steps <= World().Object_List.Count(); steps++) {
    if (visit(*obj, index)) return true;
    index = obj->o_parent;
    obj = World().Object_List.Get(index);
  }
  return false;
}

}  // namespace

void CObject::Clear() { *this = CObject(); }

CEvent* CObject::CreateEvent(int32_t etype, int32_t enumb) {
  if (etype < 0 || etype >= Event_TypeCount || enumb < 0) return nullptr;
  auto& events = o_events[static_cast<size_t>(etype)];
  if (static_cast<size_t>(enumb) >= events.size()) events.resize(static_cast<size_t>(enumb) + 1);
  std::unique_ptr<CEvent>& event = events[static_cast<size_t>(enumb)];
  if (!event) event = std::make_unique<CEvent>();
  return event.get();
}

template <typename Self, typename Io>
bool CObject::Fields(Self& r, Io&& io) {
  if (!io.Version(Object_RecordVersion)) return false;
  Fields_Each(io, r.o_spriteindex, r.o_solid, r.o_visible, r.o_depth, r.o_persistent, r.o_parent,
              r.o_mask);
  int32_t last = Event_TypeCount - 1;  // the highest type stored; every type is written
  io(last);
  if (last >= Event_TypeCount) return false;
  // Per type the events that have actions, each behind its number, then -1.
  for (int32_t t = 0; t <= last; t++) {
    for (int32_t n = r.NextStored(t, -1); io(n), n >= 0; n = r.NextStored(t, n)) {
      if constexpr (Fields_Reading<Self>) {
        // A damaged event leaves the rest of the record unreadable: the object fails.
        if (n > Event_LastStoredNumber(t) || !io.Record(*r.CreateEvent(t, n))) return false;
      } else {
        io.Record(*r.o_events[static_cast<size_t>(t)][static_cast<size_t>(n)]);
      }
    }
  }
  return true;
}

bool CObject::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CObject::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

int32_t CObject::NextStored(int32_t etype, int32_t after) const {
  const auto& events = o_events[static_cast<size_t>(etype)];
  for (size_t n = static_cast<size_t>(after + 1); n < events.size(); n++)
    if (events[n] && events[n]->Count() > 0) return static_cast<int32_t>(n);
  return -1;
}

bool CObject::Compile() {
  for (int32_t t = 0; t < Event_TypeCount; t++) {
    World().Run_EventType = t;
    for (int32_t n = 0; n < EventCount(t); n++) {
      World().Run_EventNumber = n;
      const auto& e = o_events[static_cast<size_t>(t)][static_cast<size_t>(n)];
      if (e && !e->Compile()) return false;
    }
  }
  return true;
}

CEvent* CObject::GetEventDirect(int32_t etype, int32_t enumb) {
  if (enumb < 0 || enumb >= EventCount(etype)) return nullptr;
  CEvent* e = o_events[static_cast<size_t>(etype)][static_cast<size_t>(enumb)].get();
  return e && e->Count() > 0 ? e : nullptr;
}

bool CObject::HasEventDirect(int32_t etype) const {
  if (etype < 0 || etype >= Event_TypeCount) return false;
  for (const auto& e : o_events[static_cast<size_t>(etype)])
    if (e && e->Count() > 0) return true;
  return false;
}

CEvent* CObject::GetEventRecursive(int32_t etype, int32_t enumb) {
  int32_t defobj = -1;
  return Object_FindEvent(*this, -1, etype, enumb, defobj);
}

bool CObject::HasEventRecursive(int32_t etype) {
  return WalkChain(this, -1, [etype](CObject& o, int32_t) { return o.HasEventDirect(etype); });
}

bool CObject::IsDecendentOf(int32_t objind) {
  return WalkChain(World().Object_List.Get(o_parent), o_parent,
                   [objind](CObject&, int32_t index) { return index == objind; });
}

int32_t CObject::EventCount(int32_t etype) const {
  if (etype < 0 || etype >= Event_TypeCount) return 0;
  return static_cast<int32_t>(o_events[static_cast<size_t>(etype)].size());
}

namespace {

// The event (etype, number) of obj, at index, or of its nearest ancestor that has it, with defobj
// set to the object found; nullptr (defobj untouched) when none. Bounded by the list's count like
// WalkChain. Every event dispatched to an instance comes through here, so it is kept plain.
CEvent* FindInChain(CObject* obj, int32_t index, int32_t etype, int32_t number, int32_t& defobj) {
  const int32_t count = World().Object_List.Count();
  for (int32_t steps = 0; obj && steps <= count; steps++) {
    if (CEvent* e = obj->GetEventDirect(etype, number)) {
      defobj = index;
      return e;
    }
    index = obj->o_parent;
    obj = World().Object_List.Get(index);
  }
  return nullptr;
}

// The collision event of obj against the ancestors of object other, nearest first, each against
// obj's own chain. Apart from the plain search, which every event takes.
[[gnu::noinline]] CEvent* FindForOtherAncestors(CObject& obj, int32_t objind, const CObject& other,
                                                int32_t& defobj) {
  CEvent* found = nullptr;
  int32_t first = other.o_parent;
  WalkChain(World().Object_List.Get(first), first, [&](CObject&, int32_t q) {
    found = FindInChain(&obj, objind, etCollision, q, defobj);
    return found != nullptr;
  });
  return found;
}

}  // namespace

CEvent* Object_FindEvent(CObject& obj, int32_t objind, int32_t etype, int32_t enumb,
                         int32_t& defobj) {
  defobj = objind;
  if (CEvent* found = FindInChain(&obj, objind, etype, enumb, defobj)) return found;
  const CObject* other = etype == etCollision ? World().Object_List.Get(enumb) : nullptr;
  return other ? FindForOtherAncestors(obj, objind, *other, defobj) : nullptr;
}
