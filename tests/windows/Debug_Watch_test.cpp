// The watch list: its rows, its file form and the values it shows.
#include "windows/Debug_Watch.h"

#include "code/Script_Context.h"
#include "tests/windows/Debug_Test.h"

namespace {

using DebugWatch = DebugTest;

// Brackets keep empty expressions visible, and the header and the empty last row are included, so
// one string checks the whole layout.
std::string Expressions(const TWatchGrid& grid) {
  std::string all;
  for (int row = 0; row < grid.RowCount(); row++) all += "[" + grid.Cells(0, row) + "]";
  return all;
}

TEST_F(DebugWatch, RowsKeepTheHeaderAndTheEmptyLastRow) {
  TWatchGrid grid;
  EXPECT_EQ(Expressions(grid), "[Expression][]");
  EXPECT_EQ(grid.Cells(1, 0), "Value");
  grid.AddWatch("a");
  grid.AddWatch("b");
  EXPECT_EQ(Expressions(grid), "[Expression][a][b][]");
  // The rows are now 0 header, 1 "a", 2 "b" and 3 empty. Deleting or changing outside rows 1 and 2
  // must do nothing.
  grid.DeleteWatch(3);  // the empty row
  grid.DeleteWatch(0);  // the header
  grid.ChangeWatch(3, "x");
  EXPECT_EQ(Expressions(grid), "[Expression][a][b][]");
  grid.ChangeWatch(2, "");  // an empty expression is kept
  EXPECT_EQ(Expressions(grid), "[Expression][a][][]");
  // Selects the last of four rows. The deletion leaves rows 0 to 2, so the selection has to move
  // down to 2.
  grid.Row = 3;
  grid.DeleteWatch(1);
  EXPECT_EQ(Expressions(grid), "[Expression][][]");
  EXPECT_EQ(grid.Row, 2) << "the selection stays on the grid";
  grid.DeleteWatch(1);  // the only watch
  EXPECT_EQ(grid.RowCount(), 2);
  grid.AddWatch("c");
  grid.ClearWatches();
  EXPECT_EQ(Expressions(grid), "[Expression][]");
}

TEST_F(DebugWatch, FileLinesBecomeWatchesInOrder) {
  TWatchGrid grid;
  grid.AddWatch("first");
  // Loading appends to the watches already there and accepts both "\r\n" and "\n". A blank line
  // becomes an empty watch, but the final break adds none.
  grid.LoadWatches("x\r\ny + 1\n\nglobal.z\r\n");
  EXPECT_EQ(Expressions(grid), "[Expression][first][x][y + 1][][global.z][]");
  // Saving leaves out the header and the empty last row and ends each watch with "\r\n", so the
  // blank watch in the middle survives a reload.
  EXPECT_EQ(grid.SaveWatches(), "first\r\nx\r\ny + 1\r\n\r\nglobal.z\r\n");
  TWatchGrid back;
  back.LoadWatches(grid.SaveWatches());
  EXPECT_EQ(Expressions(back), Expressions(grid));
}

TEST_F(DebugWatch, ValuesFollowTheGameAndShowTheirErrors) {
  CInstance* ball = AddNamed("obj_ball");
  Variable_SetInstanceVar(ball, Code_Variable_GetId("hp"), 0, Code_Real(3));
  TWatchGrid grid;
  for (const char* expression :
       {"1/3", "2.5", "7", "global.n", "obj_ball.hp * 2", "'a' + 'b'", "1 +", "global.never_set"})
    grid.AddWatch(expression);
  // Set after the watches were added: expressions are evaluated by UpdateWatches, not when they
  // are entered.
  Variable_SetGlobal(Code_Variable_GetId("n"), 0, Code_Real(4));
  grid.UpdateWatches();
  // Row 1 is the first watch, hence expected[row - 1]. Text that does not compile and code that
  // fails while running give different messages.
  const char* expected[] = {"0.3333333333", "2.50", "7", "4", "6", "ab", "COMPILE ERROR", "ERROR"};
  for (int row = 1; row < grid.RowCount() - 1; row++)
    EXPECT_EQ(grid.Cells(1, row), expected[row - 1]) << grid.Cells(0, row);
  EXPECT_EQ(grid.Cells(1, grid.RowCount() - 1), "") << "the empty row has no value";

  // Rows 4 and 5 are global.n and obj_ball.hp * 2. Negative zero must show without its sign, and a
  // marked instance no longer supplies a value.
  Variable_SetGlobal(Code_Variable_GetId("n"), 0, Code_Real(-0.0));
  ball->SetMarked(true);
  grid.UpdateWatches();
  EXPECT_EQ(grid.Cells(1, 4), "0");
  EXPECT_EQ(grid.Cells(1, 5), "ERROR") << "no instance of obj_ball is left";
}

TEST_F(DebugWatch, FailingWatchesLeaveTheInterruptedErrorAlone) {
  TWatchGrid grid;
  grid.AddWatch("1 +");
  grid.AddWatch("global.never_set");
  // Stands for a game error already pending when the debugger refreshes. Both watches fail, one in
  // compiling and one in running, yet neither may overwrite the flag or the text.
  Script().Code_ErrorPending = true;
  Script().Code_ErrorText = "the game's own error";
  grid.UpdateWatches();
  EXPECT_TRUE(Script().Code_ErrorPending);
  EXPECT_EQ(Script().Code_ErrorText, "the game's own error");
  Script().Code_ErrorPending = false;
  EXPECT_EQ(Script().Code_ErrorLast, "") << "a watch reports nothing";
}

}  // namespace
