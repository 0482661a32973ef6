#pragma once
// An object: the definition that gives its instances sprite, solidity, visibility, depth,
// persistence, parent, mask and the events they react to. Ancestors are found through the
// objects list by the parent index.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "run/Event_Class.h"
#include "run/Event_Main.h"

inline constexpr int32_t Object_RecordVersion = 430;

class CObject {
 public:
  void Clear();
  // The slot's event, growing the type's array with empty events up to enumb; nullptr for a
  // type outside 0..11 or a negative number.
  CEvent* CreateEvent(int32_t etype, int32_t enumb);
  // The object record; false for a wrong version, more than 12 event types, an event number
  // beyond the type's range or a refused event.
  bool LoadFromStream(CStream& str);
  // The game data's form: every type, and the events that have actions in ascending order.
  void SaveToStream(CStream& str) const;
  // Compiles every event with Run_EventType and Run_EventNumber set; false at the first
  // failure. The caller sets Run_EventObject.
  bool Compile();

  // nullptr out of range or when the slot's event has no actions.
  CEvent* GetEventDirect(int32_t etype, int32_t enumb);
  bool HasEventDirect(int32_t etype) const;
  // The event of this object or an ancestor (collisions also with the other object's ancestors).
  CEvent* GetEventRecursive(int32_t etype, int32_t enumb);
  bool HasEventRecursive(int32_t etype);
  // objind is the parent or a further ancestor; an object does not descend from itself.
  bool IsDecendentOf(int32_t objind);
  // The slots of the type, up to the highest number used; 0 for a type outside 0..11.
  int32_t EventCount(int32_t etype) const;

  int32_t o_spriteindex = -1;
  bool o_solid = false;
  bool o_visible = true;
  int32_t o_depth = 0;
  bool o_persistent = false;
  int32_t o_parent = -1;
  int32_t o_mask = -1;

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // The number of the type's next event after after that has actions; -1 when none has.
  int32_t NextStored(int32_t etype, int32_t after) const;
  // Held apart (null until made): growing a type's events moves none, so a running event may
  // add events.
  std::array<std::vector<std::unique_ptr<CEvent>>, Event_TypeCount> o_events;
};

// The search of GetEventRecursive for the object at objind (-1 for one outside the list); defobj
// receives the object whose event was found.
CEvent* Object_FindEvent(CObject& obj, int32_t objind, int32_t etype, int32_t enumb,
                         int32_t& defobj);
