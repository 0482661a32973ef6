#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "run/Event_Action.h"
#include "run/Event_Retire.h"
#include "run/Run_Dispatch.h"
#include "run/Run_Handle_Interaction.h"
#include "run/Run_Handle_Others.h"
#include "run/Run_Step.h"
#include "run/World_Context.h"
#include "runner/resources/Path_Main.h"
#include "tests/run/Run_Step_World.h"

namespace {

class RunStepTest : public StepWorldTest {};

// One event per phase of the step, each tagging its letter: begin step B, time line T, alarm A,
// key held K, mouse M, step S, outside room O, collision C, end step E, animation end N.
TEST_F(RunStepTest, PhasesRunInOrderAndAPendingChangeEndsTheStep) {
  RWorld& w = World();
  const struct {
    const char* stopAt;  // the letter whose event asks for a room change; "" none
    const char* log;
  } cases[] = {
      {"B", "B"},      {"T", "BT"},      {"A", "BTA"},      {"K", "BTAK"},      {"M", "BTAKM"},
      {"S", "BTAKMS"}, {"O", "BTAKMSO"}, {"C", "BTAKMSOC"}, {"E", "BTAKMSOCE"}, {"", "BTAKMSOCEN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    TearDown();
    SetUp();
    const int32_t actor = AddSpriteObject(true), partner = AddSpriteObject(true);
    auto actions = [&](const std::string& tag) {
      std::vector<CAction> list;
      list.push_back(TagAction(tag));
      if (tag == c.stopAt) list.push_back(FunctionAction("stop"));
      return list;
    };
    const struct {
      int32_t type, number;
      const char* tag;
    } events[] = {
        {etStep, 1, "B"}, {etAlarm, 0, "A"}, {etKeyboard, 65, "K"},       {etMouse, 53, "M"},
        {etStep, 0, "S"}, {etOther, 0, "O"}, {etCollision, partner, "C"}, {etStep, 2, "E"},
        {etOther, 7, "N"}};
    for (const auto& e : events) AddActions(actor, e.type, e.number, actions(e.tag));
    const int32_t tl = w.TimeLine_List.AddEmpty();
    w.TimeLine_List.Get(tl)->AddMoment(0);
    for (CAction& a : actions("T"))
      AppendAction(*w.TimeLine_List.Get(tl)->GetEvent(0), std::move(a));
    Object_BuildEventLists();

    CInstance* a = room->AddInstance(-100, -100, actor);  // outside the room, over the partner
    room->AddInstance(-100, -100, partner);
    a->SetAlarm(0, 1);
    a->i_timelineindex = tl;
    a->i_timelinerunning = true;
    a->SetHSpeed(2);
    input.FormKeyDown(65, false);
    input.FormMouseDown(1);

    Run_Step();
    const bool completed = *c.stopAt == 0;
    EXPECT_EQ(World_Log, c.log);
    EXPECT_EQ(w.Run_StepCount, completed ? 1 : 0);
    EXPECT_EQ(IO_CheckKeyPressed(65), !completed);  // an ended step keeps its input edges
    EXPECT_EQ(a->i_xprevious, -100);
  }
}

TEST_F(RunStepTest, StepsRememberPreviousPositionsMoveRemoveDestroyedAndSortByDepth) {
  RWorld& w = World();
  const int32_t obj = AddSpriteObject(false);
  Object_BuildEventLists();
  CInstance* a = room->AddInstance(10, 20, obj);
  room->AddInstance(0, 0, obj)->SetMarked(true);
  CInstance* deep = room->AddInstance(0, 0, obj);
  deep->SetDepth(5);
  a->SetHSpeed(3);
  a->SetVSpeed(-1);
  Run_Step();
  EXPECT_EQ(room->Number(), 2);
  EXPECT_EQ(room->GetInstance(0), deep);  // drawing sorted them for the next step
  EXPECT_EQ(a->i_xprevious, 10);
  EXPECT_EQ(a->i_yprevious, 20);
  EXPECT_EQ(a->x(), 13);
  EXPECT_EQ(a->y(), 19);
  EXPECT_EQ(w.Run_StepCount, 1);
  w.Run_StepCount = INT32_MAX;  // a very long run, or a loaded save, wraps as a 32-bit count
  Run_Step();
  EXPECT_EQ(w.Run_StepCount, INT32_MIN);
}

// The motion walk passes over what cannot move, but an instance set moving by an end-of-path
// event ahead of it moves in the same walk, and one behind it in the next.
TEST_F(RunStepTest, MotionMovesWhatMovesWhenTheWalkReachesIt) {
  RWorld& w = World();
  static CInstance *Ahead, *Behind;
  Code_Function_Add(
      "push",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        Ahead->SetHSpeed(5);
        Behind->SetGravity(1);
      },
      0);
  const int32_t obj = AddSpriteObject(false);
  AddActions(obj, etOther, 8, FunctionAction("push"));
  Object_BuildEventLists();
  w.Path_List.Clear();
  const int32_t line = w.Path_List.AddEmpty();
  w.Path_List.Get(line)->SetClosed(false);
  w.Path_List.Get(line)->AddPoint(0, 0, 100);
  w.Path_List.Get(line)->AddPoint(10, 0, 100);
  Behind = room->AddInstance(100, 100, obj);
  CInstance* pathed = room->AddInstance(0, 0, obj);
  Ahead = room->AddInstance(200, 100, obj);
  CInstance* still = room->AddInstance(300, 100, obj);
  CInstance* falling = room->AddInstance(400, 100, obj);
  falling->SetGravity(0.5);
  pathed->Assign_Path(line, 20, 1, 0, true, 0);  // past its end in one step
  Run_Step();
  EXPECT_EQ(pathed->x(), 10);
  EXPECT_EQ(pathed->pathindex(), -1);
  EXPECT_EQ(Ahead->x(), 205);
  EXPECT_EQ(Behind->y(), 100);
  EXPECT_EQ(falling->y(), 100.5);
  EXPECT_EQ(still->x(), 300);
  EXPECT_EQ(still->y(), 100);
  Run_Step();
  EXPECT_EQ(Behind->y(), 101);
  EXPECT_EQ(pathed->x(), 10);
  w.Path_List.Clear();
}

TEST_F(RunStepTest, WithoutARoomAStepDoesNothing) {
  World().Run_CurrentRoom = nullptr;
  Run_Step();
  EXPECT_EQ(World().Run_StepCount, 0);
}

TEST_F(RunStepTest, AlarmsCountDownOnlyForObjectsWithTheAlarmEvent) {
  const int32_t withAlarm = AddObject(), without = AddObject();
  AddActions(withAlarm, etAlarm, 3, MarkAction("A"));
  Object_BuildEventLists();
  const int32_t starts[] = {1, 0, -1, 3};
  std::vector<CInstance*> insts;
  for (int32_t s : starts) {
    insts.push_back(room->AddInstance(0, 0, withAlarm));
    insts.back()->SetAlarm(3, s);
  }
  CInstance* other = room->AddInstance(0, 0, without);
  other->SetAlarm(3, 1);
  std::string fired;
  for (int step = 1; step <= 4; step++) {
    World_Log.clear();
    Run_HandleAlarms(*room);
    fired += std::to_string(step) + ":" + World_Log + "|";
  }
  const int32_t first = insts[0]->i_id, last = insts[3]->i_id;
  EXPECT_EQ(fired, "1:A" + std::to_string(first) + " |2:|3:A" + std::to_string(last) + " |4:|");
  EXPECT_EQ(insts[0]->GetAlarm(3), -1);
  EXPECT_EQ(insts[1]->GetAlarm(3), -1);  // 0 became -1 without firing
  EXPECT_EQ(insts[2]->GetAlarm(3), -1);
  EXPECT_EQ(other->GetAlarm(3), 1);
}

TEST_F(RunStepTest, TimeLinesPerformTheMomentsPassed) {
  const int32_t obj = AddObject();
  const int32_t tl = World().TimeLine_List.AddEmpty();
  CTimeLine& line = *World().TimeLine_List.Get(tl);
  for (int32_t step : {0, 2, 3}) {
    line.AddMoment(step);
    AppendAction(*line.GetEvent(line.Find(step)), TagAction(std::to_string(step)));
  }
  const struct {
    double position, speed;
    bool loop;
    const char* log;
    double after;  // the position after three steps
  } cases[] = {
      {0, 1, false, "0|-|2|", 3},       // moment 0 in the first step
      {0, 2.5, false, "02|3|-|", 7.5},  // every moment with old <= step < new
      {0, 2, true, "0|23|0|", 2},       // past the last moment, back to 0
      {3, -1, false, "3|2|-|", 0},      // backwards: new < step <= old, highest first
      {3, -2, true, "32|0|32|", 1},     // below 0, back to the last moment's step
      {0, 0, false, "-|-|-|", 0},       // speed 0 runs nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    CInstance* inst = room->AddInstance(0, 0, obj);
    inst->i_timelineindex = tl;
    inst->i_timelinerunning = true;
    inst->i_timelineposition = c.position;
    inst->i_timelinespeed = c.speed;
    inst->i_timelineloop = c.loop;
    std::string log;
    for (int i = 0; i < 3; i++) {
      World_Log.clear();
      Run_HandleTimeLines(*room);
      log += (World_Log.empty() ? "-" : World_Log) + "|";
    }
    EXPECT_EQ(log, c.log);
    EXPECT_DOUBLE_EQ(inst->i_timelineposition, c.after);
    room->ClearInstances();
  }
}

// The time-line phase is skipped while no time line has a moment: one that gains its first moment
// earlier in the same step is still advanced in that step.
void AddMomentZero(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  CTimeLine& line = *World().TimeLine_List.Get(0);
  line.AddMoment(0);
  AppendAction(*line.GetEvent(0), TagAction("T"));
}

TEST_F(RunStepTest, ATimeLineGainingAMomentInTheStepRunsItInThatStep) {
  Code_Function_Add("add_moment_zero", AddMomentZero, 0);
  const int32_t obj = AddObject();
  AddActions(obj, etStep, 1, TagAction("B"), FunctionAction("add_moment_zero"));
  Object_BuildEventLists();
  const int32_t tl = World().TimeLine_List.AddEmpty();
  CInstance* inst = room->AddInstance(0, 0, obj);
  inst->i_timelineindex = tl;
  inst->i_timelinerunning = true;
  Run_HandleTimeLines(*room);  // no moment anywhere: nothing moves
  EXPECT_EQ(inst->i_timelineposition, 0);
  Run_Step();
  EXPECT_EQ(World_Log, "BT");
  EXPECT_EQ(inst->i_timelineposition, 1);
}

// An event given to other objects while a phase walks the objects listed for it (as
// object_event_add does): the phase goes on with the objects it started with.
TEST_F(RunStepTest, EventsAddedDuringAPhaseLeaveItsWalkWhole) {
  static int32_t later = -1;
  Code_Function_Add(
      "add_step_events",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        for (int32_t obj = later; obj < later + 8; obj++)
          World().Object_List.Get(obj)->CreateEvent(etStep, 0)->AddCodeAction("");
        Object_BuildEventLists();
      },
      0);
  const int32_t first = AddObject(), second = AddObject();
  later = AddObject();
  for (int i = 1; i < 8; i++) AddObject();
  AddActions(first, etStep, 0, TagAction("A"), FunctionAction("add_step_events"));
  AddActions(second, etStep, 0, TagAction("B"));
  Object_BuildEventLists();
  room->AddInstance(0, 0, first);
  room->AddInstance(0, 0, second);
  Run_HandleStep(*room, 0);
  EXPECT_EQ(World_Log, "AB");
  EXPECT_EQ(Run_ListedObjects(etStep, 0).size(), 10u);
}

