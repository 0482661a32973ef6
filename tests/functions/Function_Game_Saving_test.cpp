/*
 * Runs game_load and game_save as script code and checks what each leaves behind: a load only
 * notes the file name and a room change in the world, while a save has written its file when the
 * call returns.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "functions/Function_Game_Saving.h"
#include "run/World_Context.h"
#include "tests/functions/Function_Test.h"

namespace fs = std::filesystem;

namespace {

// Runs in a fresh working folder.
class GameSavingTest : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    int32_t id = -1;
    // Registers only when the lookup fails, so a table that already has these functions does not
    // get them twice.
    if (!Code_Function_Find("game_save", id)) Function_Game_RegisterSaving();
    folder = fs::path(testing::TempDir()) / ("game_saving_" + std::to_string(::getpid()));
    // The folder is "Sub" while the scripts write "sub", which makes the save depend on matching
    // without regard to case.
    fs::create_directories(folder / "Sub");
    previous = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so the process is never left in a working folder that
    // is gone.
    fs::current_path(previous);
    fs::remove_all(folder);
    FunctionTest::TearDown();
  }
  fs::path folder, previous;
};

TEST_F(GameSavingTest, LoadIsAPendingChangeAndSaveWritesAtOnceThroughGamePaths) {
  RWorld& w = World();
  EXPECT_EQ(RunReport("game_load('slot.sav')"), "0");
  EXPECT_EQ(w.Run_PendingRoomChange, Run_RoomChangeLoad);
  EXPECT_EQ(w.Run_PendingLoadFile, "slot.sav");

  EXPECT_EQ(RunReport("game_save('sub\\slot.sav')"),
            "0");  // a backslash separates folders, any case
  EXPECT_TRUE(fs::exists("Sub/slot.sav"));

  w.Run_SecureMode = true;
  EXPECT_EQ(RunReport("game_save('sub\\other.sav')"),
            "0 !In secure mode you cannot save game to file sub\\other.sav");
  EXPECT_FALSE(fs::exists("Sub/other.sav"));
}

}  // namespace
