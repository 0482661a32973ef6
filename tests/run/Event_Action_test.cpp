#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/World_Context.h"
#include "runner/resources/TimeLine_Main.h"
#include "tests/run/Event_World.h"

namespace {

// An action list written as words: a capital letter tags it; ?0 ?1 ask a question answering
// false or true, !0 !1 the same negated, ?nothing one that runs nothing; { } else exit; repN a
// repeat N times; stop asks for a room change. A trailing @ applies the action to object 1,
// which has no instances.
std::vector<CAction> Actions(const std::string& words) {
  std::vector<CAction> list;
  std::istringstream in(words);
  for (std::string w; in >> w;) {
    const bool applied = w.back() == '@';
    if (applied) w.pop_back();
    CAction a;
    if (w == "{")
      a = KindAction(akBeginBlock);
    else if (w == "}")
      a = KindAction(akEndBlock);
    else if (w == "else")
      a = KindAction(akElse);
    else if (w == "exit")
      a = KindAction(akExit);
    else if (w == "stop")
      a = FunctionAction("stop");
    else if (w == "?nothing")
      a.act_isquestion = true;
    else if (w.rfind("rep", 0) == 0) {
      a = FunctionAction("tag", {Code_Real(std::stod(w.substr(3)))});
      a.act_kind = akRepeat;
      a.act_exetype = aeNothing;
    } else if (w[0] == '?' || w[0] == '!') {
      a = FunctionAction("ask", {Code_Real(w[1] == '1' ? 1 : 0)});
      a.act_isquestion = true;
      a.act_isnot = w[0] == '!';
    } else {
      a = TagAction(w);
    }
    if (applied) {
      a.act_useapplyto = true;
      a.act_who = 1;
    }
    list.push_back(std::move(a));
  }
  return list;
}

struct ListCase {
  const char* list;
  const char* log;
};

class EventActionTest : public WorldTest {};

TEST_F(EventActionTest, ActionListsRunByTheirStructure) {
  const ListCase cases[] = {
      {"?0 X else Y", "Y"},
      {"?1 X else Y", "X"},
      {"!0 X else Y", "X"},
      {"?nothing X else Y", "Y"},        // a question that runs nothing answers false
      {"?0 ?1 X else Y", "Y"},           // the else pairs with the first question
      {"?1 ?0 X else Y Z", "YZ"},        // here with the second
      {"?0 { X ?1 Y } else Z W", "ZW"},  // a skipped block with a question in it
      {"{ X exit Y } Z", "X"},           // exit in a block ends the whole event
      {"{ X { Y } Z } W", "XYZW"},
      {"rep2.5 X Y", "XXY"},  // halves to even
      {"rep3.5 { X Y } Z", "XYXYXYXYZ"},
      {"rep0 X Y", "Y"},
      {"rep-1 { X } Y", "Y"},
      {"rep2 ?1 X Y", "XXY"},
      {"X@ Y", "Y"},          // applied to an object without instances
      {"?0@ X else Y", "X"},  // whom nobody answers: true
      {"X stop Y", "X"},      // a pending room change stops the list
      {"rep3 { X stop } Y", "X"},
      {"?1 X", "X"},
      {"?1", ""},  // a question at the end
      {"rep2", ""},
  };
  AddObject();
  AddObject();
  CInstance* inst = room->AddInstance(0, 0, 0);
  for (const ListCase& c : cases) {
    World().Object_List.Get(0)->Clear();
    AddActions(0, etStep, 0, Actions(c.list));
    World_Log.clear();
    World().Run_PendingRoomChange = Run_RoomChangeNone;
    Event_Perform(inst, inst, etStep, 0);
    EXPECT_EQ(World_Log, c.log) << c.list;
  }
}

// Applied to an object: each non-marked instance of it and of its children, with the event's
// other; a question asks them in order until one answers false.
TEST_F(EventActionTest, AppliesToSelfOtherAndObjects) {
  const int32_t parent = AddObject(), child = AddObject(parent), runner = AddObject();
  CInstance* a = room->AddInstance(0, 0, parent);
  CInstance* b = room->AddInstance(0, 0, child);
  room->AddInstance(0, 0, child)->SetMarked(true);
  CInstance* self = room->AddInstance(0, 0, runner);
  CInstance* other = room->AddInstance(0, 0, runner);

  auto applied = [](CAction act, int32_t who) {
    act.act_useapplyto = true;
    act.act_who = who;
    return act;
  };
  CAction question = FunctionAction("who");  // answers the real 0
  question.act_isquestion = true;
  CAction unused = FunctionAction("who");
  unused.act_who = -2;  // ignored while act_useapplyto is off
  AddActions(runner, etStep, 0, std::move(unused), applied(FunctionAction("who"), -2),
             applied(FunctionAction("who"), parent), applied(FunctionAction("who"), child),
             applied(std::move(question), parent), TagAction("X"), KindAction(akElse),
             TagAction("Y"), applied(FunctionAction("who"), 100000));
  Event_Perform(self, other, etStep, 0);
  const std::string s = std::to_string(self->i_id), o = std::to_string(other->i_id);
  const std::string ia = std::to_string(a->i_id), ib = std::to_string(b->i_id);
  EXPECT_EQ(World_Log, s + "/" + o + " " + o + "/" + s + " " + ia + "/" + o + " " + ib + "/" + o +
                           " " + ib + "/" + o + " " + ia + "/" + o + " Y");
}

// An empty event counts as undefined, so the parent's runs with the parent as the event's object;
// a collision event is also found through the other object's parents; the context is restored
// after a nested event.
TEST_F(EventActionTest, EventsRunThroughParentsWithTheirContext) {
  RWorld& w = World();
  Code_Function_Add(
      "nest",
      [](CInstance* self, CInstance* other, int32_t, RValue*, RValue&) {
        Event_Perform(self, other, etOther, 10);
      },
      0);
  const int32_t base = AddObject(), obj = AddObject(base), target = AddObject(),
                targetChild = AddObject(target);
  w.Object_List.Get(obj)->CreateEvent(etCreate, 0);  // stored, but without actions
  AddActions(base, etCreate, 0, FunctionAction("context"));
  AddActions(obj, etCollision, target, FunctionAction("context"));
  AddActions(obj, etOther, 10, FunctionAction("context"));
  AddActions(obj, etStep, 2, FunctionAction("context"), FunctionAction("nest"),
             FunctionAction("context"));
  CInstance* inst = room->AddInstance(0, 0, obj);
  CInstance* hit = room->AddInstance(0, 0, targetChild);

  w.Run_EventObject = 7;
  w.Run_EventType = 8;
  w.Run_EventNumber = 9;
  Event_Perform(inst, inst, etCreate, 0);
  Event_Perform(inst, hit, etCollision, targetChild);
  Event_Perform(inst, inst, etStep, 2);
  Event_Perform(nullptr, inst, etStep, 2);
  EXPECT_EQ(World_Log, "0,0,0 1,4,3 1,3,2 1,7,10 1,3,2 ");
  EXPECT_EQ(w.Run_EventObject, 7);
  EXPECT_EQ(w.Run_EventType, 8);
  EXPECT_EQ(w.Run_EventNumber, 9);
}

// A moment runs with the time line, 100000 and its step as the context; a moment or time line
// that does not exist runs nothing.
TEST_F(EventActionTest, TimeLineMoments) {
  RWorld& w = World();
  w.TimeLine_List.Clear();
  CTimeLine& timeline = *w.TimeLine_List.Get(w.TimeLine_List.AddEmpty());
  timeline.AddMoment(7);
  timeline.AddMoment(3);
  std::vector<CAction> actions;
  actions.push_back(FunctionAction("context"));
  Append(*timeline.GetEvent(timeline.Find(7)), std::move(actions));
  CInstance* inst = room->AddInstance(0, 0, AddObject());
  w.Run_EventType = 8;
  for (int32_t moment : {0, 1, 2, -1}) Event_PerformTimeLine(inst, inst, 0, moment);
  Event_PerformTimeLine(inst, inst, 1, 1);
  EXPECT_EQ(World_Log, "0,100000,7 ");
  EXPECT_EQ(w.Run_EventType, 8);
  w.TimeLine_List.Clear();
}

TEST_F(EventActionTest, PerformAllVisitsTheInstancesPresentAtTheStart) {
  Code_Function_Add(
      "spawn",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        World().Run_CurrentRoom->AddInstance(0, 0, 0);
      },
      0);
  const int32_t obj = AddObject();
  AddActions(obj, etOther, 10, FunctionAction("who"), FunctionAction("spawn"));
  CInstance* a = room->AddInstance(0, 0, obj);
  room->AddInstance(0, 0, obj)->SetMarked(true);
  CInstance* c = room->AddInstance(0, 0, obj);
  Event_PerformAll(*room, etOther, 10);
  const std::string ia = std::to_string(a->i_id), ic = std::to_string(c->i_id);
  EXPECT_EQ(World_Log, ia + "/" + ia + " " + ic + "/" + ic + " ");
  EXPECT_EQ(room->Number(), 5);