// An object that inherited its step event gets one of its own from its first instance's step:
// the next instance runs the new one.
TEST_F(RunStepTest, AnEventGivenToAnObjectInItsPhaseRunsForItsNextInstances) {
  static int32_t child = -1;
  Code_Function_Add(
      "own_step",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        AppendAction(*World().Object_List.Get(child)->CreateEvent(etStep, 0), TagAction("C"));
        Object_BuildEventLists();
      },
      0);
  const int32_t parent = AddObject();
  child = AddObject(parent);
  AddActions(parent, etStep, 0, TagAction("P"), FunctionAction("own_step"));
  Object_BuildEventLists();
  room->AddInstance(0, 0, child);
  room->AddInstance(0, 0, child);
  Run_HandleStep(*room, 0);
  EXPECT_EQ(World_Log, "PC");
}

// The first instance's inherited step deletes the parent it came from (as object_delete does):
// the next instance finds no step event any more.
TEST_F(RunStepTest, AnObjectDeletedInItsPhaseGivesItsNextInstancesNoEvent) {
  static int32_t parent = -1;
  Code_Function_Add(
      "delete_parent",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        Event_RetireValue(std::move(*World().Object_List.Get(parent)));  // its event is running
        World().Object_List.Delete(parent);
      },
      0);
  parent = AddObject();
  const int32_t child = AddObject(parent);
  AddActions(parent, etStep, 0, TagAction("P"), FunctionAction("delete_parent"));
  Object_BuildEventLists();
  room->AddInstance(0, 0, child);
  room->AddInstance(0, 0, child);
  Run_HandleStep(*room, 0);
  EXPECT_EQ(World_Log, "P");
}

