// The main loop over a small game held in memory: two rooms of one object whose events log
// themselves, run on a fake clock.
#include "run/Run_Main.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "code/Script_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/window/Window.h"
#include "run/IO_Main.h"
#include "run/Run_Room.h"
#include "run/Run_Timing.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/resources/Room_Main.h"
#include "tests/run/Event_World.h"

namespace fs = std::filesystem;

namespace {

int64_t fake_now = 0;
int waits = 0;
int steps = 0;        // step events performed
int end_after = -1;   // the step event that asks for the end of the game
int throw_from = -1;  // step events from this one on raise an exception

// count(): one step event; game_end at end_after; an exception from throw_from on.
void Main_Count(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  // Counted before anything else, so that a step that throws still shows in the total.
  steps++;
  if (steps == end_after) World().Run_PendingRoomChange = Run_RoomChangeEnd;
  if (steps > 1000) World().Run_Running = false;  // a loop that no longer pumps would never end
  if (throw_from >= 0 && steps >= throw_from) throw std::runtime_error("step fault");
}
// pause(): the debugger's Pause.
void Main_Pause(CInstance*, CInstance*, int32_t, RValue*, RValue&) { Run_Pause(); }
// fatal(): what a fatal error report asks for.
void Main_Fatal(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  World().Run_PendingRoomChange = Run_RoomChangeFatal;
}

class RunMain : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Code_Function_Add("count", Main_Count, 0);
    Code_Function_Add("fatal", Main_Fatal, 0);
    Code_Function_Add("pause", Main_Pause, 0);
    saved_clock = World().Run_Clock;
    // The clock is a pair of functions: read the time, and wait n microseconds. Waiting just moves
    // fake_now on, so seconds of game time pass at once and the total can be checked exactly.
    World().Run_Clock = {[] { return fake_now; },
                         [](int64_t n) {
                           waits++;
                           fake_now += n;
                         }};
    fake_now = 0;
    waits = steps = 0;
    end_after = throw_from = -1;
    World().Run_CurrentRoom = nullptr;
    World().Run_AutomaticDraw = false;
    obj = AddObject();
    // Event type 7 logs game start, game end, room start and room end under numbers 2 to 5. Type 3
    // is the step event, which counts and logs nothing.
    AddActions(obj, 7, 2, TagAction("gs "));
    AddActions(obj, 7, 3, TagAction("ge "));
    AddActions(obj, 7, 4, TagAction("rs "));
    AddActions(obj, 7, 5, TagAction("re "));
    AddActions(obj, 3, 0, FunctionAction("count"));
    World().Room_List.Clear();
    for (int i = 0; i < 2; i++)
      World().Room_List.Get(World().Room_List.AddEmpty())->AddInstance(8, 8, obj);
    World().Room_Order = {0, 1};
  }
  void TearDown() override {
    // Ends a game the test left running or paused while its rooms still exist; the real clock
    // comes back after the world is cleared.
    Run_Stop();
    World_Reset();
    World().Room_List.Clear();
    World().Room_Order.clear();
    World().Run_Clock = saved_clock;
    WorldTest::TearDown();
  }

  int32_t obj = -1;
  TRunClock saved_clock{};
};

}  // namespace

