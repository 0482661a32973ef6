#include "run/Event_Action.h"

#include <algorithm>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "run/Event_Class.h"
#include "run/Event_Main.h"
#include "run/Event_Retire.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/TimeLine_Main.h"

namespace {

bool Pending() { return World().Run_PendingRoomChange != Run_RoomChangeNone; }

int32_t ArgumentCount(const CAction& a) {
  return std::clamp(a.act_argumentcount, 0, Action_MaxArguments);
}

// Argument i: the stored constant, or its expression run for (self, other) with errors reported.
void EvaluateArgument(CInstance* self, CInstance* other, const CAction& a, int32_t i,
                      RValue& value) {
  const size_t k = static_cast<size_t>(i);
  if (a.act_argtype[k] == -1)
    Code_CopyValue(value, a.act_argvalue[k]);
  else if (a.act_argcode[k])
    Code_Execute_Report(self, other, a.act_argcode[k].get(), value);
}

// A function action's call; a script or extension function that fails is reported like code.
void CallFunction(CInstance* self, CInstance* other, const CAction& a, RValue& result) {
  World().Action_Relative = a.act_userelative && a.act_relative;
  RValue args[16];  // beyond the arguments the real 0, as every callee may read them
  const int32_t argc = ArgumentCount(a);
  for (int32_t i = 0; i < argc; i++) EvaluateArgument(self, other, a, i, args[i]);
  const int32_t f = a.act_functionid;
  bool ok = true;
  if (f >= Code_Function_ExtensionBase) {
    ok = Code_Function_World.extensionCall(f - Code_Function_ExtensionBase, self, other, result,
                                           args, argc);
  } else if (f >= Code_Function_ScriptBase) {
    ok = Code_Script_World().execute(f - Code_Function_ScriptBase, self, other, argc, args, true,
                                     result);
  } else if (f >= 0 && static_cast<size_t>(f) < Script().Code_Function_Table.size()) {
    // -1: the name was not found at load, and the action does nothing
    if (TRoutine routine = Script().Code_Function_Table[static_cast<size_t>(f)].f_routine)
      routine(self, other, argc, args, result);
  }
  if (!ok && Script().Code_ErrorPending) {
    Code_Error_Runtime(Script().Code_ErrorText, false);
    Script().Code_ErrorPending = false;
  }
}

// The code with the action's arguments in the argument slots, which get their values back
// afterwards.
void RunCodeWithArguments(CInstance* self, CInstance* other, const CAction& a, int32_t argc,
                          RValue& result) {
  RValue saved[Action_MaxArguments];
  std::copy_n(Script().Code_Arguments, argc, saved);
  for (int32_t i = 0; i < argc; i++)
    EvaluateArgument(self, other, a, i, Script().Code_Arguments[i]);
  Code_Execute_Report(self, other, a.act_codecode.get(), result);
  std::copy_n(saved, argc, Script().Code_Arguments);
}

// A code action's run with the arguments in the argument slots, which get their values back
// afterwards, like Action_Relative; false when the action has no code to run. Most code actions
// take no arguments: they save and evaluate nothing.
[[gnu::always_inline]] inline bool RunCode(CInstance* self, CInstance* other, const CAction& a,
                                           RValue& result) {
  if (a.act_exetype != aeCode || !a.act_codecode) return false;
  const int32_t argc = ArgumentCount(a);
  const bool relative = World().Action_Relative;
  World().Action_Relative = a.act_userelative && a.act_relative;
  if (argc == 0)
    Code_Execute_Report(self, other, a.act_codecode.get(), result);
  else
    RunCodeWithArguments(self, other, a, argc, result);
  World().Action_Relative = relative;
  return true;
}

// An action that runs code for self alone: neither a block, a repeat, an exit nor a question.
[[gnu::always_inline]] inline bool IsPlainCode(const CAction& a) {
  return a.act_kind != akBeginBlock && a.act_kind != akRepeat && a.act_kind != akExit &&
         !a.act_isquestion && a.act_exetype == aeCode && (!a.act_useapplyto || a.act_who == -1);
}

// Calls run (target self, target other) for each target of the action, until it returns false:
// self, or other with self as its other, or each non-marked instance of an object and its
// descendants (the count read once) with the event's other. An absent target is skipped. False
// when a room change became pending.
template <typename Run>
bool ForTargets(CInstance* self, CInstance* other, const CAction& a, Run run) {
  if (!a.act_useapplyto || a.act_who == -1 || a.act_who == -2) {
    const bool exchanged = a.act_useapplyto && a.act_who == -2;
    CInstance* target = exchanged ? other : self;
    if (target) run(target, exchanged ? self : other);
    return !Pending();
  }
  CRoom* room = World().Run_CurrentRoom;
  const int32_t obj = a.act_who;
  if (!room || obj < 0 || obj >= World().Object_List.Count()) return true;
  const int32_t n = room->Obj_Number_Recursive(obj);
  for (int32_t k = 0; k < n; k++) {
    CInstance* inst = room->Obj_Instance_Recursive(obj, k);
    if (!inst || inst->marked()) continue;
    const bool more = run(inst, other);
    if (Pending()) return false;
    if (!more) break;
  }
  return true;
}

// The plain code action a at i (IsPlainCode) for a self, when nothing is pending: the next index
// to run, or the end marker.
[[gnu::always_inline]] inline int32_t ExecutePlain(CInstance* self, CInstance* other,
                                                   const CAction& a, int32_t i) {
  if (Pending()) return Event_EndMarker;
  World().Run_EventAction = i;
  RValue result;
  RunCode(self, other, a, result);
  return Pending() ? Event_EndMarker : i + 1;
}

// The event's context (object, type and number) set for a list's run, and given back after it;
// what the list's actions remove lives until it has finished.
class CListRun {
 public:
  CListRun(int32_t object, int32_t etype, int32_t enumb)
      : saved_object(World().Run_EventObject),
        saved_type(World().Run_EventType),
        saved_number(World().Run_EventNumber) {
    World().Run_EventObject = object;
    World().Run_EventType = etype;
    World().Run_EventNumber = enumb;
  }
  ~CListRun() {
    World().Run_EventObject = saved_object;
    World().Run_EventType = saved_type;
    World().Run_EventNumber = saved_number;
  }
  CListRun(const CListRun&) = delete;
  CListRun& operator=(const CListRun&) = delete;