// A plain code action compiled for a test's event.
CAction CompiledCode(const std::string& code) {
  CAction a = CAction::CreateCode(code);
  EXPECT_TRUE(a.Compile());
  return a;
}

// The step walk of an object's instances: each runs its object's event in that object's context,
// one whose object was changed meanwhile (the second, by the first) its new object's, and the
// context and the relative flag are the caller's again afterwards.
TEST_F(RunStepTest, TheStepWalkRunsEachInstanceInItsObjectsContext) {
  RWorld& w = World();
  static CInstance* changed = nullptr;
  static int32_t other = -1;
  Code_Function_Add(
      "change_next",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        if (changed->objectindex() != other) changed->SetObjectIndex(other);
      },
      0);
  const int32_t first = AddSpriteObject(false);
  other = AddSpriteObject(false);
  AddActions(first, etStep, 0, CompiledCode("context(); who(); change_next()"));
  AddActions(other, etStep, 0, CompiledCode("tag('o'); context()"));
  Object_BuildEventLists();
  CInstance* a = room->AddInstance(0, 0, first);
  changed = room->AddInstance(0, 0, first);
  CInstance* c = room->AddInstance(0, 0, first);
  w.Run_EventObject = 7;
  w.Run_EventType = 8;
  w.Run_EventNumber = 9;
  w.Action_Relative = true;
  Run_HandleStep(*room, 0);
  const auto who = [](const CInstance* i) {
    return std::to_string(i->i_id) + "/" + std::to_string(i->i_id) + " ";
  };
  const std::string own = std::to_string(first) + ",3,0 ";
  EXPECT_EQ(World_Log, own + who(a) + "o" + std::to_string(other) + ",3,0 " + own + who(c));
  EXPECT_EQ(w.Run_EventObject, 7);
  EXPECT_EQ(w.Run_EventType, 8);
  EXPECT_EQ(w.Run_EventNumber, 9);
  EXPECT_TRUE(w.Action_Relative);
}