// Each case starts a fresh game in room 0, sets one code and calls the handler once. The return
// value and Run_Running must agree. The ending codes log nothing, because room end and game end
// are left to Run_EndGame, while the restart code -200 runs the end and the start itself and takes
// the score from 5 back to 0.
TEST_F(RunMain, PendingChangesAreCarriedOutByTheirCode) {
  RWorld& w = World();
  struct Case {
    int32_t code;
    bool goes_on;
    int32_t room_after;
    const char* log;
  } cases[] = {
      {-1, true, 0, ""},
      {1, true, 1, "re rs "},
      {-200, true, 0, "re ge gs rs "},
      {-300, true, 0, ""},  // a saved game that does not exist: nothing changes
      {-100, false, 0, ""},
      {-400, false, 0, ""},
      // Any other negative code is a room index, which does not exist: a fatal error stops.
      {-250, false, 0, ""},
  };
  for (const Case& c : cases) {
    Run_StartGame();
    w.Run_Running = true;
    w.Run_Score = 5;
    World_Log.clear();
    w.Run_PendingRoomChange = c.code;
    // Set for every case, but it matters just for the load code -300.
    w.Run_PendingLoadFile = "no such saved game.sav";
    testing::internal::CaptureStderr();
    bool goes_on = Run_HandlePendingChange();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(goes_on, c.goes_on) << c.code;
    EXPECT_EQ(w.Run_Running, c.goes_on) << c.code;
    EXPECT_EQ(w.Run_CurrentRoomIndex, c.room_after) << c.code;
    EXPECT_EQ(World_Log, c.log) << c.code;
    if (c.goes_on) {
      EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeNone) << c.code;
    }
    EXPECT_EQ(w.Run_Score, c.code == -200 ? 0 : 5) << c.code;
    // Removes what a stopping case can leave behind, so that neither Run_EndGame nor the next case
    // starts with a stop or an abort in force.
    w.Run_PendingRoomChange = Run_RoomChangeNone;
    Script().Code_Aborting = false;
    Run_EndGame();
  }
}

// The room end event itself asks for the fatal stop while the change to room 1 is under way. The
// handler has to look at the pending code again after those events; otherwise it would enter room
// 1, log "rs" and lose the stop.
TEST_F(RunMain, AFatalErrorInTheRoomEndStopsTheGame) {
  RWorld& w = World();
  AddActions(obj, 7, 5, FunctionAction("fatal"));
  Run_StartGame();
  w.Run_Running = true;
  World_Log.clear();
  w.Run_PendingRoomChange = 1;
  EXPECT_FALSE(Run_HandlePendingChange());
  EXPECT_FALSE(w.Run_Running);
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeFatal);
  EXPECT_EQ(World_Log.find("rs"), std::string::npos) << World_Log;
}

TEST_F(RunMain, StartRunsTheLoopUntilTheGameEndsThenEndsTheGame) {
  end_after = 5;
  Run_Start();
  EXPECT_FALSE(World().Run_Running);
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(waits, 5);  // every step waited out its period
  // At the default speed of 30 the period is 1000000 / 30 = 33333 microseconds in whole numbers,
  // so five steps take 166665.
  EXPECT_EQ(fake_now, 5 * (1000000 / 30));
  EXPECT_EQ(World_Log, "gs rs re ge ");
}

TEST_F(RunMain, ARoomSpeedBelowOneRunsOneStepASecond) {
  // Used as it stands, the speed would give a period of 1000000 / -5 = -200000; any speed below 1
  // counts as 1 instead.
  World().Room_List.Get(0)->r_speed = -5;
  end_after = 2;
  Run_Start();
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(fake_now, 2 * 1000000);
}

TEST_F(RunMain, AStepThatAlwaysFailsStillWaitsAndDispatchesMessages) {
  Window_Init();
  int pumped = 0;
  // The timer fires when messages are dispatched, and it is the one thing that asks for the end
  // here, as end_after stays -1. If a failing step skipped the dispatch, the loop would run on to
  // the 1000 step limit in Main_Count and pumped would fall short.
  TTimer timer(0, true, [&] {
    pumped++;
    if (pumped == 10)
      World().Run_PendingRoomChange = Run_RoomChangeEnd;  // the window asks the game to end
  });
  throw_from = 1;
  Run_Start();
  EXPECT_FALSE(World().Run_Running);
  // Nine rather than ten, because the tenth dispatch may come before or after a step.
  EXPECT_GE(steps, 9);
  EXPECT_GE(waits, 9);
  EXPECT_EQ(pumped, 10);
}