 private:
  int32_t saved_object, saved_type, saved_number;
  CEventRunGuard running;
};

// Runs the event's list from the action at i on, in its context.
[[gnu::always_inline]] inline void RunFrom(CInstance* self, CInstance* other, CEvent& event,
                                           int32_t i) {
  while (i < event.Count()) {
    const CAction* a = event.GetAction(i);
    i = self && a && IsPlainCode(*a) ? ExecutePlain(self, other, *a, i)
                                     : Event_ExecuteAction(self, other, event, i);
  }
}

// Runs the event's list from the start.
void RunList(CInstance* self, CInstance* other, CEvent& event, int32_t object, int32_t etype,
             int32_t enumb) {
  const CListRun run(object, etype, enumb);
  RunFrom(self, other, event, 0);
}

// A normal action at i, found and with no change pending.
int32_t ExecuteNormal(CInstance* self, CInstance* other, const CAction& a, int32_t i) {
  World().Run_EventAction = i;
  if (a.act_kind == akExit) return Event_EndMarker;
  const bool going = ForTargets(self, other, a, [&a](CInstance* s, CInstance* o) {
    Action_Execute(s, o, a);
    return true;
  });
  return going ? i + 1 : Event_EndMarker;
}

}  // namespace

void Event_PerformObject(CInstance* self, CInstance* other, int32_t objind, int32_t etype,
                         int32_t enumb) {
  if (Pending()) return;
  int32_t defobj = objind;
  CEvent* event = Event_Find(objind, etype, enumb, defobj);
  if (event) RunList(self, other, *event, defobj, etype, enumb);
}

void Event_Perform(CInstance* self, CInstance* other, int32_t etype, int32_t enumb) {
  if (self) Event_PerformObject(self, other, self->objectindex(), etype, enumb);
}

bool CEventPerformer::Current() const {
  return p_version == World().Object_EventListsVersion &&
         p_objects == World().Object_List.Generation();
}

const CEventPerformer::RFound* CEventPerformer::Known(size_t objind) const {
  return Current() && objind < p_found.size() && p_found[objind].known ? &p_found[objind] : nullptr;
}

// In every instance's way: the check in place, the refresh itself out of it.
[[gnu::always_inline]] inline void CEventPerformer::Refresh() {
  if (!Current() || p_found.empty()) Forget();
}

void CEventPerformer::Forget() {
  RWorld& w = World();
  p_found.assign(static_cast<size_t>(std::max(w.Object_List.Count(), 0)), RFound{});
  p_version = w.Object_EventListsVersion;
  p_objects = w.Object_List.Generation();
  p_scanned = false;
}

