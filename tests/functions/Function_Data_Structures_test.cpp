/*
 * Runs the ds_ built-ins through small scripts and compares the result, followed by any reported
 * error, with the expected text. The rows of a table run in order against the same structures, so
 * many depend on what earlier rows created or changed, and moving one can break those after it.
 * Ids count from 0 in each class, which is why later rows can write plain numbers where the first
 * used a variable. The fixture resets the structures around each test to keep those ids
 * predictable. The last tests cover the text form that the write built-ins make and the read
 * built-ins take.
 */
#include <gtest/gtest.h>

#include <string>

#include "functions/Builtins_Context.h"
#include "functions/Function_Data_Structures.h"
#include "functions/Support_Data_Structures.h"
#include "runner/foundation/Support_Stream.h"
#include "tests/functions/Function_Test.h"

namespace {

// Starts with a space because it is joined directly to the result that RunReport puts before the
// message.
const char* const kMissing = " !Data structure with index does not exist.";

// Resetting before as well as after means that the first structure of a class gets id 0 even if
// something earlier in the process left some behind.
class DataStructureFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    Builtins_Reset();
  }
  void TearDown() override {
    Builtins_Reset();
    FunctionTest::TearDown();
  }
};

TEST_F(DataStructureFunctions, IdsArePerClassAndReused) {
  // Kept in a named string so that the c_str() pointers in the table stay valid while the loop
  // runs.
  const std::string missing = std::string("0") + kMissing;
  // The sum of the first map, stack and grid ids is 0 although two lists exist, so each class
  // counts for itself. Destroying list 0 frees its id for the next create and leaves list 1 with
  // its one entry. Ids are rounded: 0.5 and -0.4 both mean list 0, while 1.5 means list 2, which
  // is not there.
  const Case cases[] = {
      {"return ds_list_create()", "0"},
      {"return ds_list_create()", "1"},
      {"return ds_map_create() + ds_stack_create() + ds_grid_create(1, 1)", "0"},
      {"ds_list_add(1, 'x') ds_list_destroy(0) return ds_list_create()", "0"},
      {"return ds_list_size(1)", "1"},
      {"ds_list_destroy(0) return ds_list_size(0)", missing.c_str()},
      {"return ds_list_create()", "0"},
      {"return ds_list_find_value(1.5, 0)", missing.c_str()},  // halves to even: 2
      {"ds_list_add(0.5, 'half') return ds_list_find_value(-0.4, 0)", "'half'"},
      {"return ds_list_size(-1)", missing.c_str()},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// Every built-in that takes an id reports a missing one, and leaves the result at 0.
TEST_F(DataStructureFunctions, MissingStructuresAreReported) {
  // The order of the rows matters at the end. The copy has a stack to write to but no source. The
  // next row makes grid 0 and names the missing grid 1 as source, and the last row turns this
  // round, with grid 0 from the row before as source and 1 as the missing target.
  const char* calls[] = {
      "ds_stack_push(0, 1)",
      "ds_stack_pop(0)",
      "ds_stack_write(0)",
      "ds_queue_dequeue(3)",
      "ds_queue_read(0, '')",
      "ds_list_find_index(0, 1)",
      "ds_list_sort(0, 1)",
      "ds_map_find_value(0, 'k')",
      "ds_map_destroy(0)",
      "ds_priority_delete_min(0)",
      "ds_priority_copy(0, 0)",
      "ds_grid_get(0, 0, 0)",
      "ds_grid_get_disk_max(0, 0, 0, 1)",
      "ds_grid_resize(0, 1, 1)",
      "ds_stack_copy(ds_stack_create(), 5)",
      "ds_grid_add_grid_region(ds_grid_create(2, 2), 1, 0, 0, 1, 1, 0, 0)",
      "ds_grid_set_grid_region(1, 0, 0, 0, 1, 1, 0, 0)",
  };
  for (const char* call : calls)
    EXPECT_EQ(RunReport(std::string("return ") + call), std::string("0") + kMissing) << call;
}

TEST_F(DataStructureFunctions, StacksQueuesAndLists) {
  // Taking from an empty stack gives 0, hence 'two10' after three pops. A stack copied onto itself
  // keeps its entry. Sorting upward puts reals before texts, and the direction is not rounded to
  // even: 0.5 still sorts upward and 0.49 downward. After the downward sort the list is b, a, 3,
  // 1; the insert and delete leave x, a, 3, 1, and replacing position 9 does nothing, so the finds
  // give 0 * 10 - 1 = -1.
  const Case cases[] = {
      {"s = ds_stack_create() ds_stack_push(s, 1) ds_stack_push(s, 'two') return ds_stack_top(s)",
       "'two'"},
      {"return string(ds_stack_pop(0)) + string(ds_stack_pop(0)) + string(ds_stack_pop(0))",
       "'two10'"},
      {"return ds_stack_empty(0) * 10 + ds_stack_size(0)", "10"},
      {"ds_stack_push(0, 7) ds_stack_copy(0, 0) return ds_stack_size(0) * 10 + ds_stack_top(0)",
       "17"},
      {"q = ds_queue_create() ds_queue_enqueue(q, 'a') ds_queue_enqueue(q, 'b') "
       "return ds_queue_head(q) + ds_queue_tail(q) + ds_queue_dequeue(q) + "
       "string(ds_queue_size(q))",
       "'aba1'"},
      {"l = ds_list_create() ds_list_add(l, 3) ds_list_add(l, 'b') ds_list_add(l, 1) "
       "ds_list_add(l, 'a') "
       "ds_list_sort(l, 0.5) return string(ds_list_find_value(l, 0)) + "
       "string(ds_list_find_value(l, 1)) + "
       "ds_list_find_value(l, 2) + ds_list_find_value(l, 3)",
       "'13ab'"},
      {"ds_list_sort(0, 0.49) return ds_list_find_value(0, 0) + ds_list_find_value(0, 1) + "
       "string(ds_list_find_value(0, 2))",
       "'ba3'"},
      {"ds_list_insert(0, 1, 'x') ds_list_delete(0, 0) ds_list_replace(0, 9, 'no') "
       "return ds_list_find_index(0, 'x') * 10 + ds_list_find_index(0, 'no')",
       "-1"},
      {"ds_list_clear(0) return ds_list_empty(0) + ds_list_find_value(0, 0)", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(DataStructureFunctions, MapsAndPriorityQueues) {
  // A map keeps both values added under key 2; find gives the first, and deleting the key once
  // uncovers 'second'. The neighbours of 1.5 are 1 and 2, and after 2 there is no next key, so 0
  // is returned: 0 + 10 + 200 = 210. Replacing a key that is absent adds nothing. The number 1 and
  // the text '1' are different keys. In a priority queue, equal priorities come out in the order
  // added, y before z.
  const Case cases[] = {
      {"m = ds_map_create() ds_map_add(m, 2, 'first') ds_map_add(m, 1, 'one') ds_map_add(m, 2, "
       "'second') "
       "return ds_map_find_value(m, 2)",
       "'first'"},
      {"return ds_map_find_previous(0, 1.5) * 10 + ds_map_find_next(0, 1.5)", "12"},
      {"return ds_map_find_next(0, 2) + ds_map_find_first(0) * 10 + ds_map_find_last(0) * 100",
       "210"},
      {"ds_map_delete(0, 2) ds_map_replace(0, 5, 'no') return ds_map_find_value(0, 2) + "
       "string(ds_map_size(0))",
       "'second2'"},
      {"return ds_map_exists(0, 1) * 10 + ds_map_exists(0, '1')", "10"},
      {"p = ds_priority_create() ds_priority_add(p, 'x', 2) ds_priority_add(p, 'y', 1) "
       "ds_priority_add(p, 'z', 1) return ds_priority_find_min(p)",
       "'y'"},
      {"return ds_priority_delete_min(0) + ds_priority_find_min(0) + ds_priority_find_max(0)",
       "'yzx'"},
      {"ds_priority_change_priority(0, 'z', 9) return ds_priority_delete_max(0) + "
       "string(ds_priority_find_priority(0, 'x'))",
       "'z2'"},
      {"ds_priority_delete_value(0, 'x') return ds_priority_empty(0) * 10 + ds_priority_size(0)",
       "10"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// Regions accept their corners in either order, and a disk takes the cells whose distance from its
// centre is at most the radius. Texts are left out of sums and means. Whatever falls outside a
// grid is skipped or read as 0 without a report.
TEST_F(DataStructureFunctions, Grids) {
  // The first region covers 3 x 2 cells of 5, one of which is doubled, so the sum is 25 + 10 = 35
  // with the text 'a' ignored. The disk at (2, 1.5) with radius 0.5 just reaches two cells and
  // makes each 6. Later the mean over the whole grid is 34 / 10 = 3.4, since 2 of the 12 cells
  // hold texts; divided by 100 and added to the disk sum of 24, it gives 24.034.
  const Case cases[] = {
      {"g = ds_grid_create(4, 3) ds_grid_set_region(g, 3, 2, 1, 1, 5) ds_grid_add(g, 0, 0, 'a') "
       "ds_grid_multiply(g, 3, 2, 2) return ds_grid_get_sum(g, 0, 0, 3, 2)",
       "35"},
      {"return ds_grid_get_max(0, 0, 0, 3, 2) * 100 + ds_grid_get_min(0, 0, 0, 3, 2) * 10 + "
       "ds_grid_get_mean(0, 1, 1, 1, 2)",
       "1005"},
      {"ds_grid_add_disk(0, 2, 1.5, 0.5, 1) return ds_grid_get(0, 2, 1) + ds_grid_get(0, 2, 2) * "
       "10",
       "66"},
      {"ds_grid_multiply_disk(0, 2, 2, 0, 0.5) ds_grid_set_disk(0, 0, 2, 0.1, 'm') "
       "return ds_grid_get_disk_sum(0, 2, 2, 1) + ds_grid_get_disk_mean(0, 0, 2, 5) / 100",
       "24.034"},
      {"return ds_grid_get_disk_max(0, 2, 1, 1) * 10 + ds_grid_get_disk_min(0, 3.4, 0.4, 0.6)",
       "60"},
      {"return ds_grid_value_exists(0, 3, 2, 0, 0, 'm') + ds_grid_value_x(0, 0, 0, 3, 2, 6) * 10 + "
       "ds_grid_value_y(0, 0, 0, 3, 2, 6) * 100",
       "121"},
      {"return ds_grid_value_disk_exists(0, 2, 2, 1, 3) + ds_grid_value_disk_x(0, 1, 1, 3, 'm') * "
       "10 + "
       "ds_grid_value_disk_y(0, 1, 1, 3, 'm') * 100",
       "201"},
      {"h = ds_grid_create(2, 2) ds_grid_clear(h, 1) ds_grid_add_grid_region(0, h, 0, 0, 1, 1, 2, "
       "1) "
       "return ds_grid_get(0, 2, 1) + ds_grid_get(0, 3, 2) * 10",
       "117"},
      {"ds_grid_multiply_grid_region(0, 1, 1, 1, 0, 0, 3, 2) ds_grid_set_grid_region(1, 0, 3, 2, "
       "3, 2, 0, 0) "
       "return ds_grid_get(1, 0, 0) * 10 + ds_grid_get(0, 3, 2)",
       "121"},
      {"ds_grid_copy(1, 0) return ds_grid_width(1) * 10 + ds_grid_height(1)", "43"},
      {"ds_grid_resize(1, 2, -1) return ds_grid_width(1) * 10 + ds_grid_height(1) + ds_grid_get(1, "
       "0, 0)",
       "20"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(DataStructureFunctions, GridsTooLargeAreNotMade) {
  // A failed create returns -1 and uses up no id, so the next grid is number 0. A failed resize
  // leaves the grid as it was, with width 2.
  const Case cases[] = {
      {"return ds_grid_create(5000000000, 1)", "-1 !Not enough memory for a grid of that size."},
      {"return ds_grid_create(2147483647, 2147483647)",
       "-1 !Not enough memory for a grid of that size."},
      {"return ds_grid_create(2, 2)", "0"},
      {"ds_grid_resize(0, 3000000000, 3000000000) return ds_grid_width(0)",
       "2 !Not enough memory for a grid of that size."},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(DataStructureFunctions, ShufflesRepeatAfterSettingTheSeed) {
  // The list and the grid both hold 0 to 8 and are read side by side, so unshuffled they would
  // give each digit twice in a row. The seed is set after filling and before both shuffles. Both
  // structures are destroyed at the end, so the second run starts from the same state.
  const char* shuffle =
      "var i, s; l = ds_list_create() g = ds_grid_create(3, 3) for (i = 0; i < 9; i += 1) { "
      "ds_list_add(l, i) "
      "ds_grid_set(g, i mod 3, i div 3, i) } random_set_seed(42) ds_list_shuffle(l) "
      "ds_grid_shuffle(g) s = '' "
      "for (i = 0; i < 9; i += 1) s += string(ds_list_find_value(l, i)) + string(ds_grid_get(g, i "
      "mod 3, i div 3)) "
      "ds_list_destroy(l) ds_grid_destroy(g) return s";
  const std::string first = RunReport(shuffle);
  // Eighteen digits and the two quotes around a text result.
  EXPECT_EQ(first.size(), 20u) << first;
  EXPECT_NE(first, "'001122334455667788'");
  EXPECT_EQ(RunReport(shuffle), first);
}

TEST_F(DataStructureFunctions, PrecisionAppliesToEveryClass) {
  // The starting precision lets 0.1 + 0.2 find 0.300000001. With 0 the match must be exact, so 0.3
  // is not found in the list, nor 1.0000001 in the map. A precision of -0.001 makes both match
  // again, despite its sign: 1 for the key plus index 0 gives 1.
  const Case cases[] = {
      {"l = ds_list_create() ds_list_add(l, 0.300000001) return ds_list_find_index(l, 0.1 + 0.2)",
       "0"},
      {"ds_set_precision(0) return ds_list_find_index(0, 0.3)", "-1"},
      {"m = ds_map_create() ds_map_add(m, 1, 'a') return ds_map_exists(m, 1.0000001)", "0"},
      {"ds_set_precision(-0.001) return ds_map_exists(0, 1.0000001) + ds_list_find_index(0, 0.3)",
       "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(DataStructureFunctions, TextsWriteAndReadBack) {
  // Reading replaces the whole target, size included: the 1 x 1 grid h becomes 2 x 3, hence 'c23'.
  // The queue is written after a dequeue, and its copy writes the same text, with one entry left
  // whose value is 2: 1 * 10 + 2 = 12. In the last row the structures read into are created inside
  // the call, so they are number 1 of their class.
  const Case cases[] = {
      {"s = ds_stack_create() ds_stack_push(s, 1) return ds_stack_write(s)",
       "'650000000100000000000000000000000000F03F00000000'"},
      {"q = ds_queue_create() ds_queue_enqueue(q, 'a') ds_queue_enqueue(q, 2) ds_queue_dequeue(q) "
       "r = ds_queue_create() ds_queue_read(r, ds_queue_write(q)) return ds_queue_write(r) == "
       "ds_queue_write(q)",
       "1"},
      {"return ds_queue_size(1) * 10 + ds_queue_head(1)", "12"},
      // Another class's text: nothing changes and nothing is reported.
      {"ds_stack_read(0, ds_queue_write(0)) return ds_stack_size(0)", "1"},
      {"m = ds_map_create() ds_map_add(m, 'k', 'v') n = ds_map_create() ds_map_read(n, "
       "ds_map_write(m)) "
       "return ds_map_find_value(n, 'k')",
       "'v'"},
      {"g = ds_grid_create(2, 3) ds_grid_set(g, 1, 2, 'c') h = ds_grid_create(1, 1) "
       "ds_grid_read(h, ds_grid_write(g)) "
       "return ds_grid_get(h, 1, 2) + string(ds_grid_width(h) * 10 + ds_grid_height(h))",
       "'c23'"},
      // A real set on a text cell keeps the text beneath it.
      {"g = ds_grid_create(1, 1) ds_grid_set(g, 0, 0, 'q') ds_grid_set(g, 0, 0, 2.5) return "
       "ds_grid_write(g)",
       "'59020000"
       "01000000"
       "01000000"
       "00000000"
       "0000000000000440"
       "01000000"
       "71'"},
      {"p = ds_priority_create() ds_priority_add(p, 'v', 3) l = ds_list_create() ds_list_add(l, 4) "
       "ds_priority_read(ds_priority_create(), ds_priority_write(p)) "
       "ds_list_read(ds_list_create(), ds_list_write(l)) "
       "return ds_priority_find_min(1) + string(ds_list_find_value(1, 0))",
       "'v4'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// The text of a 1 x 1 grid whose cell is the real v over the text 'q'.
std::string RealOverQ(double v) {
  CStream s;
  // These writes must follow the order in which ds_grid_write puts out a grid, because the two
  // texts are compared whole. The real comes first and the text beneath it last.
  for (int32_t n : {601, 1, 1, 0}) s.WriteInteger(n);
  s.WriteReal(v);
  s.WriteString("q");
  // Quoted because RunReport shows a text result in quotes.
  return "'" + s.ConvertToString() + "'";
}

// Every built-in that sets, adds to or multiplies grid cells, and every copy, resize and read of
// a grid, keeps the text a real was set over, and ds_grid_write shows it.
TEST_F(DataStructureFunctions, GridCellsKeepTheTextBeneathARealThroughEveryOperation) {
  // Building blocks for the rows: q leaves a cell that holds only the text, real sets 2 over it,
  // and source adds a second grid whose one cell is 3.
  const std::string q = "g = ds_grid_create(1, 1) ds_grid_set(g, 0, 0, 'q') ";
  const std::string real = q + "ds_grid_set(g, 0, 0, 2) ";  // 2 over 'q'
  const std::string source = "h = ds_grid_create(1, 1) ds_grid_set(h, 0, 0, 3) ";
  // The text is a std::string because each row is joined from those pieces at run time.
  struct Row {
    std::string text;
    double cell;
  } rows[] = {
      {q + "ds_grid_add(g, 0, 0, 2)", 2},  // kinds differ: set
      {real + "ds_grid_add(g, 0, 0, 1)", 3},
      {real + "ds_grid_multiply(g, 0, 0, 3)", 6},
      {q + "ds_grid_set_region(g, 0, 0, 0, 0, 2)", 2},
      {real + "ds_grid_add_region(g, 0, 0, 0, 0, 1)", 3},
      {real + "ds_grid_multiply_region(g, 0, 0, 0, 0, 3)", 6},
      {q + "ds_grid_set_disk(g, 0, 0, 1, 2)", 2},
      {real + "ds_grid_add_disk(g, 0, 0, 1, 1)", 3},
      {real + "ds_grid_multiply_disk(g, 0, 0, 1, 3)", 6},
      {q + source + "ds_grid_set_grid_region(g, h, 0, 0, 0, 0, 0, 0)", 3},
      {q + source + "ds_grid_add_grid_region(g, h, 0, 0, 0, 0, 0, 0)", 3},
      {real + source + "ds_grid_multiply_grid_region(g, h, 0, 0, 0, 0, 0, 0)", 6},
      {real + "ds_grid_resize(g, 1, 1)", 2},
      {real + "c = ds_grid_create(3, 3) ds_grid_copy(c, g) g = c", 2},
      {real + "c = ds_grid_create(3, 3) ds_grid_read(c, ds_grid_write(g)) g = c", 2},
  };
  // The loop always writes out g, so the rows that copy or read into another grid end with g = c.
  // That grid starts as 3 x 3 and has to come out as 1 x 1 to match. On a cell holding only 'q',
  // adding sets the real, giving 2 and not a sum; over an existing 2, adding 1 gives 3 and
  // multiplying by 3 gives 6.
  for (const Row& row : rows)
    EXPECT_EQ(RunReport(row.text + " return ds_grid_write(g)"), RealOverQ(row.cell)) << row.text;
}

TEST_F(DataStructureFunctions, DamagedTextsAreReportedAndChangeNothing) {
  // The stack must be number 0, since the scripts below name it by that id.
  ASSERT_EQ(RunReport("s = ds_stack_create() ds_stack_push(s, 'kept') return s"), "0");
  // All of these go into the same stack in turn, so one that changed it would show in its own
  // round. A damaged text is reported, unlike an intact text of another class, which is passed
  // over silently.
  const char* texts[] = {
      "''",
      "'6500'",
      "'65000000FFFFFF7F'",
      "'6500000001000000XX'",
      "'65000000010000000000000000000000000000F03F'",
      "5",  // a real reads as the empty text
  };
  for (const char* text : texts)
    EXPECT_EQ(RunReport(std::string("ds_stack_read(0, ") + text +
                        ") return ds_stack_top(0) + string(ds_stack_size(0))"),
              "'kept1' !Data structure text is damaged or incomplete.")
        << text;
}

}  // namespace