// A step whose code gives its own event one more action (the second instance's) runs that action
// straight after; a room change asked for in the walk (the third's) ends it at that instance.
TEST_F(RunStepTest, TheStepWalkFollowsItsEventAndEndsAtAPendingChange) {
  static int32_t obj = -1, runs = 0;
  runs = 0;
  Code_Function_Add(
      "grow",
      [](CInstance*, CInstance*, int32_t, RValue*, RValue&) {
        if (++runs == 2) {
          AppendAction(*World().Object_List.Get(obj)->CreateEvent(etStep, 0), TagAction("+ "));
          Object_BuildEventLists();
        }
        if (runs == 3) World().Run_PendingRoomChange = 5;
      },
      0);
  obj = AddSpriteObject(false);
  AddActions(obj, etStep, 0, CompiledCode("mark('s'); grow()"));
  Object_BuildEventLists();
  std::string expected;
  for (int i = 0; i < 4; i++) {
    const CInstance* inst = room->AddInstance(0, 0, obj);
    if (i < 3) expected += "s" + std::to_string(inst->i_id) + (i == 1 ? " + " : " ");
  }
  Run_HandleStep(*room, 0);
  EXPECT_EQ(World_Log, expected);
}

// Every keyboard, key press, key release and mouse number has an event writing "type,number".
class InputEventTest : public RunStepTest {
 protected:
  void SetUp() override {
    RunStepTest::SetUp();
    obj = AddSpriteObject(true);
    for (int32_t t : {etKeyboard, etKeyPress, etKeyRelease, etMouse})
      for (int32_t n = 0; n <= 128; n++) AddActions(obj, t, n, FunctionAction("event"));
    Object_BuildEventLists();
    mx = GR_Window_Views_Mouse_Get_X();
    my = GR_Window_Views_Mouse_Get_Y();
    inst = room->AddInstance(mx, my, obj);  // under the mouse
    World().Run_MouseX = mx;
    World().Run_MouseY = my;
  }
  // The events the phase performed.
  std::string Events(void (*phase)(CRoom&)) {
    World_Log.clear();
    phase(*room);
    if (!World_Log.empty()) World_Log.pop_back();
    return World_Log;
  }
  int32_t obj = 0, mx = 0, my = 0;
  CInstance* inst = nullptr;
};