const CEventPerformer::RFound& CEventPerformer::Found(size_t objind) {
  RFound& found = p_found[objind];
  if (!found.known) {
    found.event = Event_Find(static_cast<int32_t>(objind), p_etype, p_enumb, found.defobj);
    const CAction* first = found.event ? found.event->GetAction(0) : nullptr;
    found.plain = first && IsPlainCode(*first) ? first : nullptr;
    found.known = true;
  }
  return found;
}

// The list as RunList runs it, with a first action still the plain one found run straight away.
[[gnu::always_inline]] inline void CEventPerformer::RunEvent(CInstance* inst, const RFound& found) {
  CEvent& event = *found.event;
  int32_t i = 0;
  if (found.plain && event.GetAction(0) == found.plain)
    i = ExecutePlain(inst, inst, *found.plain, 0);
  RunFrom(inst, inst, event, i);
}

[[gnu::always_inline]] inline void CEventPerformer::Run(CInstance* inst, const RFound& found) {
  const CListRun run(found.defobj, p_etype, p_enumb);
  RunEvent(inst, found);
}

void CEventPerformer::Perform(CInstance* inst) {
  if (Pending()) return;
  // The object's event as found before, while nothing has changed since: a leaf that passes the
  // instance on to its list.
  if (const RFound* found = Known(static_cast<size_t>(inst->objectindex()))) {
    if (found->event) Run(inst, *found);
    return;
  }
  PerformAfresh(inst);
}

void CEventPerformer::PerformAfresh(CInstance* inst) {
  const int32_t objind = inst->objectindex();
  Refresh();
  if (objind < 0 || static_cast<size_t>(objind) >= p_found.size()) {
    Event_Perform(inst, inst, p_etype, p_enumb);  // no such object: nothing is found
    return;
  }
  const RFound& found = Found(static_cast<size_t>(objind));
  if (found.event) Run(inst, found);
}

void CEventPerformer::PerformListed(const CRoom& room, int32_t objind) {
  const int32_t n = room.Obj_Number(objind);
  for (int32_t i = 0; i < n && !Pending();) {
    const RFound* found = Known(static_cast<size_t>(objind));
    if (found && found->event) {
      i = RunListed(room, objind, i, n, *found);
      continue;
    }
    // Looked up through the instance, which may also be of another object by now.
    if (CInstance* inst = room.Obj_InstanceForEvent(objind, i); inst && !inst->marked())
      Perform(inst);
    i++;
  }
}

int32_t CEventPerformer::RunListed(const CRoom& room, int32_t objind, int32_t i, int32_t n,
                                   const RFound& found) {
  const CListRun run(found.defobj, p_etype, p_enumb);
  CEvent& event = *found.event;
  const CAction* plain = found.plain;
  RValue result;  // the plain action's, a real 0 again for each instance
  for (; i < n && !Pending(); i++) {
    CInstance* inst = room.Obj_InstanceForEvent(objind, i);
    if (!inst || inst->marked()) continue;
    if (inst->objectindex() != objind) {
      Perform(inst);  // changed into another object: its event, in a context of its own
    } else if (plain && event.GetAction(0) == plain) {
      // ExecutePlain's run of the first action, nothing being pending.
      World().Run_EventAction = 0;
      Code_SetReal(result, 0);
      RunCode(inst, inst, *plain, result);
      if (!Pending()) RunFrom(inst, inst, event, 1);
    } else {
      RunFrom(inst, inst, event, 0);
    }
    if (!Current()) return i + 1;
  }
  return n;
}

bool CEventPerformer::Any() {
  Refresh();
  if (!p_scanned) {
    p_any = false;
    for (size_t k = 0; k < p_found.size(); k++) p_any = Found(k).event || p_any;
    p_scanned = true;
  }
  return p_any;
}

void Event_PerformAll(CRoom& room, int32_t etype, int32_t enumb) {
  if (Pending()) return;
  const int32_t n = room.Number();
  for (int32_t i = 0; i < n && !Pending(); i++) {
    CInstance* inst = room.GetInstance(i);
    if (inst && !inst->marked()) Event_PerformObject(inst, inst, inst->objectindex(), etype, enumb);
  }
}

void Event_PerformTimeLine(CInstance* self, CInstance* other, int32_t tlind, int32_t momentind) {
  if (Pending()) return;
  CTimeLine* timeline = World().TimeLine_List.Get(tlind);
  CEvent* moment = timeline ? timeline->GetEvent(momentind) : nullptr;
  if (moment)
    RunList(self, other, *moment, tlind, Event_TimeLineType, timeline->GetStep(momentind));
}

