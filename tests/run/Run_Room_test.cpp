/*
 * Checks how a game moves between rooms: the order of events, what is carried along, what a
 * restart resets and how errors stop the game. Objects write a tag and the instance id to
 * World_Log for each event; Log() returns and empties it, and Marks() builds the expected text, so
 * whole sequences are compared. Tests call Run_StartGame, Run_ChangeRoom and Run_EndGame directly,
 * while the last fixture goes through the registered built-in functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "functions/Function_Game.h"
#include "run/Event_Library.h"
#include "run/Run_Room.h"
#include "run/World_Context.h"
#include "runner/resources/Room_Main.h"
#include "tests/run/Run_Step_World.h"

namespace {

// fatal() makes a fatal report, as a failing action can.
void Fatal(CInstance*, CInstance*, int32_t, RValue*, RValue&) { Code_Error_Report("boom", true); }

// Objects P (persistent) and Q, both marking create c, game start g, room start s, room end e
// and game end x with their ids. Rooms r0 (P and Q), r1 (persistent, R of Q) and r2 (empty),
// played in that order.
class RoomChangeTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    Code_Function_Add("fatal", Fatal, 0);
    World().Run_CurrentRoom = nullptr;
    World().Room_List.Clear();
    World().Action_LibraryInitCode.clear();
    P = AddObject();
    Q = AddObject();
    World().Object_List.Get(P)->o_persistent = true;
    // Number 0 stands for the create event; the others are numbers of the "other" event type.
    const std::pair<int32_t, const char*> events[] = {
        {0, "c"}, {2, "g"}, {4, "s"}, {5, "e"}, {3, "x"}};
    for (int32_t obj : {P, Q})
      for (const auto& [n, tag] : events)
        AddActions(obj, n == 0 ? etCreate : etOther, n, MarkAction(tag));
    for (const char* name : {"r0", "r1", "r2"})
      World().Room_List.SetName(World().Room_List.AddEmpty(), name);
    // The run-time rooms keep the ids given here, so p, q and r can be used in the expected logs.
    p = Def(0)->AddInstance(10, 10, P)->i_id;
    q = Def(0)->AddInstance(20, 20, Q)->i_id;
    r = Def(1)->AddInstance(30, 30, Q)->i_id;
    Def(1)->r_persistent = true;
    World().Room_Order = {0, 1, 2};
  }
  void TearDown() override {
    World_Reset();
    World().Room_List.Clear();
    World().Room_Order.clear();
    World().Action_LibraryInitCode.clear();
    StepWorldTest::TearDown();
  }

  static CRoom* Def(int32_t i) { return World().Room_List.Get(i); }
  // The log of what happened since the last call.
  static std::string Log() {
    std::string out = World_Log;
    World_Log.clear();
    return out;
  }
  // "tag" + id + " " for each id.
  static std::string Marks(const char* tag, std::initializer_list<int32_t> ids) {
    std::string out;
    for (int32_t id : ids) out += tag + std::to_string(id) + " ";
    return out;
  }
  // The non-marked instances of the current room with the id.
  static std::vector<CInstance*> WithId(int32_t id) {
    // Returns a list rather than one pointer, so that a persistent instance present twice shows up
    // as a size of 2.
    std::vector<CInstance*> out;
    for (int32_t i = 0; i < World().Run_CurrentRoom->Number(); i++) {
      CInstance* inst = World().Run_CurrentRoom->GetInstance(i);
      if (inst->i_id == id && !inst->marked()) out.push_back(inst);
    }
    return out;
  }

  int32_t P = 0, Q = 0, p = 0, q = 0, r = 0;
};

TEST_F(RoomChangeTest, RoomStartRunsCreationCodeCreateEventsGameStartRoomCodeAndRoomStart) {
  Def(0)->GetInstance(1)->i_initcode = "mark('i')";
  // The "r0 " expected in the log is tag r with id 0, not the name of the room: this code runs for
  // none of the placed instances.
  Def(0)->r_code = "mark('r')";
  Run_StartGame();
  // Each instance's creation code comes right before its create event.
  EXPECT_EQ(Log(), Marks("c", {p}) + Marks("i", {q}) + Marks("c", {q}) + Marks("g", {p, q}) +
                       "r0 " + Marks("s", {p, q}));
  EXPECT_EQ(World().Run_CurrentRoomIndex, 0);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);
}

TEST_F(RoomChangeTest, PersistentInstancesAndRoomsCarryOver) {
  Run_StartGame();
  Log();
  // Moved away from its starting x of 10, so that the carried instance can be told from a newly
  // created one.
  WithId(p)[0]->SetPosition(50, 5);
  Run_ChangeRoom(1);  // P comes along without a new create event
  // The room's own instances come first and the carried ones after them, hence r before p. Q is
  // not persistent and stays behind with r0.
  EXPECT_EQ(Log(), Marks("e", {p, q}) + Marks("c", {r}) + Marks("s", {r, p}));
  EXPECT_EQ(World().Run_RoomCopies[0], nullptr);  // r0 is not persistent
  ASSERT_EQ(WithId(p).size(), 1u);
  EXPECT_EQ(WithId(p)[0]->x(), 50);
  EXPECT_TRUE(WithId(q).empty());

  // An x other than the defined 30 shows later whether r1 kept its state.
  WithId(r)[0]->SetPosition(77, 7);
  Run_ChangeRoom(2);
  // r2 is empty, so the carried P is the only instance to get a room start.
  EXPECT_EQ(Log(), Marks("e", {r, p}) + Marks("s", {p}));
  ASSERT_NE(World().Run_RoomCopies[1], nullptr);

  // Back in r1: its state is kept, nothing is created again, and the P it still holds is
  // replaced by the one carried in.
  Run_ChangeRoom(1);
  EXPECT_EQ(Log(), Marks("e", {p}) + Marks("s", {r, p}));
  EXPECT_EQ(WithId(r)[0]->x(), 77);
  EXPECT_EQ(WithId(p).size(), 1u);
}

TEST_F(RoomChangeTest, RestartResetsTheGameStateButKeepsHealthAndCaptions) {
  RWorld& w = World();
  Run_StartGame();
  Run_ChangeRoom(1);
  Log();
  const int32_t v = Code_Variable_GetId("kept_over");
  Variable_SetGlobal(v, 0, Code_Real(3));
  // Each value differs from its default, so the checks after the restart can tell a reset value
  // from a kept one.
  w.Run_Score = 5;
  w.Run_Lives = 3;
  w.Run_CursorSprite = 2;
  w.Run_StepCount = 9;
  w.Run_TransitionKind = 4;
  w.Run_Health = 50;
  w.Run_CaptionScore = "Points: ";

  Run_EndGame();
  // Every instance gets its room end before the first one gets its game end.
  EXPECT_EQ(Log(), Marks("e", {r, p}) + Marks("x", {r, p}));
  EXPECT_TRUE(w.Run_RoomCopies.empty());
  EXPECT_EQ(w.Run_CurrentRoom, nullptr);
  Run_StartGame();
  EXPECT_EQ(Log(), Marks("c", {p, q}) + Marks("g", {p, q}) + Marks("s", {p, q}));
  EXPECT_EQ(w.Run_Score, 0);
  EXPECT_EQ(w.Run_Lives, -1);
  EXPECT_EQ(w.Run_CursorSprite, -1);
  EXPECT_EQ(w.Run_StepCount, 0);
  EXPECT_EQ(w.Run_TransitionKind, 0);
  EXPECT_EQ(w.Run_Health, 50);
  EXPECT_EQ(w.Run_CaptionScore, "Points: ");
  RValue value;
  // The variable set before the restart no longer has a value.
  EXPECT_FALSE(Variable_GetGlobal(v, 0, value));
  EXPECT_EQ(w.Run_CurrentRoom->Number(),
            2);  // the persistent P of the old game stayed behind
  Run_ChangeRoom(1);
  EXPECT_EQ(Log(), Marks("e", {p, q}) + Marks("c", {r}) + Marks("s", {r, p}));  // r1 is fresh again
}

TEST_F(RoomChangeTest, CreationCodeErrorsAreReportedAndTheRoomStartGoesOn) {
  const struct {
    const char* instanceCode;
    const char* roomCode;
    std::string report;
  } cases[] = {
      {"if (", "",
       "COMPILATION ERROR in creation code for instance " + std::to_string(p) + " in room r0\r"},
      {"y = undefined_name", "",
       "EXECUTION ERROR in creation code for instance " + std::to_string(p) + " in room r0\r"},
      {"", "if (", "COMPILATION ERROR in creation code of room r0\r"},
      {"", "y = undefined_name", "EXECUTION ERROR in creation code of room r0\r"},
  };
  // "if (" does not compile, while "y = undefined_name" compiles and fails when it runs, so both
  // kinds of error are tried for the instance code and for the room code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    Def(0)->GetInstance(0)->i_initcode = c.instanceCode;
    Def(0)->r_code = c.roomCode;
    Script().Code_ErrorLast.clear();
    Run_StartGame();
    // rfind from position 0 can match at the very start alone, so this checks how the report
    // begins and leaves the details after it open.
    EXPECT_EQ(Script().Code_ErrorLast.rfind(c.report, 0), 0u) << Script().Code_ErrorLast;
    EXPECT_NE(Log().find(Marks("s", {p, q})), std::string::npos);
    EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);
    Run_EndGame();
  }
}

TEST_F(RoomChangeTest, RoomsThatDoNotExistAreRefusedWithAFatalError) {
  const struct {
    void (*request)();
    const char* message;
  } cases[] = {
      {[] { Run_ChangeRoom(7); }, "Unexisting room number: 7"},
      {[] { Run_ChangeRoom(-250); }, "Unexisting room number: -250"},
      {[] { Room_Goto(3, 0); }, "Unexisting room number: 3"},
      {[] { Room_GotoPrevious(0); }, "Moving to previous room before the first room."},
      {[] {
         // Moves just the index to the last room of the order. r0 stays the current room, so the
         // check that nothing was left holds for this case too.
         World().Run_CurrentRoomIndex = 2;
         Room_GotoNext(0);
       },
       "Moving to next room after the last room."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Run_StartGame();
    CRoom* start = World().Run_CurrentRoom;
    Log();
    c.request();
    EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);
    const std::string last = Script().Code_ErrorLast;
    // Compares the end of the report, whatever text stands before the message.
    EXPECT_EQ(last.substr(last.size() - std::string(c.message).size()), c.message);
    EXPECT_EQ(World().Run_CurrentRoom, start);  // nothing was left
    EXPECT_EQ(Log(), "");
    // The abort flag and the fatal code would carry over into Run_EndGame and the next case.
    Script().Code_Aborting = false;
    World().Run_PendingRoomChange = Run_RoomChangeNone;
    Run_EndGame();
  }
  World().Room_Order.clear();  // no first room
  Run_StartGame();
  EXPECT_EQ(World().Run_CurrentRoom, nullptr);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);
}

TEST_F(RoomChangeTest, AFatalErrorInRoomEndGameEndOrLibraryCodeStopsTheGame) {
  RWorld& w = World();
  // 5 is the room end event and 3 the game end event, as in the fixture's table.
  const struct {
    int32_t event;  // the other event of Q that fails; -1 the library code fails to compile
  } cases[] = {{5}, {3}, {-1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Added after the marking action and to Q alone, so P's events run normally.
    if (c.event >= 0)
      AppendAction(*w.Object_List.Get(Q)->CreateEvent(etOther, c.event), FunctionAction("fatal"));
    else
      w.Action_LibraryInitCode = {"x = ("};
    // The library case already fails here, before any room is entered.
    Run_StartGame();
    if (c.event == 5) Run_ChangeRoom(1);
    if (c.event == 3) {
      // Q's game end event replaces this code with the fatal one, and the Run_StartGame that
      // follows must respect it instead of starting over.
      w.Run_PendingRoomChange = Run_RoomChangeRestart;  // a restart
      Run_EndGame();
      Run_StartGame();
    }
    EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
    EXPECT_EQ(w.Run_CurrentRoom, nullptr);
    // No create event for r means that r1 was never entered.
    EXPECT_EQ(World_Log.find("c" + std::to_string(r)), std::string::npos);
    // The failing action and library code would spoil the next case, so the fixture is rebuilt by
    // hand. Ending on SetUp leaves a world for the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

// The room and game built-ins through the function table.
class RoomBuiltInTest : public RoomChangeTest {
 protected:
  void SetUp() override {
    RoomChangeTest::SetUp();
    Function_Game_Register();
    World().Room_List.AddEmpty();
    // The playing order differs from the order of the indices, so code that merely added 1 to the
    // index would fail. Room 0 stands in the middle and has a neighbour on each side; room 3
    // exists but is not played.
    World().Room_Order = {2, 0, 1};
    World().Run_CurrentRoomIndex = 0;
  }
  static double Call(const std::string& name, std::vector<RValue> args = {}) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, id)) << name;
    const RFunction& f = Script().Code_Function_Table[static_cast<size_t>(id)];
    EXPECT_EQ(f.f_argnumb, static_cast<int32_t>(args.size())) << name;
    RValue result;
    // The routine gets a bare pointer to its arguments, so the list is padded to 16 values;
    // f_argnumb still gives the real count.
    args.resize(16);
    f.f_routine(nullptr, nullptr, f.f_argnumb, args.data(), result);
    return result.val;
  }
};

TEST_F(RoomBuiltInTest, NeighboursInTheRoomOrder) {
  const struct {
    const char* name;
    double room, result;
  } cases[] = {
      {"room_next", 2, 0},     {"room_next", 0, 1},       {"room_next", 1, -1},
      {"room_next", 5, -1},    {"room_previous", 2, -1},  {"room_previous", 0, 2},
      {"room_previous", 1, 0}, {"room_previous", -1, -1},
  };
  // In the order 2, 0, 1 the room after 0 is 1 and the one before it is 2. Past either end, or for
  // a room not in the order, such as 5, the answer is -1.
  for (const auto& c : cases)
    EXPECT_EQ(Call(c.name, {Code_Real(c.room)}), c.result) << c.name << " " << c.room;
}

TEST_F(RoomBuiltInTest, RequestsSetThePendingChange) {
  RWorld& w = World();
  // Not a default value, so the check at the end shows that no request touched the transition.
  w.Run_TransitionKind = 6;
  const struct {
    const char* name;
    std::vector<RValue> args;
    int32_t pending;
  } cases[] = {
      {"room_goto", {Code_Real(1.5)}, 2},  // rounded, halves to even
      {"room_goto_next", {}, 1},
      {"room_goto_previous", {}, 2},
      {"room_restart", {}, 0},
      {"game_end", {}, -100},
      {"game_restart", {}, -200},
  };
  for (const auto& c : cases) {
    // Each request is made twice: once with nothing pending, where it must set its code, and once
    // after a fatal stop, where it must not.
    w.Run_PendingRoomChange = Run_RoomChangeNone;
    Call(c.name, c.args);
    EXPECT_EQ(w.Run_PendingRoomChange, c.pending) << c.name;
    // After a fatal error no request takes the stop's place: the game only ends.
    w.Run_PendingRoomChange = Run_RoomChangeFatal;
    Call(c.name, c.args);
    EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal) << c.name;
  }
  w.Run_PendingRoomChange = Run_RoomChangeFatal;
  Call("game_load", {Code_String("saved.sav")});
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
  EXPECT_EQ(w.Run_TransitionKind, 6);
  EXPECT_EQ(Script().Code_ErrorLast, "");
  // Gives nothing to compare; the test just needs it to return.
  Call("sleep", {Code_Real(0)});
}

}  // namespace