  World_Log.clear();
  World().Run_PendingRoomChange = Run_RoomChangeEnd;
  Event_PerformAll(*room, etOther, 10);
  World().Run_PendingRoomChange = Run_RoomChangeNone;
  EXPECT_EQ(World_Log, "");
}

// A code action sees its arguments in the argument slots, which hold their old values again
// afterwards; a function action leaves Action_Relative as it set it.
TEST_F(EventActionTest, ArgumentsAndTheRelativeFlag) {
  const int32_t obj = AddObject();
  CAction code = CAction::CreateCode("tag(argument0); tag(argument1); relative()");
  ASSERT_TRUE(code.Compile());
  code.act_argumentcount = 2;
  code.act_argtype[0] = code.act_argtype[1] = -1;
  code.act_argvalue[0] = Code_String("a");
  code.act_argvalue[1] = Code_String("b");
  code.act_userelative = code.act_relative = true;
  CAction plain = FunctionAction("relative");
  plain.act_userelative = true;
  plain.act_relative = false;
  CAction expression = FunctionAction("tag");
  expression.act_argumentcount = 1;
  expression.act_argtype[0] = 0;
  expression.act_argcode[0] = std::make_unique<CCode>("argument0", true);
  ASSERT_TRUE(expression.act_argcode[0]->Compile());
  AddActions(obj, etStep, 0, std::move(code), std::move(expression), std::move(plain));
  CInstance* inst = room->AddInstance(0, 0, obj);
  Script().Code_Arguments[0] = Code_String("kept");
  Script().Code_Arguments[1] = Code_Real(0);
  World().Action_Relative = true;
  Event_Perform(inst, inst, etStep, 0);
  EXPECT_EQ(World_Log, "abRkeptr");
  EXPECT_EQ(Script().Code_Arguments[0].str, "kept");
  EXPECT_EQ(Script().Code_Arguments[1].kind, 0);
  EXPECT_FALSE(World().Action_Relative);
  Script().Code_Arguments[0] = Code_Real(0);
}

