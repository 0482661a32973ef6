// The high-score table in a fresh registry folder: the stored form of a rank, adding, clearing and
// the table window's name entry (headless: the name is the scripted answer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "run/World_Context.h"
#include "windows/Run_Score.h"
#include "windows/Windows_Context.h"

namespace {

namespace fs = std::filesystem;

class ScoreTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("score_test_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    Windows_Reset();
    World().Runner_GameId = 5;
  }
  void TearDown() override {
    unsetenv("RUNNER_DIALOG_ANSWERS");
    World().Runner_GameId = 0;
    fs::remove_all(folder);
  }
  static std::string Table() {
    std::string t;
    for (int r = 1; r <= 10; r++)
      t += Score_ReadName(r) + "=" + std::to_string(Score_ReadValue(r)) + ";";
    return t;
  }
  fs::path folder;
};

TEST_F(ScoreTest, TheStoredFormRoundTrips) {
  const std::string empty = Score_Encode("", 0, 0);
  EXPECT_EQ(empty.size(), 32u);
  std::string name;
  int32_t score = 1;
  Score_Decode(empty, 0, name, score);
  EXPECT_EQ(name, "");
  EXPECT_EQ(score, 0);
  // value 0 at position 1 of game 0 is 1: "AB"
  EXPECT_EQ(empty.substr(0, 4), "ABAC");

  const struct {
    std::string name, back;
    int32_t score, game;
  } cases[] = {{"A", "A", 100, 0},
               {"Ann Lee", "Ann Lee", -5, 1234567},
               {"Zoë", "Zoë", 2147483647, 9},
               {"\xC4\x8A"
                "x",
                "x", 1, 3},                          // U+010A keeps 0x0A, a line break: dropped
               {"a\tb\x7F", "ab", 7, 3},             // control characters never reach the registry
               {"\xE2\x82\xAC", "\xC2\xAC", 2, 3}};  // U+20AC keeps its low 8 bits, 0xAC
  for (const auto& c : cases) {
    std::string text = Score_Encode(c.name, c.score, c.game);
    Score_Decode(text, c.game, name, score);
    EXPECT_EQ(name, c.back) << c.name;
    EXPECT_EQ(score, c.score) << c.name;
  }
  EXPECT_EQ(Score_Encode("A", 0, 0).size(), 34u);
  EXPECT_EQ(Score_Encode(std::string(300, 'n'), 0, 0).size(), 2 * (16 + Score_MaxName));
}

TEST_F(ScoreTest, AddingKeepsTheOrderAndEqualScoresDoNotPass) {
  EXPECT_EQ(Score_ReadName(1), "<nobody>");
  EXPECT_EQ(Score_ReadValue(10), 0);
  Score_Add("first", 100);
  Score_Add("second", 100);
  Score_Add("top", 200);
  Score_Add("zero", 0);  // beats no rank
  EXPECT_EQ(Table().substr(0, 33), "top=200;first=100;second=100;<nob");
  for (int i = 0; i < 10; i++) Score_Add("x" + std::to_string(i), 150 + i);
  EXPECT_EQ(Score_ReadName(10), "x1");  // top and x9..x1 fill the table
  EXPECT_EQ(Score_ReadValue(1), 200);
  Score_Clear();
  std::string cleared;
  for (int r = 0; r < 10; r++) cleared += "<nobody>=0;";
  EXPECT_EQ(Table(), cleared);
}

TEST_F(ScoreTest, GamesKeepSeparateTables) {
  Score_Add("five", 10);
  World().Runner_GameId = 6;
  EXPECT_EQ(Score_ReadName(1), "<nobody>");
  Score_Add("six", 20);
  World().Runner_GameId = 5;
  EXPECT_EQ(Score_ReadName(1), "five");
  EXPECT_EQ(Score_ReadValue(1), 10);
}

TEST_F(ScoreTest, ShowingNamesTheNewRowFromTheTypedName) {
  RWindows& w = Windows();
  Score_Add("old", 50);
  setenv("RUNNER_DIALOG_ANSWERS", "Newcomer", 1);
  testing::internal::CaptureStderr();
  Score_Show(80);
  // The printed table shows the new row with its name, without the caret of a name being typed.
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("]\n1. Newcomer 80\n2. old 50\n3. <nobody> 0\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("] -> Newcomer\n"), std::string::npos) << printed;
  EXPECT_EQ(w.Score_NewRank, 1);
  EXPECT_EQ(Score_ReadName(1), "Newcomer");
  EXPECT_EQ(Score_ReadValue(1), 80);
  EXPECT_EQ(Score_ReadName(2), "old");
  Score_Show(0);  // shown, no row to name
  EXPECT_EQ(w.Score_NewRank, -1);
  EXPECT_EQ(Score_ReadName(3), "<nobody>");
}

TEST(ScoreForm, NameEntryKeys) {
  TScoreForm form;
  form.NewRank = 2;
  form.FormKeyPress(8);  // nothing to remove
  EXPECT_EQ(form.NewName, "");
  for (char32_t c : U"Jö\x07") form.FormKeyPress(c);
  EXPECT_EQ(form.NewName, "Jö");
  EXPECT_EQ(form.Rows[1].name, "Jö|");
  form.FormKeyPress(8);
  EXPECT_EQ(form.Rows[1].name, "J|");
  EXPECT_FALSE(form.FormKeyPress('x'));
  EXPECT_TRUE(form.FormKeyPress(13));
}

}  // namespace