TEST_F(RunMain, PauseLeavesTheGameRunningAndStopEndsIt) {
  RWorld& w = World();
  // This action follows count, so each step is counted and then pauses the loop. That makes every
  // Run_Start or Run_StepOnce below worth exactly one step: 1, 2, 3.
  AddActions(obj, 3, 0, FunctionAction("pause"));
  Run_Start();
  EXPECT_TRUE(w.Run_Running);
  EXPECT_TRUE(w.Run_Paused);
  EXPECT_EQ(steps, 1);
  Run_StepOnce();
  EXPECT_EQ(steps, 2);
  World_Log.clear();
  Run_Start();  // resumes without a game start; the step pauses again
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(World_Log, "");
  Run_Stop();
  EXPECT_FALSE(w.Run_Running);
  EXPECT_EQ(World_Log, "re ge ");
}

TEST_F(RunMain, AnEndDuringASingleStepStopsWithoutTheGameEnd) {
  AddActions(obj, 3, 0, FunctionAction("pause"));
  end_after = 2;
  // Performs step 1 and pauses; the single step below is then step 2, which asks for the end.
  Run_Start();
  World_Log.clear();
  Run_StepOnce();
  EXPECT_FALSE(World().Run_Running);
  EXPECT_EQ(World_Log, "");
}

TEST_F(RunMain, FunctionKeysActOncePerPressWhenTheirSettingIsOn) {
  RWorld& w = World();
  struct Case {
    bool TOptions::*setting;
    bool on;
    int32_t key;
    int32_t pending_after;
    int32_t key_after;
  } cases[] = {
      {&TOptions::keyesc, true, 27, -100, 0}, {&TOptions::keyesc, false, 27, -1, 27},
      {&TOptions::keyf9, true, 65, -1, 65},   {&TOptions::keyf4, false, 115, -1, 115},
      {&TOptions::keyf4, true, 115, -1, 0},
  };
  for (const Case& c : cases) {
    // A key that is acted on is cleared to 0, so one press acts once. With its setting off, or
    // when it is no function key, such as 65, it stays for the game to read.
    Foundation().ROptions.*c.setting = c.on;
    w.Run_PendingRoomChange = Run_RoomChangeNone;
    IO_SetLastKey(c.key);
    EXPECT_FALSE(Run_HandleFunctionKeys());
    EXPECT_EQ(w.Run_PendingRoomChange, c.pending_after) << c.key;
    EXPECT_EQ(IO_GetLastKey(), c.key_after) << c.key;
    // Puts the options back, so that one case's setting does not reach the next.
    Option_SetDefaults();
  }
  EXPECT_TRUE(GR_Window_Get_Fullscreen());  // F4 acted once
  GR_Window_Set_Fullscreen(false);
  w.Run_PendingRoomChange = Run_RoomChangeNone;
}

TEST_F(RunMain, F5SavesTheGameAndF6LoadsIt) {
  RWorld& w = World();
  const fs::path home = fs::current_path();
  // The save goes to the working directory under a name made from the game id, _save77.sav. A
  // folder named after the process id keeps test processes that run together apart.
  const fs::path folder = fs::temp_directory_path() / ("run_main_" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  w.Runner_GameId = 77;
  Run_StartGame();
  w.Run_Score = 12;
  IO_SetLastKey(116);
  Run_HandleFunctionKeys();
  EXPECT_TRUE(fs::exists("_save77.sav"));
  // Differs from the saved 12, so finding 12 again proves that F6 loaded the file.
  w.Run_Score = 3;
  IO_SetLastKey(117);
  Run_HandleFunctionKeys();
  EXPECT_EQ(w.Run_Score, 12);
  EXPECT_EQ(IO_GetLastKey(), 0);
  // The working directory has to leave the folder before the folder is deleted.
  fs::current_path(home);
  fs::remove_all(folder);
  w.Runner_GameId = 0;
}