// A code action without arguments reads the slots as its caller left them and leaves them so;
// Action_Relative is its own while it runs and the caller's again afterwards.
TEST_F(EventActionTest, CodeWithoutArgumentsKeepsTheSlotsAndTheRelativeFlag) {
  const int32_t obj = AddObject();
  CAction code = CAction::CreateCode("tag(argument0); relative()");
  ASSERT_TRUE(code.Compile());
  code.act_userelative = true;
  code.act_relative = false;
  AddActions(obj, etStep, 0, std::move(code));
  CInstance* inst = room->AddInstance(0, 0, obj);
  Script().Code_Arguments[0] = Code_String("outer");
  World().Action_Relative = true;
  Event_Perform(inst, inst, etStep, 0);
  EXPECT_EQ(World_Log, "outerr");
  EXPECT_EQ(Script().Code_Arguments[0].str, "outer");
  EXPECT_TRUE(World().Action_Relative);
  Script().Code_Arguments[0] = Code_Real(0);
}

// A script called by a function action that fails is reported as a run-time error of the action.
TEST_F(EventActionTest, AFailingScriptIsReported) {
  const int32_t obj = AddObject();
  CAction call = FunctionAction("tag");
  call.act_functionid = Code_Function_ScriptBase + 3;
  CAction unknown = TagAction("X");
  unknown.act_functionid = -1;  // its name was not found at load
  AddActions(obj, etStep, 0, std::move(unknown), std::move(call), TagAction("Y"));
  const RScriptWorld saved = Code_Script_World();
  Code_Script_Install({[](int32_t index, CInstance*, CInstance*, int32_t, RValue*, bool, RValue&) {
    Script().Code_ErrorPending = true;
    Script().Code_ErrorText = "In script s" + std::to_string(index) + ":\rbroken";
    return false;
  }});
  Event_Perform(room->AddInstance(0, 0, obj), nullptr, etStep, 0);
  Code_Script_Install(saved);
  EXPECT_EQ(World_Log, "Y");
  EXPECT_NE(Script().Code_ErrorLast.find("action number 2"), std::string::npos)
      << Script().Code_ErrorLast;
  EXPECT_NE(Script().Code_ErrorLast.find("In script s3:\rbroken"), std::string::npos)
      << Script().Code_ErrorLast;
  EXPECT_FALSE(Script().Code_ErrorPending);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);
}

}  // namespace
