// The page on the script language names only built-in functions and variables that exist, and
// each function with the number of arguments it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Variable_Main.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Function_Main.h"

namespace {

// The backticked texts of the first cell of every row of the tables whose header begins with
// header.
std::vector<std::string> FirstCells(const std::string& header) {
  std::ifstream in(std::filesystem::path(RUNNER_SOURCE_DIR) / "docs" / "scripting.md");
  std::vector<std::string> found;
  std::string line, table;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      in_table = false;
      continue;
    }
    // The cell ends at a blank followed by a bar, so a bar with no blank before it stays part of
    // the cell's text.
    std::string cell = line.substr(1, line.find(" |", 1));
    if (!in_table) {
      in_table = true;
      table = cell.substr(cell.find_first_not_of(' '));
      continue;
    }
    // A prefix is enough, so a header cell that goes on after the word still matches.
    if (table.rfind(header, 0) != 0) continue;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
      size_t close = cell.find('`', open + 1);
      found.push_back(cell.substr(open + 1, close - open - 1));
      open = close + 1;
    }
  }
  return found;
}

class Scripting : public testing::Test {
 protected:
  // Runs once before the first test of the suite, so that the lookups in both tests find the
  // built-in names registered.
  static void SetUpTestSuite() {
    Code_Constant_Init();
    Variable_BuiltIn_Init();
    Function_RegisterAll();
  }
};

}  // namespace

TEST_F(Scripting, NamesFunctionsThatExistWithTheirArgumentCounts) {
  std::vector<std::string> calls = FirstCells("function");
  // A floor on the count keeps the test from passing when the page's tables are no longer
  // recognised and few or no rows are found.
  ASSERT_GT(calls.size(), 20u);
  for (const std::string& call : calls) {
    size_t open = call.find('(');
    ASSERT_NE(open, std::string::npos) << call;
    // Cuts off the name and both parentheses. "f(a,b)" has 6 characters with the parenthesis at 1,
    // so the arguments are the 3 characters from 2 on: "a,b". The closing parenthesis must be the
    // last character of the quoted text.
    std::string name = call.substr(0, open), args = call.substr(open + 1, call.size() - open - 2);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(name, id)) << name << " is not a built-in function";
    int32_t commas = int32_t(std::count(args.begin(), args.end(), ','));
    // Dots stand for a variable number of arguments, which the function table gives as -1.
    // Otherwise "f()" counts 0 and "f(a,b)", with one comma, counts 2.
    int32_t count = args.find("...") != std::string::npos ? -1 : args.empty() ? 0 : commas + 1;
    EXPECT_EQ(Code_Function_ArgCount(id), count) << call;
  }
}

TEST_F(Scripting, NamesVariablesThatExist) {
  std::vector<std::string> variables = FirstCells("variable");
  // The same guard as for the functions: a table that is not found would leave nothing to check.
  ASSERT_GT(variables.size(), 20u);
  for (const std::string& name : variables)
    EXPECT_GE(Variable_FindBuiltIn(name), 0) << name << " is not a built-in variable";
}
