// The function reference's check: every entry of the tables described once, with the arguments
// it takes, every description naming an entry, and what the page shows of each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/funcref/FuncRef_Descriptions.h"
#include "tools/funcref/FuncRef_Page.h"
#include "tools/funcref/FuncRef_Tables.h"

namespace {

namespace fs = std::filesystem;

// A descriptions folder of the given files (path below the folder, text).
class FuncRefTest : public ::testing::Test {
 protected:
  // The process id in the folder's name keeps test processes that run at the same time apart. What
  // an earlier process with the same id left behind goes first, since a stray file would be read
  // as a description. The three subfolders must stand before Write is called: an ofstream creates
  // a file but not its folder.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("funcref_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    for (const char* sub : {"functions", "variables", "constants"})
      fs::create_directories(folder_ / sub);
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(folder_ / file) << text;
  }
  // The descriptions are read before the page is built, and both steps add to the same list, so
  // problems of reading come ahead of those found by matching against the tables. The small tables
  // here cover the cases the page tells apart: a fixed argument count, -1 for any number of
  // arguments, an instance variable, a read-only global and a constant with its value.
  std::string Page(std::vector<std::string>& problems) {
    const std::vector<TTableEntry> tables = {
        {TEntryKind::Function, "draw_text", 3},
        {TEntryKind::Function, "choose", -1},
        {TEntryKind::Variable, "alarm", 0, true, true},
        {TEntryKind::Variable, "fps", 0, false, false},
        {TEntryKind::Constant, "c_red", 0, false, false, 255},
    };
    return FuncRef_Page(tables, FuncRef_ReadDescriptions(folder_.string(), problems), problems);
  }
  fs::path folder_;
};

TEST_F(FuncRefTest, ThePageShowsEveryEntryWithItsArgumentsPlaceOrValue) {
  Write("functions/01-draw.txt",
        "# Drawing\nText is drawn in the current font.\n\n"
        "draw_text(x, y, string): draws a text.\nchoose(...): one of its arguments.\n");
  Write("variables/01-all.txt", "# Counters\nalarm[i]: an alarm.\nfps: steps a second.\n");
  Write("constants/01-all.txt", "# Colours\nc_red: red.\n");
  std::vector<std::string> problems;
  const std::string page = Page(problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  // Each text is looked for anywhere in the page, so the order of the entries is not checked. The
  // closing newline in an entry's text makes the test fail if anything follows the description on
  // its line.
  for (const char* line :
       {"### Drawing\n\nText is drawn in the current font.\n\n",
        "- `draw_text(x, y, string)`: draws a text.\n", "- `choose(...)`: one of its arguments.\n",
        "- `alarm[i]` (instance): an alarm.\n", "- `fps` (global, read-only): steps a second.\n",
        "- `c_red` = 255: red.\n", "[Drawing](#drawing)"})
    EXPECT_NE(page.find(line), std::string::npos) << line;
}

TEST_F(FuncRefTest, EveryGapAndStrayDescriptionIsAProblemWithItsPlace) {
  Write("functions/01-draw.txt",
        "# Drawing\ndraw_text(x, y): draws a text.\ndraw_txet(x, y, string): a slip.\n"
        "choose(...): one.\nchoose(...): twice.\n");
  Write("variables/01-all.txt", "# Counters\nalarm[i]: an alarm.\nnot a description\n");
  Write("constants/01-all.txt", "Colours\n");
  std::vector<std::string> problems;
  Page(problems);
  // The whole list is compared, so the order counts too: lines that cannot be read, then
  // descriptions that do not fit the tables, then entries left without one. A description with the
  // wrong number of arguments still counts as one, so draw_text is not listed again as missing;
  // c_red is, because its file gave nothing.
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "variables/01-all.txt:3: not a description of variables: not a "
                          "description",
                          "constants/01-all.txt:1: a group begins with # and its title",
                          "functions/01-draw.txt:2: draw_text takes 3 arguments, the "
                          "description names 2 arguments",
                          "functions/01-draw.txt:3: draw_txet is not a built-in function",
                          "functions/01-draw.txt:5: choose is described at "
                          "functions/01-draw.txt:4 already",
                          "no description of the variable fps",
                          "no description of the constant c_red",
                      }));
}

TEST(FuncRef, TheRunnersTablesHoldEveryKindOfEntry) {
  const std::vector<TTableEntry> tables = FuncRef_ReadTables();
  // The result points into tables, or is null when no entry has both this kind and this name.
  auto find = [&](TEntryKind kind, const std::string& name) -> const TTableEntry* {
    for (const TTableEntry& e : tables)
      if (e.kind == kind && e.name == name) return &e;
    return nullptr;
  };
  ASSERT_NE(find(TEntryKind::Function, "draw_text"), nullptr);
  EXPECT_EQ(find(TEntryKind::Function, "draw_text")->arguments, 3);
  // -1 is no count: it marks a function that takes any number of arguments, shown on the page as
  // choose(...).
  EXPECT_EQ(find(TEntryKind::Function, "choose")->arguments, -1);
  ASSERT_NE(find(TEntryKind::Variable, "x"), nullptr);
  EXPECT_TRUE(find(TEntryKind::Variable, "x")->instance);
  EXPECT_FALSE(find(TEntryKind::Variable, "fps")->settable);
  ASSERT_NE(find(TEntryKind::Constant, "c_red"), nullptr);
  EXPECT_EQ(find(TEntryKind::Constant, "c_red")->value, 255);
}

}  // namespace
