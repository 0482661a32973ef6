/*
 * Checks that a saved game comes back whole and that a bad file or a failed write changes nothing.
 * Play() fills the run state with recognisable values, and State() saves it and returns the bytes,
 * so two states can be compared byte for byte. Tests also patch saved files: the version is at
 * byte 0, the game id at 4, the current room index at 8, and the global variables start at 44,
 * followed by the rooms. Errors are read from Code_ErrorLast, which is cleared before a new
 * attempt.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "functions/Function_Main.h"
#include "run/Event_Library.h"
#include "run/Run_Room.h"
#include "run/Run_Save.h"
#include "run/Run_Step.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Room_Main.h"
#include "tests/SmallDisk.h"
#include "tests/run/Run_Step_World.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

constexpr int32_t kGlobal = Code_Variable_UserBase + 1, kLocal = Code_Variable_UserBase + 2;

Bytes ReadFile(const fs::path& path) {
  std::error_code error;
  Bytes bytes(static_cast<size_t>(fs::file_size(path, error)));
  if (error) return {};
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  // The unnamed stream closes at the end of the statement, so the bytes are in the file when this
  // returns; an older file is replaced.
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double Global(int32_t id, int32_t index = 0) {
  RValue v;
  // -999 stands for a variable without a value, and no test stores that number.
  return Variable_GetGlobal(id, index, v) ? v.val : -999;
}

// A game of objects P and Q in rooms r0 (persistent), r1 and r2, played in that order. The game
// starts in r0 and moves to r1, so r0 and r1 have run-time states and r2 has none. The working
// directory is a fresh folder.
class SaveTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    folder = fs::path(testing::TempDir()) / ("save_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(folder);
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
    // Goes into the header of the save and into its default name, _save4242.sav.
    World().Runner_GameId = 4242;
    World().Room_List.Clear();
    World().Action_LibraryInitCode.clear();
    P = AddSpriteObject(true);
    Q = AddSpriteObject(false);
    AddActions(P, etCreate, 0, MarkAction("c"));
    AddActions(P, etOther, 4, MarkAction("s"));
    for (const char* name : {"r0", "r1", "r2"})
      World().Room_List.SetName(World().Room_List.AddEmpty(), name);
    // Because r0 is persistent, its run-time copy survives the move to r1 and has to be saved as
    // well.
    World().Room_List.Get(0)->r_persistent = true;
    World().Room_List.Get(0)->AddInstance(10, 10, P);
    World().Room_List.Get(1)->AddInstance(20, 20, Q);
    World().Room_List.Get(1)->AddInstance(30, 30, P);
    World().Room_Order = {0, 1, 2};
    Run_StartGame();
    Run_ChangeRoom(1);
  }
  void TearDown() override {
    World_Reset();
    World().Room_List.Clear();
    World().Room_Order.clear();
    // Drops the global variables that Play sets, so that they do not reach the next test.
    Variable_InitGlobals();
    StepWorldTest::TearDown();
    // The folder is the working directory until here, so it is left before it is deleted.
    fs::current_path(previous);
    fs::remove_all(folder);
  }

  // Gives the run state values that differ from every default.
  void Play() {
    World().Run_Score = 1234;
    World().Run_Lives = 3;
    World().Run_Health = 87.5;
    World().Run_CursorSprite = 0;
    World().Run_StepCount = 99;
    World().Run_AutomaticDraw = false;
    World().Run_TransitionKind = 7;
    Variable_SetGlobal(kGlobal, 0, Code_Real(6.25));
    // A string at a far index, with nothing set between it and index 0, so that both value types
    // and gaps are saved.
    Variable_SetGlobal(kGlobal, 32001, Code_String("row one"));
    Variable_DeclareGlobal(kLocal + 10);
    CInstance* a = World().Run_CurrentRoom->GetInstance(0);
    // With a vertical speed of -4 this makes the speed 5, since 9 + 16 = 25; the load test checks
    // all three.
    a->SetHSpeed(3);
    a->SetVSpeed(-4);
    a->SetFriction(0.5);
    a->SetGravity(0.25);
    a->SetAlarm(3, 17);
    a->SetPathIndex(2);
    a->SetPathSpeed(1.5);
    // 0.4 has no exact binary form, so the equality check after loading would notice any lost
    // precision.
    a->SetPathPosition(0.4);
    a->i_pathend = 3;
    a->i_timelineindex = 1;
    a->i_timelineposition = 12;
    a->i_vars.SetVar(kLocal, 0, Code_String("mine"));
    a->i_vars.SetVar(kLocal, 5, Code_Real(-2));
    a->SetPosition(123.25, 45.5);
    World().Run_CurrentRoom->GetInstance(1)->i_deactivated = true;
    // Sorts the flagged instance into the deactivated list, which leaves one active and one
    // deactivated instance.
    World().Run_CurrentRoom->UpdateActive();
    RTile tile;
    tile.x = 8;
    tile.y = 16;
    tile.w = tile.h = 16;
    tile.depth = -5;
    tile.alpha = 0.5;
    tile.visible = false;
    World().Run_CurrentRoom->AddTile(tile);
    // Read after the last instance and tile are made; ids given out after a load must continue
    // from these.
    saved_instance = World().Instance_LastId;
    saved_tile = World().Tile_LastId;
  }

  // The run state as saving writes it.
  static Bytes State() {
    // Uses a file of its own, so that game.sav and bad.sav stay as the test wrote them.
    Game_Save("state.sav");
    return ReadFile("state.sav");
  }

  fs::path folder, previous;
  int32_t P = 0, Q = 0, saved_instance = 0, saved_tile = 0;
};

TEST_F(SaveTest, LoadRestoresTheRunStateRoomsInstancesTilesAndIdCounters) {
  RWorld& w = World();
  Play();
  // Ids are noted before the save, to prove that the same instances come back and not new ones.
  const int32_t a_id = w.Run_CurrentRoom->GetInstance(0)->i_id;
  const int32_t deact_id = w.Run_CurrentRoom->GetInstanceDeact(0)->i_id;
  Game_Save("game.sav");
  ASSERT_TRUE(Script().Code_ErrorLast.empty()) << Script().Code_ErrorLast;
  const Bytes before = State();

  // Everything changes: another room, new instances and tiles, new values.
  Run_ChangeRoom(2);
  // The new instance and tile also use up ids, so the load has to set both counters back.
  w.Run_CurrentRoom->AddInstance(1, 1, Q);
  w.Run_CurrentRoom->AddTile(RTile());
  w.Run_Score = w.Run_Lives = w.Run_StepCount = 0;
  w.Run_Health = 1;
  w.Run_AutomaticDraw = true;
  Variable_InitGlobals();

  World_Log.clear();
  Game_Load("game.sav");
  ASSERT_TRUE(Script().Code_ErrorLast.empty()) << Script().Code_ErrorLast;
  // Saving the loaded game must give the same bytes as before. The checks below look at single
  // values, which this comparison would not name when it fails.
  EXPECT_EQ(State(), before);  // nothing the file holds was lost
  EXPECT_EQ(w.Run_CurrentRoomIndex, 1);
  // The current room must be the very object held in Run_RoomCopies, not a second copy of it.
  EXPECT_EQ(w.Run_CurrentRoom, w.Run_RoomCopies[1].get());
  EXPECT_TRUE(w.Run_RoomCopies[0] && !w.Run_RoomCopies[2]);  // r2 was never visited
  EXPECT_EQ(w.Run_Score, 1234);
  EXPECT_EQ(w.Run_Lives, 3);
  EXPECT_EQ(w.Run_Health, 87.5);
  EXPECT_EQ(w.Run_CursorSprite, 0);
  EXPECT_EQ(w.Run_StepCount, 99);
  EXPECT_FALSE(w.Run_AutomaticDraw);
  EXPECT_EQ(w.Run_TransitionKind, 7);
  EXPECT_EQ(Global(kGlobal), 6.25);
  RValue text;
  ASSERT_TRUE(Variable_GetGlobal(kGlobal, 32001, text));
  EXPECT_EQ(text.str, "row one");
  EXPECT_TRUE(Variable_IsDeclaredGlobal(kLocal + 10));

  ASSERT_EQ(w.Run_CurrentRoom->Number(), 1);
  ASSERT_EQ(w.Run_CurrentRoom->Number_Deact(), 1);
  EXPECT_EQ(w.Run_CurrentRoom->GetInstanceDeact(0)->i_id, deact_id);
  const CInstance& a = *w.Run_CurrentRoom->GetInstance(0);
  EXPECT_EQ(a.i_id, a_id);
  EXPECT_EQ(w.Run_CurrentRoom->Obj_Number(a.objectindex()), 1);  // the lists are rebuilt
  EXPECT_EQ(a.x(), 123.25);
  EXPECT_EQ(a.y(), 45.5);
  EXPECT_EQ(a.hspeed(), 3);
  EXPECT_EQ(a.vspeed(), -4);
  EXPECT_EQ(a.speed(), 5);
  EXPECT_EQ(a.friction(), 0.5);
  EXPECT_EQ(a.gravity(), 0.25);
  EXPECT_EQ(a.GetAlarm(3), 17);
  EXPECT_EQ(a.pathindex(), 2);
  EXPECT_EQ(a.pathspeed(), 1.5);
  EXPECT_EQ(a.pathposition(), 0.4);
  EXPECT_EQ(a.i_pathend, 3);
  EXPECT_EQ(a.i_timelineindex, 1);
  EXPECT_EQ(a.i_timelineposition, 12);
  CInstance copy = a;
  RValue v;
  ASSERT_TRUE(copy.i_vars.GetVar(kLocal, 0, v));
  EXPECT_EQ(v.str, "mine");
  ASSERT_TRUE(copy.i_vars.GetVar(kLocal, 5, v));
  EXPECT_EQ(v.val, -2);

  ASSERT_EQ(w.Run_CurrentRoom->TileNumber(), 1);
  RTile tile;
  w.Run_CurrentRoom->GetTile(0, tile);
  EXPECT_EQ(tile.x, 8);
  EXPECT_EQ(tile.depth, -5);
  EXPECT_EQ(tile.alpha, 0.5);
  EXPECT_FALSE(tile.visible);
  EXPECT_EQ(tile.id, saved_tile);

  // Continues from the saved counter, although an instance was added between the save and the
  // load.
  EXPECT_EQ(w.Run_CurrentRoom->AddInstance(0, 0, P)->i_id, saved_instance + 1);
  EXPECT_EQ(w.Run_CurrentRoom->GetTile(w.Run_CurrentRoom->AddTile(RTile()), tile) ? tile.id : 0,
            saved_tile + 1);
  EXPECT_EQ(World_Log, "") << "loading performs no event";
}

TEST_F(SaveTest, TheLoadRequestRunsAfterTheStepWithInputCleared) {
  RWorld& w = World();
  Play();
  Game_Save("game.sav");
  w.Run_Score = 5;
  w.Run_PendingLoadFile = "game.sav";
  w.Run_PendingRoomChange = Run_RoomChangeLoad;
  // A key pressed before the load must not act in the loaded game.
  IO_SetLastKey(65);
  // Takes the file name from Run_PendingLoadFile, then clears the request.
  Run_LoadGame();
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeNone);
  EXPECT_EQ(IO_GetLastKey(), 0);
  EXPECT_EQ(w.Run_Score, 1234);
  EXPECT_EQ(Game_SaveFileName(), "_save4242.sav");
}

// The load runs after the step, when the event context is whatever ran last (after preparing,
// the last event compiled); its errors name the event that asked for the load.
TEST_F(SaveTest, ARefusedLoadNamesTheEventThatAskedForIt) {
  RWorld& w = World();
  Function_RegisterAll();
  Game_Save("game.sav");
  Bytes bytes = ReadFile("game.sav");
  const int32_t other_version = 541;
  // The version is the first Integer of the file.
  std::memcpy(bytes.data(), &other_version, 4);
  WriteFile("bad.sav", bytes);
  w.Object_List.SetName(P, "obj_a");
  w.Object_List.SetName(Q, "obj_b");
  // The load is the second action of P's step event, which is why the expected message says action
  // number 2.
  AddActions(P, etStep, 0, MarkAction("p"), FunctionAction("game_load", {Code_String("bad.sav")}));
  Object_BuildEventLists();
  // Makes an unrelated event of Q the running one. The message must still name P's step event, and
  // Q's event must be the running one again afterwards, as the last two checks show.
  Run_SetRunningEvent({Q, etTrigger, 0, 0});
  Run_Step();
  // The step merely notes the request; the file is read by the call below.
  ASSERT_EQ(w.Run_PendingRoomChange, Run_RoomChangeLoad);
  Run_LoadGame();
  EXPECT_EQ(Script().Code_ErrorLast,
            "ERROR in\r\naction number 2\r\nof  Step Event\r\nfor object obj_a:\r\n\r\n"
            "Cannot load game saved with other version.");
  EXPECT_EQ(w.Run_EventObject, Q);
  EXPECT_EQ(w.Run_EventType, etTrigger);
}

// A file cut anywhere, or with any Integer outside the free-valued flags replaced by a bad
// count or index, is refused whole: the message, and the game as it was. A value that is taken
// leaves a game that runs.
TEST_F(SaveTest, TruncatedOrCorruptedFilesLeaveTheGameUntouched) {
  Play();
  Game_Save("game.sav");
  const Bytes good = ReadFile("game.sav");
  const Bytes before = State();
  // The declared-global flags: the globals block's end, less its flags.
  CStream globals;
  Variable_SaveGlobals(globals);
  // The header takes 44 bytes and the globals follow it. The flags are the last 4 * 10000 = 40000
  // bytes of that block.
  const size_t header = 44, flags_end = header + static_cast<size_t>(globals.Size());
  const size_t flags_begin = flags_end - 4 * 10000;
  // An Integer among the flags may have any value, so the patches skip them. The cuts move through
  // them in strides of 397, which makes about 100 loads instead of some 13000.
  auto outside_flags = [&](size_t at) { return at < flags_begin || at >= flags_end; };
  const std::string failed = "Failed to load game from file bad.sav";

  auto refused = [&](const Bytes& bytes, const std::string& what) {
    WriteFile("bad.sav", bytes);
    Script().Code_ErrorLast.clear();
    Game_Load("bad.sav");
    // An empty error means the file was accepted. The old state is then not expected, and the
    // caller decides what follows.
    const bool loaded = Script().Code_ErrorLast.empty();
    if (!loaded) {
      EXPECT_TRUE(Script().Code_ErrorLast.ends_with(failed))
          << what << ": " << Script().Code_ErrorLast;
      EXPECT_EQ(State(), before) << what;
    }
    return !loaded;
  };

  // Steps of 3, prime to the 4 bytes of an Integer, so the cuts fall at every offset within one.
  for (size_t cut = 0; cut < good.size(); cut += outside_flags(cut) ? 3 : 397)
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)),
                        "cut at " + std::to_string(cut)));

  int32_t refusals = 0;
  // Starts after the version and the game id, which are refused with messages of their own.
  for (size_t at = 8; at + 4 <= good.size(); at += 4) {
    if (!outside_flags(at)) continue;
    for (int32_t bad : {-1, 1000, 1 << 30}) {  // no count that large fits
      Bytes bytes = good;
      std::memcpy(bytes.data() + at, &bad, 4);
      if (refused(bytes, "Integer at " + std::to_string(at) + " = " + std::to_string(bad))) {
        refusals++;
      } else {
        // A free value was taken: the game still runs a step, then back to the saved game.
        Run_Step();
        Game_Load("game.sav");
      }
    }
  }
  // Without this the loop would pass even if every patched file were accepted.
  EXPECT_GT(refusals, 0);

  // The room count, the current room index and an instance of an object that does not exist.
  const size_t rooms_at = flags_end;
  // Each of these must be refused. As the current room, 2 exists but was never visited and so has
  // no saved state, while 3 and -1 do not exist.
  for (auto [at, bad] : {std::pair{rooms_at, -1},
                         {rooms_at, 1 << 28},
                         {size_t{8}, 2},
                         {size_t{8}, 3},
                         {size_t{8}, -1}}) {
    Bytes bytes = good;
    std::memcpy(bytes.data() + at, &bad, 4);
    EXPECT_TRUE(refused(bytes, "Integer at " + std::to_string(at)));
  }
  // The file itself is intact, but its instances now belong to objects that are not there.
  World().Object_List.Clear();
  EXPECT_TRUE(refused(good, "no objects"));
}

TEST_F(SaveTest, OtherVersionsAndGamesAreRefusedAndAMissingFileIsIgnored) {
  Play();
  Game_Save("game.sav");
  Bytes good = ReadFile("game.sav");
  const Bytes before = State();
  const struct {
    size_t at;
    int32_t value;
    const char* message;
  } cases[] = {
      {0, 541, "Cannot load game saved with other version."},
      {4, 4243, "This is a save file for a different game!"},
  };
  for (const auto& c : cases) {
    Bytes bytes = good;
    // Overwrites one Integer: the version at 0, or the game id at 4, where 4243 is one off the
    // running game's 4242.
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    WriteFile("bad.sav", bytes);
    Script().Code_ErrorLast.clear();
    Game_Load("bad.sav");
    EXPECT_TRUE(Script().Code_ErrorLast.ends_with(c.message)) << Script().Code_ErrorLast;
    EXPECT_EQ(State(), before);
  }
  Script().Code_ErrorLast.clear();
  // Gives neither an error nor a change, unlike a file that exists and cannot be read.
  Game_Load("missing.sav");
  EXPECT_TRUE(Script().Code_ErrorLast.empty());
  EXPECT_EQ(State(), before);
}

TEST_F(SaveTest, AFailedSaveKeepsTheOldFile) {
  fs::create_directory("disk");
  // A disk of 1 << 20 bytes, one mebibyte, can be filled quickly. Where it cannot be mounted the
  // test is skipped rather than failed.
  if (!SmallDisk_Mount("disk", 1 << 20)) GTEST_SKIP() << "no file system of the test's own here";
  Play();
  Game_Save("disk/game.sav");
  const Bytes old = ReadFile("disk/game.sav");
  // Makes the next save differ from the old file, so that keeping and replacing can be told apart.
  World().Run_Score = 1;
  SmallDisk_Fill("disk");  // the temporary file cannot be written
  Game_Save("disk/game.sav");
  EXPECT_TRUE(Script().Code_ErrorLast.ends_with("Failed to save game to file disk/game.sav"))
      << Script().Code_ErrorLast;
  EXPECT_EQ(ReadFile("disk/game.sav"), old);
  // Frees the space again for the save that has to work.
  fs::remove("disk/filler");

  Script().Code_ErrorLast.clear();
  Game_Save("disk/game.sav");  // a save that works replaces the file and leaves no temporary one
  EXPECT_TRUE(Script().Code_ErrorLast.empty()) << Script().Code_ErrorLast;
  EXPECT_NE(ReadFile("disk/game.sav"), old);
  for (const auto& e : fs::directory_iterator("disk")) EXPECT_EQ(e.path().filename(), "game.sav");
  // Has to come before TearDown, which deletes the folder the disk is mounted in.
  SmallDisk_Unmount("disk");
}

TEST_F(SaveTest, SecureModeRefusesNamesWithAFolder) {
  World().Run_SecureMode = true;
  const struct {
    const char* name;
    // Both kinds of slash count as a folder. Where a backslash is an ordinary character in a file
    // name, the second name could otherwise be written to the working directory.
    bool written;
  } cases[] = {{"plain.sav", true}, {"C:\\games\\x.sav", false}, {"sub/x.sav", false}};
  // The folder exists, so sub/x.sav is refused for its name and not for want of a place to write
  // it.
  fs::create_directory("sub");
  for (const auto& c : cases) {
    Script().Code_ErrorLast.clear();
    Game_Save(c.name);
    EXPECT_EQ(fs::exists(c.name), c.written) << c.name;
    // The message must appear exactly when no file was written.
    EXPECT_EQ(Script().Code_ErrorLast.ends_with(
                  std::string("In secure mode you cannot save game to file ") + c.name),
              !c.written)
        << Script().Code_ErrorLast;
  }
}

}  // namespace