TEST_F(InputEventTest, KeyEventNumbers) {
  const struct {
    std::vector<int> down, up;
    bool held;  // the keys went down in an earlier step
    const char* events;
  } cases[] = {
      {{}, {}, false, "5,0 9,0 10,0"},
      {{65}, {}, false, "5,65 5,1 9,65 9,1 10,0"},
      {{65}, {}, true, "5,65 5,1 9,0 10,0"},
      {{65}, {65}, false, "5,65 5,1 9,65 9,1 10,65 10,1"},  // pressed and released between steps
      {{65, 37}, {}, false, "5,37 5,65 5,1 9,37 9,65 9,1 10,0"},
      {{200}, {}, false, "5,1 9,1 10,0"},  // no row for 200, but any key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    IO_Clear();
    for (int k : c.down) input.FormKeyDown(k, false);
    if (c.held) IO_ClearStepInput();
    for (int k : c.up) input.FormKeyUp(k);
    EXPECT_EQ(Events(Run_HandleKeyboard), c.events);
  }
}

TEST_F(InputEventTest, MouseEventNumbers) {
  const struct {
    std::vector<int> down, up;
    int wheel;
    const char* events;
  } cases[] = {
      {{}, {}, 0, "6,3"},
      {{1}, {}, 0, "6,0 6,50 6,4 6,12 6,53"},
      {{1, 2}, {}, 0, "6,0 6,50 6,1 6,51 6,4 6,12 6,53 6,5 6,12 6,54"},
      {{3}, {3}, 0, "6,2 6,52 6,6 6,12 6,55 6,9 6,13 6,58"},
      {{}, {}, 1, "6,3 6,60"},
      {{}, {}, -1, "6,3 6,61"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    IO_Clear();
    for (int b : c.down) input.FormMouseDown(b);
    for (int b : c.up) input.FormMouseUp(b);
    if (c.wheel > 0) input.FormMouseWheelUp();
    if (c.wheel < 0) input.FormMouseWheelDown();
    EXPECT_EQ(Events(Run_HandleMouse), c.events);
  }
}

TEST_F(InputEventTest, LocalMouseEventsNeedTheInstanceUnderTheMouse) {
  World().Run_MouseX = mx + 100;  // the mouse came in from outside: enter
  EXPECT_EQ(Events(Run_HandleMouse), "6,3 6,10");
  inst->SetPosition(mx + 100, my);  // it left the instance, which now lies elsewhere
  World().Run_MouseX = mx + 100;
  EXPECT_EQ(Events(Run_HandleMouse), "6,11");
  input.FormMouseDown(1);
  EXPECT_EQ(Events(Run_HandleMouse), "6,50 6,12 6,53");
}

TEST_F(InputEventTest, JoystickReadsAreGlobalMouseEvents) {
  EXPECT_EQ(Events(Run_HandleJoystick), "");  // no joystick can be read
  EXPECT_EQ(Events([](CRoom& r) { Run_HandleJoystickState(r, 0, {0, 30000, 0}); }), "6,16");
  EXPECT_EQ(Events([](CRoom& r) {
              Run_HandleJoystickState(r, 1, {65535, 44000, 0x85});
            }),
            "6,32 6,36 6,38 6,43");
  EXPECT_EQ(Events([](CRoom& r) { Run_HandleJoystickState(r, 1, {20000, 0, 0}); }), "6,33");
}

TEST_F(RunStepTest, OutsideAndBoundaryEventsOfTheRoomAndItsViews) {
  const int32_t boxed = AddSpriteObject(true), point = AddSpriteObject(false);
  for (int32_t obj : {boxed, point})
    for (int32_t n : {0, 1, 40, 41, 50, 51})
      AddActions(obj, etOther, n, MarkAction(std::to_string(n) + ":"));
  Object_BuildEventLists();
  room->r_width = 100;
  room->r_height = 100;
  CView& view = *room->GetView(1);
  view.visible = true;
  view.xview = 50;
  view.yview = 0;
  view.wview = 50;
  view.hview = 50;
  const struct {
    int32_t obj;
    double x, y;
    const char* marks;  // the event numbers, the id left out
  } cases[] = {
      {boxed, 10, 60, "41: 51:"},         // inside the room, outside view 1
      {boxed, 90, 10, "1: 51:"},          // across the room's right edge and the view's
      {boxed, 101, 10, "0: 1: 41: 51:"},  // beyond the right edge: the box lies outside all
      {boxed, 84, 34, ""},                // 84..99 x 34..49: inside both
      {point, 100, 100, "41: 51:"},       // the edges count as inside
      {point, 100.5, 50, "0: 1: 41: 51:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marks);
    room->ClearInstances();
    CInstance* inst = room->AddInstance(c.x, c.y, c.obj);
    World_Log.clear();
    room->r_enableviews = true;
    Run_HandleOtherEvents(*room);
    std::string marks, id = std::to_string(inst->i_id) + " ";
    for (size_t at = 0; (at = World_Log.find(id)) != std::string::npos;)
      World_Log.replace(at, id.size(), " ");
    marks = World_Log.empty() ? "" : World_Log.substr(0, World_Log.size() - 1);
    EXPECT_EQ(marks, c.marks);
    // With views disabled the view passes perform nothing.
    World_Log.clear();
    room->r_enableviews = false;
    Run_HandleOtherEvents(*room);
    EXPECT_EQ(World_Log.find("41:"), std::string::npos);
  }
}

TEST_F(RunStepTest, AnimationEndWhenTheImagePassesTheLastSubImage) {
  const int32_t sprite = AddSpriteObject(true), none = AddSpriteObject(false);
  for (int32_t obj : {sprite, none}) AddActions(obj, etOther, 7, MarkAction("N"));
  Object_BuildEventLists();
  CInstance* a = room->AddInstance(0, 0, sprite);
  CInstance* b = room->AddInstance(0, 0, none);
  a->i_imagespeed = 0.5;
  Run_HandleAnimation(*room);
  EXPECT_EQ(World_Log, "N" + std::to_string(b->i_id) + " ");  // no sprite: every step
  Run_HandleAnimation(*room);
  EXPECT_EQ(World_Log, "N" + std::to_string(b->i_id) + " N" + std::to_string(a->i_id) + " N" +
                           std::to_string(b->i_id) + " ");
  EXPECT_EQ(a->i_imageindex, 0);
}

// While no object has the event the images still advance; once a parent gains it and the lists
// are rebuilt, its children's instances get it.
TEST_F(RunStepTest, AnimationEndComesOnceAnAncestorGainsIt) {
  const int32_t parent = AddSpriteObject(false), child = AddSpriteObject(false);
  Object_BuildEventLists();
  CInstance* inst = room->AddInstance(0, 0, child);
  CEventPerformer ends(etOther, 7);
  EXPECT_FALSE(ends.Any());
  Run_HandleAnimation(*room);
  EXPECT_EQ(World_Log, "");
  EXPECT_EQ(inst->i_imageindex, 1);
  AddActions(parent, etOther, 7, MarkAction("N"));
  World().Object_List.Get(child)->o_parent = parent;
  Object_BuildEventLists();
  EXPECT_TRUE(ends.Any());
  Run_HandleAnimation(*room);
  EXPECT_EQ(World_Log, "N" + std::to_string(inst->i_id) + " ");
  EXPECT_EQ(inst->i_imageindex, 2);
}

// Without a sprite the image number is 0: the event comes when floor(imageindex) >= 0, also for
// an index just below 0 (no), one that is not a number or infinite (yes).
TEST_F(RunStepTest, AnimationEndAtTheEdgesOfTheImageIndex) {
  const int32_t none = AddSpriteObject(false);
  AddActions(none, etOther, 7, MarkAction("N"));
  Object_BuildEventLists();
  const struct {
    double index;
    bool fires;
  } cases[] = {{-0.5, false},        {-1e-300, false}, {0, true},         {0.99, true},
               {std::nan(""), true}, {HUGE_VAL, true}, {-HUGE_VAL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    CInstance* inst = room->AddInstance(0, 0, none);
    inst->i_imageindex = c.index;
    inst->i_imagespeed = 0;
    World_Log.clear();
    Run_HandleAnimation(*room);
    EXPECT_EQ(World_Log, c.fires ? "N" + std::to_string(inst->i_id) + " " : "");
    inst->SetMarked(true);
    room->RemoveMarked();
  }
}

TEST_F(RunStepTest, TriggersOfTheMomentFireWhereTheirConditionHolds) {
  const int32_t obj = AddObject();
  const struct {
    int32_t moment;
    const char* condition;
  } triggers[] = {
      {1, "return 1"}, {1, "return 0.4"}, {0, "return 'yes'"}, {0, "return undefined_name"}};
  for (const auto& t : triggers) {
    const int32_t ind = World().Trigger_List.AddEmpty();
    CTrigger& trigger = *World().Trigger_List.Get(ind);
    trigger.i_name = "t" + std::to_string(ind);
    trigger.i_moment = t.moment;
    trigger.i_condition = t.condition;
    ASSERT_TRUE(trigger.Prepare());
    AddActions(obj, etTrigger, ind, MarkAction(trigger.i_name + ":"));
  }
  AddActions(obj, etStep, 1, MarkAction("B"));
  Object_BuildEventLists();
  CInstance* inst = room->AddInstance(0, 0, obj);
  const std::string id = std::to_string(inst->i_id) + " ";
  Run_HandleStep(*room, 1);
  EXPECT_EQ(World_Log, "t0:" + id + "B" + id);
  EXPECT_EQ(Script().Code_ErrorLast, "");
  World_Log.clear();
  Run_HandleStep(*room,
                 0);  // a string is no truth; a failing condition is reported and the step goes on
  EXPECT_EQ(World_Log, "");
  EXPECT_EQ(Script().Code_ErrorLast.rfind("ERROR in trigger t3\r\n", 0), 0u)
      << Script().Code_ErrorLast;
}

}  // namespace
