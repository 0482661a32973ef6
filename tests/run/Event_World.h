/*
 * Sets up the world that event tests run in and records what the events did. FunctionAction and
 * its short forms build actions that call the logging built-ins, AddActions stores them in an
 * object's event, and a test then runs the event and compares World_Log. The log, the object list
 * and the script state are global, so WorldTest resets them around each test. SetUp registers the
 * built-ins and has to come before the first FunctionAction, which looks its function up by name
 * at once.
 */
#pragma once
// A small world built in memory for running events: objects with events made of actions, a
// current room with instances, and built-ins that write what they saw into a log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "run/Action_Class.h"
#include "run/Event_Class.h"
#include "run/Instance_Class.h"
#include "run/Object_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "tests/code/Code_TestHelp.h"

inline std::string World_Log;

// The log's built-ins: tag(text) writes the text; who() writes "self/other " by ids; context()
// writes "object,type,number "; ask(v) answers v; stop() asks for room 5; relative() writes R or r.
inline void World_Tag(CInstance*, CInstance*, int32_t, RValue* args, RValue&) {
  World_Log += args[0].str;
}
inline void World_Who(CInstance* self, CInstance* other, int32_t, RValue*, RValue&) {
  // -4 stands for a null instance, so an event run without a self logs, for example, "-4/12 ".
  World_Log +=
      std::to_string(self ? self->i_id : -4) + "/" + std::to_string(other ? other->i_id : -4) + " ";
}
inline void World_EventContext(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  RWorld& w = World();
  World_Log += std::to_string(w.Run_EventObject) + "," + std::to_string(w.Run_EventType) + "," +
               std::to_string(w.Run_EventNumber) + " ";
}
inline void World_Ask(CInstance*, CInstance*, int32_t, RValue* args, RValue& result) {
  result = args[0];
}
inline void World_Stop(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  // Only the request is recorded here; nothing changes room, so no room 5 has to exist.
  World().Run_PendingRoomChange = 5;
}
inline void World_Relative(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  World_Log += World().Action_Relative ? "R" : "r";
}

inline int32_t World_FunctionId(const std::string& name) {
  int32_t id = -1;
  Code_Function_Find(name, id);
  return id;
}

// A function action with constant arguments.
inline CAction FunctionAction(const std::string& name, std::initializer_list<RValue> args = {}) {
  CAction a(akNormal);
  a.act_exetype = aeFunction;
  a.act_functionid = World_FunctionId(name);
  for (const RValue& v : args) {
    // Type -1 marks an argument that is already a value, so the action can run without being
    // compiled first. The count doubles as the slot index and goes up only after both fields are
    // written.
    a.act_argtype[static_cast<size_t>(a.act_argumentcount)] = -1;
    a.act_argvalue[static_cast<size_t>(a.act_argumentcount++)] = v;
  }
  return a;
}
inline CAction TagAction(const std::string& text) {
  return FunctionAction("tag", {Code_String(text)});
}
inline CAction KindAction(int32_t kind) { return CAction(kind); }

class WorldTest : public CodeTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    CodeTest::SetUp();
    Code_Function_Add("tag", World_Tag, 1);
    Code_Function_Add("who", World_Who, 0);
    Code_Function_Add("context", World_EventContext, 0);
    Code_Function_Add("ask", World_Ask, 1);
    Code_Function_Add("stop", World_Stop, 0);
    Code_Function_Add("relative", World_Relative, 0);
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
    World_Reset();
    World_Log.clear();
    World().Object_List.Clear();
    room = std::make_unique<CRoom>();
    // The world only borrows the room; the fixture owns it.
    World().Run_CurrentRoom = room.get();
  }
  void TearDown() override {
    // The world's pointer goes first, so that it is not left pointing to a destroyed room.
    World().Run_CurrentRoom = nullptr;
    room.reset();
    World().Object_List.Clear();
    World().Object_ColPairs.clear();
    Script().Code_Aborting = false;
    World_Reset();
    Instance_ResetWorld();
  }

  static int32_t AddObject(int32_t parent = -1) {
    // SetUp empties the list, so the first object of a test gets index 0, and tests may name
    // objects by number.
    const int32_t ind = World().Object_List.AddEmpty();
    World().Object_List.Get(ind)->o_parent = parent;
    return ind;
  }
  // Appends the actions to the event. An event appends only code actions, so each new one is
  // then replaced.
  static CEvent& Append(CEvent& event, std::vector<CAction> actions) {
    for (CAction& a : actions) {
      event.AddCodeAction("");
      *event.GetAction(event.Count() - 1) = std::move(a);
    }
    return event;
  }
  static CEvent& AddActions(int32_t obj, int32_t etype, int32_t enumb,
                            std::vector<CAction> actions) {
    return Append(*World().Object_List.Get(obj)->CreateEvent(etype, enumb), std::move(actions));
  }
  template <typename... Action>
  static CEvent& AddActions(int32_t obj, int32_t etype, int32_t enumb, CAction first,
                            Action... rest) {
    std::vector<CAction> list;
    // The actions are moved in one at a time, since a braced list would copy them; the call below
    // then picks the overload that takes a vector.
    list.push_back(std::move(first));
    (list.push_back(std::move(rest)), ...);
    return AddActions(obj, etype, enumb, std::move(list));
  }

  std::unique_ptr<CRoom> room;
};