int32_t Event_ExecuteAction(CInstance* self, CInstance* other, CEvent& event, int32_t i) {
  const CAction* a = event.GetAction(i);
  if (!a || Pending()) return Event_EndMarker;
  // The usual action, run as ExecuteNormal runs it, in fewer steps.
  if (self && IsPlainCode(*a)) return ExecutePlain(self, other, *a, i);
  int32_t r;
  if (a->act_kind == akBeginBlock)
    r = Event_ExecuteBlock(self, other, event, i);
  else if (a->act_kind == akRepeat)
    r = Event_ExecuteRepeat(self, other, event, i);
  else if (a->act_isquestion)
    r = Event_ExecuteQuestion(self, other, event, i);
  else
    r = ExecuteNormal(self, other, *a, i);  // a is the action at i, and nothing is pending
  return Pending() ? Event_EndMarker : r;
}

int32_t Event_ExecuteNormal(CInstance* self, CInstance* other, CEvent& event, int32_t i) {
  const CAction* a = event.GetAction(i);
  if (!a || Pending()) return Event_EndMarker;
  return ExecuteNormal(self, other, *a, i);
}

int32_t Event_ExecuteQuestion(CInstance* self, CInstance* other, CEvent& event, int32_t i) {
  const CAction* a = event.GetAction(i);
  if (!a || Pending()) return Event_EndMarker;
  World().Run_EventAction = i;
  bool answer = true;  // also for nobody asked
  const bool going = ForTargets(self, other, *a, [a, &answer](CInstance* s, CInstance* o) {
    answer = Action_Question(s, o, *a);
    return answer;
  });
  if (!going) return Event_EndMarker;
  int32_t r =
      answer ? Event_ExecuteAction(self, other, event, i + 1) : Event_SkipAction(event, i + 1);
  const CAction* next = event.GetAction(r);
  if (next && next->act_kind == akElse)
    r = answer ? Event_SkipAction(event, r + 1) : Event_ExecuteAction(self, other, event, r + 1);
  return Pending() ? Event_EndMarker : r;
}

int32_t Event_ExecuteRepeat(CInstance* self, CInstance* other, CEvent& event, int32_t i) {
  const CAction* a = event.GetAction(i);
  if (!a || Pending()) return Event_EndMarker;
  World().Run_EventAction = i;
  RValue count;
  if (a->act_argumentcount > 0) EvaluateArgument(self, other, *a, 0, count);
  if (Pending()) return Event_EndMarker;
  const int32_t n = Round_Int32(count.kind == vkReal ? count.val : 0.0);
  for (int32_t k = 0; k < n; k++) {
    if (Event_ExecuteAction(self, other, event, i + 1) == Event_EndMarker || Pending())
      return Event_EndMarker;
  }
  return Event_SkipAction(event, i + 1);
}

int32_t Event_ExecuteBlock(CInstance* self, CInstance* other, CEvent& event, int32_t i) {
  int32_t j = i + 1;
  while (j < event.Count() && event.GetAction(j)->act_kind != akEndBlock) {
    j = Event_ExecuteAction(self, other, event, j);
    if (j == Event_EndMarker || Pending()) return Event_EndMarker;
  }
  return j + 1;
}

int32_t Event_SkipAction(const CEvent& event, int32_t i) {
  const CAction* a = event.GetAction(i);
  if (!a) return Event_EndMarker;
  if (a->act_kind == akBeginBlock) return Event_SkipBlock(event, i);
  if (a->act_isquestion || a->act_kind == akRepeat) return Event_SkipAction(event, i + 1);
  return i + 1;
}

int32_t Event_SkipBlock(const CEvent& event, int32_t i) {
  int32_t j = i + 1;
  while (j < event.Count() && event.GetAction(j)->act_kind != akEndBlock)
    j = Event_SkipAction(event, j);
  return j + 1;
}

void Action_Execute(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  if (action.act_exetype == aeFunction)
    CallFunction(self, other, action, result);
  else
    RunCode(self, other, action, result);
}

void Action_ExecuteCode(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  RunCode(self, other, action, result);
}

bool Action_Question(CInstance* self, CInstance* other, const CAction& action) {
  if (action.act_exetype != aeFunction) return Action_QuestionCode(self, other, action);
  RValue result;
  CallFunction(self, other, action, result);
  return (result.kind == vkReal && result.val >= 0.5) != action.act_isnot;
}

bool Action_QuestionCode(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  if (!RunCode(self, other, action, result)) return false;
  return (result.kind == vkReal && result.val >= 0.5) != action.act_isnot;
}
