#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "functions/Builtins_Context.h"
#include "functions/Support_Data_Structures.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Stream.h"
#include "tests/code/Code_TestHelp.h"

namespace {

RValue R(double v) { return Code_Real(v); }
RValue S(const char* s) { return Code_String(s); }

// "3", "'a'": a value as the built-in tests show it.
std::string Show(const RValue& v) { return v.kind == vkReal ? Num(v.val) : "'" + v.str + "'"; }

class DataStructures : public testing::Test {
 protected:
  void SetUp() override { Builtins_Reset(); }
  void TearDown() override { Builtins_Reset(); }
};

// Value records in the string form: kind, val, str.
const std::string kReal0 =
    "00000000"
    "0000000000000000"
    "00000000";
const std::string kReal1 =
    "00000000"
    "000000000000F03F"
    "00000000";

TEST_F(DataStructures, CompareWithinThePrecisionAndByKind) {
  EXPECT_EQ(DS_Compare(R(0.1 + 0.2), R(0.3)), 0);
  EXPECT_EQ(DS_Compare(R(0.300000001), R(0.3)), 0);
  EXPECT_LT(DS_Compare(R(0.3), R(0.30000002)), 0);
  EXPECT_LT(DS_Compare(R(1e9), S("")), 0);  // every real before every string
  EXPECT_GT(DS_Compare(S(""), R(-1e9)), 0);
  EXPECT_LT(DS_Compare(S("B"), S("a")), 0);  // case-sensitive code units
  EXPECT_LT(DS_Compare(S("ab"), S("abc")), 0);
  EXPECT_GT(DS_Compare(S("\xEF\xBF\xBD"), S("\xF0\x9F\x98\x80")),
            0);  // UTF-16: surrogates before U+FFFD
  DS_Set_Precision(0);
  EXPECT_NE(DS_Compare(R(0.300000001), R(0.3)), 0);
  EXPECT_EQ(DS_Compare(R(1e6), R(1e6 + 1e-7)), 0);  // 1e-12 relative
  EXPECT_NE(DS_Compare(R(1e6), R(1e6 + 1e-5)), 0);
  EXPECT_EQ(DS_Compare(R(0), R(5e-13)), 0);  // at least 1e-12
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_LT(DS_Compare(R(-inf), R(inf)), 0);
  DS_Set_Precision(-0.5);  // the absolute value
  EXPECT_EQ(Builtins().DS_Precision, 0.5);
  EXPECT_EQ(DS_Compare(R(1), R(1.4)), 0);
}

TEST_F(DataStructures, CellOperations) {
  RValue cell = R(2);
  DS_Value_Operation(2, cell, S("ab"));  // kinds differ: set
  EXPECT_EQ(Show(cell), "'ab'");
  DS_Value_Operation(2, cell, S("c"));
  EXPECT_EQ(Show(cell), "'abc'");
  DS_Value_Operation(3, cell, R(2));  // a string is never multiplied
  EXPECT_EQ(Show(cell), "'abc'");
  DS_Value_Operation(1, cell, R(4));
  DS_Value_Operation(3, cell, S("x"));  // nor multiplied by one
  DS_Value_Operation(3, cell, R(2.5));
  DS_Value_Operation(2, cell, R(1));
  EXPECT_EQ(Show(cell), "11");
}

// ---- golden strings ----

TEST_F(DataStructures, StackOfTheRealOneWritesItsRecord) {
  CDS_Stack stack;
  stack.Push(R(1));
  EXPECT_EQ(stack.WriteToString(), "650000000100000000000000000000000000F03F00000000");
}

TEST_F(DataStructures, EachClassWritesItsRecord) {
  const std::string ab =
      "01000000"
      "0000000000000000"
      "02000000"
      "6162";
  CDS_Queue queue;  // one consumed slot, 14 spare ones
  queue.Enqueue(R(1));
  queue.Enqueue(S("ab"));
  queue.Dequeue();
  std::string spare;
  for (int k = 0; k < 14; ++k) spare += kReal0;
  EXPECT_EQ(queue.WriteToString(),
            "C9000000"
            "02000000"
            "01000000"
            "10000000" +
                kReal1 + ab + spare);

  CDS_List list;
  list.Add(R(2.5));
  list.Add(S("\xC3\xA9"));
  EXPECT_EQ(list.WriteToString(),
            "2D010000"
            "02000000"
            "00000000"
            "0000000000000440"
            "00000000"
            "01000000"
            "0000000000000000"
            "02000000"
            "C3A9");

  CDS_Map map;  // keys ascending, then the values in the same order
  map.Add(S("b"), R(1));
  map.Add(R(2), S("x"));
  EXPECT_EQ(map.WriteToString(),
            "91010000"
            "02000000"
            "00000000"
            "0000000000000040"
            "00000000"
            "01000000"
            "0000000000000000"
            "01000000"
            "62"
            "01000000"
            "0000000000000000"
            "01000000"
            "78" +
                kReal1);

  CDS_Priority priority;  // priorities in array order, then the values
  priority.Add(S("v"), R(3));
  priority.Add(R(7), R(1));
  EXPECT_EQ(priority.WriteToString(),
            "F5010000"
            "02000000"
            "00000000"
            "0000000000000840"
            "00000000" +
                kReal1 +
                "01000000"
                "0000000000000000"
                "01000000"
                "76"
                "00000000"
                "0000000000001C40"
                "00000000");

  CDS_Grid grid;  // column by column
  ASSERT_TRUE(grid.Resize(2, 1));
  grid.Cell_Operation(1, 1, 0, S("z"));
  EXPECT_EQ(grid.WriteToString(),
            "59020000"
            "02000000"
            "01000000" +
                kReal0 +
                "01000000"
                "0000000000000000"
                "01000000"
                "7A");
}

// ---- round trips ----

template <class T>
void ExpectRoundTrip(const T& original) {
  const std::string text = original.WriteToString();
  T copy;
  ASSERT_TRUE(copy.ReadFromString(text));
  EXPECT_EQ(copy.WriteToString(), text);
}

TEST_F(DataStructures, WrittenTextsReadBackExactly) {
  CDS_Stack stack;
  CDS_List list;
  CDS_Map map;
  CDS_Priority priority;
  CDS_Grid grid;
  ASSERT_TRUE(grid.Resize(3, 2));
  for (int k = 0; k < 20; ++k) {
    const RValue v = k % 3 ? R(k * 0.5) : Code_String("s" + std::to_string(k));
    stack.Push(v);
    list.Add(v);
    map.Add(R(k % 7), v);  // equal keys keep their order
    priority.Add(v, R(k % 4));
    grid.Cell_Operation(1, k % 3, k % 2, v);
  }
  ExpectRoundTrip(stack);
  ExpectRoundTrip(list);
  ExpectRoundTrip(map);
  ExpectRoundTrip(priority);
  ExpectRoundTrip(grid);
  ExpectRoundTrip(CDS_Grid());
}

TEST_F(DataStructures, QueueReadsBackItsConsumedAndSpareSlots) {
  CDS_Queue queue;
  for (int k = 0; k < 20; ++k) queue.Enqueue(k % 2 ? R(k) : Code_String(std::to_string(k)));
  for (int k = 0; k < 5; ++k) queue.Dequeue();
  ExpectRoundTrip(queue);
  CDS_Queue copy;
  ASSERT_TRUE(copy.ReadFromString(queue.WriteToString()));
  EXPECT_EQ(copy.Size(), 15);
  for (int k = 5; k < 20; ++k) EXPECT_EQ(Show(copy.Dequeue()), Show(queue.Dequeue()));
  EXPECT_TRUE(copy.Empty());
}

// i_first, i_last and the slot count of a queue's text.
std::vector<int32_t> QueueHeader(const CDS_Queue& queue) {
  CStream s;
  s.ConvertFromString(queue.WriteToString());
  s.ReadInteger();
  return {s.ReadInteger(), s.ReadInteger(), s.ReadInteger()};
}

TEST_F(DataStructures, QueueCompactsOnceMoreThanHalfIsConsumed) {
  CDS_Queue queue;
  for (int k = 0; k < 40; ++k) queue.Enqueue(R(k));
  for (int k = 0; k < 17; ++k) queue.Dequeue();
  EXPECT_EQ(QueueHeader(queue), (std::vector<int32_t>{40, 17, 48}));  // 17 is not above 40 div 2
  for (int k = 17; k < 20; ++k) queue.Dequeue();
  EXPECT_EQ(QueueHeader(queue), (std::vector<int32_t>{40, 20, 48}));
  EXPECT_EQ(Show(queue.Dequeue()), "20");
  EXPECT_EQ(QueueHeader(queue), (std::vector<int32_t>{19, 0, 48}));
  EXPECT_EQ(queue.Size(), 19);
  EXPECT_EQ(Show(queue.Head()), "21");
  EXPECT_EQ(Show(queue.Tail()), "39");
  // Slot 18 received the last value; the slots behind it keep their old copies.
  const std::string text = queue.WriteToString();
  EXPECT_EQ(text.substr(32 + 18 * 32, 64),
            "00000000"
            "0000000000804340"
            "00000000"
            "00000000"
            "0000000000003340"
            "00000000");  // 39, 19
  CDS_Queue empty;        // a dequeue that empties the queue compacts it too
  for (int k = 0; k < 17; ++k) empty.Enqueue(R(k));
  for (int k = 0; k < 17; ++k) empty.Dequeue();
  EXPECT_EQ(QueueHeader(empty), (std::vector<int32_t>{0, 0, 32}));
}

TEST_F(DataStructures, EmptyStructuresGiveTheRealZero) {
  CDS_Stack stack;
  CDS_Queue queue;
  CDS_Priority priority;
  CDS_Map map;
  const RValue results[] = {stack.Pop(),          stack.Top(),     queue.Dequeue(),
                            queue.Head(),         queue.Tail(),    priority.FindMin(),
                            priority.DeleteMax(), map.FindFirst(), map.FindLast()};
  for (const RValue& r : results) EXPECT_EQ(Show(r), "0");
  EXPECT_TRUE(stack.Empty() && queue.Empty() && priority.Empty() && map.Empty());
  EXPECT_EQ(queue.WriteToString(),
            "C9000000"
            "00000000"
            "00000000"
            "00000000");
}

// ---- lists ----

TEST_F(DataStructures, ListPositionsOutsideAreIgnored) {
  CDS_List list;
  list.Insert(1, R(9));  // beyond the end
  list.Insert(0, R(1));
  list.Insert(1, R(3));  // at the end: appends
  list.Insert(1, R(2));
  list.Replace(3, R(7));
  list.Delete(-1);
  list.Delete(3);
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(Show(list.GetValue(1)), "2");
  EXPECT_EQ(Show(list.GetValue(3)), "0");
  list.Delete(0);
  EXPECT_EQ(Show(list.GetValue(0)), "2");
  EXPECT_EQ(list.Find(R(3.000000001)), 1);
  EXPECT_EQ(list.Find(S("3")), -1);
}

std::string ListText(const CDS_List& list) {
  std::string text;
  for (int32_t k = 0; k < list.Size(); ++k) text += (k ? " " : "") + Show(list.GetValue(k));
  return text;
}

TEST_F(DataStructures, SortIsStableAscendingAndReversesEqualsDescending) {
  CDS_List list;
  for (const RValue& v : {R(3), S("b"), R(1), S("a"), S("B")}) list.Add(v);
  list.Sort(true);
  EXPECT_EQ(ListText(list), "1 3 'B' 'a' 'b'");
  list.Sort(false);
  EXPECT_EQ(ListText(list), "'b' 'a' 'B' 3 1");
  // Equal within the precision but told apart by their digits.
  CDS_List equal;
  for (double v : {1.000000001, 0.0, 1.0, 1.000000002, -1.0}) equal.Add(R(v));
  equal.Sort(true);
  EXPECT_EQ(ListText(equal), "-1 0 1.000000001 1 1.000000002");
  equal.Sort(false);
  EXPECT_EQ(ListText(equal), "1.000000002 1 1.000000001 0 -1");
}

// Values each within the tolerance of the next, the ends apart: equality is no equivalence, and
// the values end where the insertion sort's swaps of neighbours leave them.
TEST_F(DataStructures, SortOfAChainOfNearValuesIsTheInsertionSorts) {
  DS_Set_Precision(0.5);
  struct Case {
    std::vector<double> values;
    bool ascend;
    const char* sorted;
  } cases[] = {
      {{0.8, 0.4, 0}, true, "0.8 0.4 0"},           {{0.8, 0.4, 0}, false, "0.4 0.8 0"},
      {{1.2, 0.8, 0.4, 0}, false, "0.8 1.2 0 0.4"}, {{0, 1.2, 0.4, 0.8}, true, "0 0.4 1.2 0.8"},
      {{0.8, 0, 0.4}, true, "0 0.8 0.4"},
  };
  for (const Case& c : cases) {
    CDS_List list;
    for (double v : c.values) list.Add(R(v));
    list.Sort(c.ascend);
    EXPECT_EQ(ListText(list), c.sorted) << c.sorted;
  }
}

// The shared generator, step by step: the list's and grid's draws in their order.
struct Generator {
  uint32_t seed;
  uint32_t Below(uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((uint64_t{seed} * n) >> 32);
  }
};

TEST_F(DataStructures, ShufflesDrawFromTheSharedGenerator) {
  RFoundation& f = Foundation();
  CDS_List list;
  std::vector<int> expected;
  for (int k = 0; k < 10; ++k) {
    list.Add(R(k));
    expected.push_back(k);
  }
  f.Random_Seed = 5;
  list.Shuffle();
  Generator g{5};
  for (int k = 0; k < 80; ++k) {
    const uint32_t a = g.Below(10), b = g.Below(10);
    std::swap(expected[a], expected[b]);
  }
  EXPECT_EQ(f.Random_Seed, g.seed);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(list.GetValue(k).val, expected[k]);

  CDS_Grid grid;
  ASSERT_TRUE(grid.Resize(3, 2));
  std::vector<std::vector<int>> cells(3, std::vector<int>(2));
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) grid.Cell_Operation(1, x, y, R(cells[x][y] = x * 10 + y));
  f.Random_Seed = 77;
  grid.Shuffle();
  g.seed = 77;
  for (int k = 0; k < 48; ++k) {
    const uint32_t x1 = g.Below(3), x2 = g.Below(3), y1 = g.Below(2), y2 = g.Below(2);
    std::swap(cells[x1][y1], cells[x2][y2]);
  }
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(grid.Get_Cell(x, y).val, cells[x][y]) << x << "," << y;
}

// ---- maps ----

TEST_F(DataStructures, MapKeepsEqualKeysInOrderOfAdding) {
  CDS_Map map;
  map.Add(R(2), S("first"));
  map.Add(R(1), S("one"));
  map.Add(R(2), S("second"));
  EXPECT_EQ(Show(map.FindFirst()), "1");
  EXPECT_EQ(Show(map.Find(R(2))), "'first'");
  EXPECT_EQ(Show(map.FindPrevious(R(1.5))), "1");
  EXPECT_EQ(Show(map.FindNext(R(1.5))), "2");
  EXPECT_EQ(Show(map.FindNext(R(2))), "0");
  EXPECT_EQ(Show(map.FindPrevious(R(1))), "0");
  EXPECT_EQ(Show(map.FindPrevious(R(100))), "2");  // absent keys too
  map.Replace(R(2), S("replaced"));
  map.Replace(R(3), S("absent"));  // adds nothing
  EXPECT_EQ(map.Size(), 3);
  EXPECT_EQ(Show(map.Find(R(2))), "'replaced'");
  map.Delete(R(2));
  EXPECT_EQ(Show(map.Find(R(2))), "'second'");
  EXPECT_TRUE(map.Exists(R(2.000000001)));
  EXPECT_FALSE(map.Exists(S("2")));
  EXPECT_EQ(Show(map.Find(R(3))), "0");
}

TEST_F(DataStructures, MapOrdersRealsBeforeStrings) {
  CDS_Map map;
  map.Add(S("a"), R(1));
  map.Add(R(5), R(2));
  map.Add(S("B"), R(3));
  EXPECT_EQ(Show(map.FindNext(R(5))), "'B'");
  EXPECT_EQ(Show(map.FindPrevious(S("B"))), "5");
  EXPECT_EQ(Show(map.FindLast()), "'a'");
  EXPECT_EQ(Show(map.FindNext(S("B"))), "'a'");
}

// A stored key out of order goes where Add would put it, the others keeping the stored order.
TEST_F(DataStructures, MapTextWithAKeyOutOfOrderReadsInKeyOrder) {
  CStream s;
  s.WriteInteger(401);
  s.WriteInteger(3);
  for (const char* key : {"k2", "k3", "k27"}) {
    s.WriteInteger(1);
    s.WriteReal(0);
    s.WriteString(key);
  }
  for (int v = 1; v <= 3; ++v) {
    s.WriteInteger(0);
    s.WriteReal(v);
    s.WriteString("");
  }
  CDS_Map map;
  ASSERT_TRUE(map.ReadFromString(s.ConvertToString()));
  EXPECT_EQ(Show(map.FindFirst()), "'k2'");
  EXPECT_EQ(Show(map.FindNext(S("k2"))), "'k27'");
  EXPECT_EQ(Show(map.FindLast()), "'k3'");
  EXPECT_EQ(Show(map.Find(S("k27"))), "3");
  CDS_Map again;
  ASSERT_TRUE(again.ReadFromString(map.WriteToString()));
  EXPECT_EQ(again.WriteToString(), map.WriteToString());
}

// ---- priority queues ----

TEST_F(DataStructures, PriorityTiesGoToTheLowestSlot) {
  CDS_Priority queue;
  queue.Add(S("x"), R(2));
  queue.Add(S("y"), R(1));
  queue.Add(S("z"), R(1));
  EXPECT_EQ(Show(queue.FindMin()), "'y'");
  EXPECT_EQ(Show(queue.DeleteMin()), "'y'");  // z moves into y's slot
  EXPECT_EQ(Show(queue.FindMin()), "'z'");
  queue.Add(S("w"), R(2));  // x (slot 0) and w share the largest priority
  EXPECT_EQ(Show(queue.FindMax()), "'x'");
  queue.Change(S("w"), R(5));
  EXPECT_EQ(Show(queue.FindMax()), "'w'");
  EXPECT_EQ(Show(queue.Find(S("w"))), "5");
  EXPECT_EQ(Show(queue.Find(S("v"))), "0");
  queue.Delete(S("x"));  // w moves into slot 0
  EXPECT_EQ(queue.WriteToString().substr(16, 32),
            "00000000"
            "0000000000001440"
            "00000000");
  EXPECT_EQ(Show(queue.DeleteMax()), "'w'");
  EXPECT_EQ(Show(queue.DeleteMax()), "'z'");
  EXPECT_TRUE(queue.Empty());
}

TEST_F(DataStructures, PriorityChoiceFollowsAChangeOfPrecision) {
  CDS_Priority queue;
  queue.Add(S("a"), R(1.000000005));
  queue.Add(S("b"), R(1.0));
  EXPECT_EQ(Show(queue.FindMin()), "'a'");  // equal: the lower slot
  DS_Set_Precision(0);
  EXPECT_EQ(Show(queue.FindMin()), "'b'");
  EXPECT_EQ(Show(queue.DeleteMax()), "'a'");
}

// Priorities each within the tolerance of the next have no true order: the choice is that of a
// scan from slot 0, which takes a pair only for a priority beyond the one chosen so far.
TEST_F(DataStructures, PriorityChoiceAmongNearPrioritiesIsTheScans) {
  DS_Set_Precision(1.5);  // 1 is near 2, 2 near 3, but 1 not near 3
  CDS_Priority queue;
  const char* values[] = {"a", "b", "c", "d", "e", "f"};
  const double priorities[] = {3, 1, 3, 1, 3, 2};
  for (int k = 0; k < 6; ++k) queue.Add(S(values[k]), R(priorities[k]));
  EXPECT_EQ(Show(queue.FindMax()), "'a'");
  EXPECT_EQ(Show(queue.FindMin()), "'b'");
  EXPECT_EQ(Show(queue.DeleteMax()), "'a'");  // f moves into slot 0
  EXPECT_EQ(Show(queue.FindMax()), "'f'");    // 3 is not beyond 2
  EXPECT_EQ(Show(queue.DeleteMin()), "'f'");  // nor is 1: e moves into slot 0
  EXPECT_EQ(Show(queue.FindMin()), "'b'");
  EXPECT_EQ(Show(queue.FindMax()), "'e'");
  DS_Set_Precision(0.5);  // apart again: the lowest slot among the equal ones
  queue.Change(S("e"), R(1));
  EXPECT_EQ(Show(queue.FindMin()), "'e'");
  EXPECT_EQ(Show(queue.FindMax()), "'c'");
}

TEST_F(DataStructures, PriorityDeletesInOrderOfPriority) {
  CDS_Priority queue;
  for (int k = 0; k < 200; ++k) queue.Add(R(k), R((k * 37) % 200));
  for (int p = 0; p < 100; ++p) {
    ASSERT_EQ(queue.Find(queue.FindMin()).val, p);
    queue.DeleteMin();
  }
  for (int p = 199; p >= 100; --p) {
    ASSERT_EQ(queue.Find(queue.FindMax()).val, p);
    queue.DeleteMax();
  }
  EXPECT_TRUE(queue.Empty());
}

// ---- grids ----

// A 6 x 6 grid with cell (x, y) = 10 x + y.
class GridTest : public DataStructures {
 protected:
  void SetUp() override {
    DataStructures::SetUp();
    ASSERT_TRUE(grid.Resize(6, 6));
    for (int x = 0; x < 6; ++x)
      for (int y = 0; y < 6; ++y) grid.Cell_Operation(1, x, y, R(10 * x + y));
  }
  std::string Row(int y) const {
    std::string text;
    for (int x = 0; x < grid.Width(); ++x) text += (x ? " " : "") + Show(grid.Get_Cell(x, y));
    return text;
  }
  CDS_Grid grid;
};

TEST_F(GridTest, RegionsTakeTheirCornersInEitherOrder) {
  EXPECT_EQ(grid.Get_Sum(5, 5, 2, 2), grid.Get_Sum(2, 2, 5, 5));
  EXPECT_EQ(grid.Get_Sum(2, 5, 5, 2), 16 * 38.5);
  EXPECT_EQ(grid.Get_Max(4, 1, 1, 4), 44);
  EXPECT_EQ(grid.Get_Min(4, 1, 1, 4), 11);
  EXPECT_EQ(grid.Get_Mean(-3, 0, 0, 100), 2.5);  // clipped to column 0
  // Outside the grid: nothing is visited.
  EXPECT_EQ(grid.Get_Max(6, 0, 9, 9), -100000000);
  EXPECT_EQ(grid.Get_Min(-1, -1, -5, -5), 100000000);
  EXPECT_EQ(grid.Get_Mean(7, 7, 8, 8), 0);
  grid.Region_Operation(1, 9, 9, 6, 6, R(1));
  EXPECT_EQ(grid.Get_Sum(0, 0, 5, 5), 36 * 27.5);
  grid.Region_Operation(3, 5, 1, 4, 0, R(-1));
  EXPECT_EQ(Row(0), "0 10 20 30 -40 -50");
  EXPECT_EQ(Row(1), "1 11 21 31 -41 -51");
  grid.Region_Operation(1, 0, 0, 0, 0, S("s"));  // string cells are skipped by statistics
  EXPECT_EQ(grid.Get_Min(0, 0, 0, 1), 1);
  EXPECT_EQ(grid.Get_Mean(0, 0, 0, 0), 0);
}

TEST_F(GridTest, ValueSearchVisitsColumnByColumn) {
  grid.Cell_Operation(1, 3, 1, R(7));
  grid.Cell_Operation(1, 1, 4, R(7));
  const RDS_Found found = grid.Value_Find(5, 5, 0, 0, R(7.000000001));
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.x, 1);
  EXPECT_EQ(found.y, 4);
  EXPECT_EQ(grid.Value_X(2, 0, 5, 5, R(7)), 3);
  EXPECT_FALSE(grid.Value_Exists(0, 0, 5, 5, S("7")));
  EXPECT_EQ(grid.Value_Y(0, 0, 5, 5, R(99)), 0);
  EXPECT_TRUE(grid.Value_Disk_Exists(2, 2, 1, R(22)));
  EXPECT_FALSE(grid.Value_Disk_Exists(2, 2, 1, R(33)));  // a corner lies outside
  EXPECT_EQ(grid.Value_Disk_X(1.2, 3.8, 0.5, R(7)), 1);
  EXPECT_EQ(grid.Value_Disk_Y(1.2, 3.8, 0.5, R(7)), 4);
}

TEST_F(GridTest, DiskCoversTheCellsWithinItsRadius) {
  EXPECT_EQ(grid.Get_Disk_Sum(2, 2, 1), 22 + 12 + 32 + 21 + 23 + 0.0);
  grid.Disk_Operation(1, 2, 2, 1, R(0));
  EXPECT_EQ(Row(1), "1 11 0 31 41 51");
  EXPECT_EQ(Row(2), "2 0 0 0 42 52");
  EXPECT_EQ(Row(3), "3 13 0 33 43 53");
  EXPECT_EQ(grid.Get_Disk_Max(0, 0, 0.5), 0);
  EXPECT_EQ(grid.Get_Disk_Min(5.2, 5.2, 1.3), 45);  // (5, 5), (4, 5) and (5, 4)
  EXPECT_EQ(grid.Get_Disk_Mean(5.2, 5.2, 1.3), (55 + 45 + 54) / 3.0);
  EXPECT_EQ(grid.Get_Disk_Max(20, 20, 3), -100000000);
  EXPECT_EQ(grid.Get_Disk_Sum(2, 2, -5), 0);
  EXPECT_EQ(grid.Get_Disk_Sum(1e300, 0, 1), 0);
}

TEST_F(GridTest, GridOperationOntoItselfDoesNotSmear) {
  grid.Grid_Operation(1, grid, 0, 0, 3, 0, 1, 0);  // one column to the right
  EXPECT_EQ(Row(0), "0 0 10 20 30 50");
  grid.Grid_Operation(1, grid, 5, 0, 1, 0, 0, 0);  // back to the left
  EXPECT_EQ(Row(0), "0 10 20 30 50 50");
  grid.Grid_Operation(1, grid, 0, 1, 0, 4, 0, 2);  // down, rows descending
  std::string column;
  for (int y = 0; y < 6; ++y) column += Show(grid.Get_Cell(0, y)) + " ";
  EXPECT_EQ(column, "0 1 1 2 3 4 ");
  grid.Grid_Operation(2, grid, 2, 2, 2, 2, 2, 2);  // a cell onto itself
  EXPECT_EQ(Show(grid.Get_Cell(2, 2)), "44");
}

TEST_F(GridTest, GridOperationClipsToBothGrids) {
  CDS_Grid small;
  ASSERT_TRUE(small.Resize(3, 2));
  small.Clear(R(1));
  // Placed left of and above the grid: only the part inside is applied.
  grid.Grid_Operation(2, small, 0, 0, 2, 1, -1, -1);
  EXPECT_EQ(Row(0), "1 11 20 30 40 50");
  EXPECT_EQ(Row(1), "1 11 21 31 41 51");
  small.Clear(R(2));
  grid.Grid_Operation(3, small, 2, 1, 0, 0, 5, 5);  // only (5, 5)
  EXPECT_EQ(Row(5), "5 15 25 35 45 110");
  small.Grid_Operation(1, grid, 4, 4, 5, 5, 0, 0);
  EXPECT_EQ(Show(small.Get_Cell(1, 1)), "110");
  EXPECT_EQ(Show(small.Get_Cell(2, 1)), "2");
  grid.Grid_Operation(1, small, 0, 0, 2, 1, int64_t{1} << 40, 0);  // far away: nothing
  grid.Grid_Operation(1, small, 0, 0, 2, 1, INT64_MIN, INT64_MIN);
  EXPECT_EQ(Row(0), "1 11 20 30 40 50");
}

TEST_F(GridTest, ResizeKeepsTheCommonCells) {
  ASSERT_TRUE(grid.Resize(2, 8));
  EXPECT_EQ(Row(5), "5 15");
  EXPECT_EQ(Row(7), "0 0");
  ASSERT_TRUE(grid.Resize(-3, 4));  // a negative size is 0
  EXPECT_EQ(grid.Width(), 0);
  EXPECT_EQ(grid.Height(), 4);
  EXPECT_EQ(grid.WriteToString(),
            "59020000"
            "00000000"
            "04000000");
}

// A structure's text: its integers (header, counts), then its values given whole: kind, val and
// str.
struct WholeCell {
  int32_t kind;
  double val;
  const char* str;
};
std::string Record(std::initializer_list<int32_t> integers,
                   std::initializer_list<WholeCell> cells) {
  CStream s;
  for (int32_t v : integers) s.WriteInteger(v);
  for (const WholeCell& c : cells) {
    s.WriteInteger(c.kind);
    s.WriteReal(c.val);
    s.WriteString(c.str);
  }
  return s.ConvertToString();
}
std::string GridText(int32_t w, int32_t h, std::initializer_list<WholeCell> cells) {
  return Record({601, w, h}, cells);
}

// A real read with a text keeps it: through the structure's own moves (sorting, inserting and
// deleting before it, a queue's compaction, a priority queue's refill of a hole, a map's tree),
// through copies, and back into the text. A real handed in by the interpreter brings no text.
template <class T, class F>
void ExpectWholeValues(const std::string& text, F change, const std::string& changed) {
  T ds;
  ASSERT_TRUE(ds.ReadFromString(text));
  EXPECT_EQ(ds.WriteToString(), text);
  change(ds);
  EXPECT_EQ(ds.WriteToString(), changed);
  T copy;
  copy.Assign(ds);
  EXPECT_EQ(copy.WriteToString(), changed);
}

TEST_F(DataStructures, ARealsTextIsKeptWhole) {
  ExpectWholeValues<CDS_Stack>(
      Record({101, 2}, {{0, 1, "a"}, {1, 0, "s"}}),
      [](CDS_Stack& d) {
        d.Pop();
        d.Push(RValue(vkReal, 2, "left in an argument slot"));
      },
      Record({101, 2}, {{0, 1, "a"}, {0, 2, ""}}));
  ExpectWholeValues<CDS_List>(
      Record({301, 3}, {{0, 3, "c"}, {0, 1, "a"}, {0, 2, "b"}}),
      [](CDS_List& d) {
        d.Sort(true);
        d.Insert(0, R(0));
        d.Delete(0);
        d.Replace(2, R(4));
      },
      Record({301, 3}, {{0, 1, "a"}, {0, 2, "b"}, {0, 4, ""}}));
  // 18 reals 1 .. 18 with the texts "a" .. "r"; 17 dequeued are more than 16 and more than
  // 18 div 2, so the last value moves to the front and the slots behind it keep their copies.
  const auto queue = [](int32_t first, bool compacted) {
    CStream s;
    for (int32_t v : {201, first, 0, 18}) s.WriteInteger(v);
    for (int32_t k = 0; k < 18; ++k) {
      const int32_t from = compacted && k == 0 ? 17 : k;
      s.WriteInteger(0);
      s.WriteReal(from + 1);
      s.WriteString(std::string(1, static_cast<char>('a' + from)));
    }
    return s.ConvertToString();
  };
  ExpectWholeValues<CDS_Queue>(
      queue(18, false),
      [](CDS_Queue& d) {
        for (int k = 0; k < 17; ++k) d.Dequeue();
      },
      queue(1, true));
  ExpectWholeValues<CDS_Map>(
      Record({401, 2}, {{0, 1, "k1"}, {0, 2, "k2"}, {0, 10, "v1"}, {0, 20, "v2"}}),
      [](CDS_Map& d) {
        d.Add(R(0), R(0));  // before both: the pairs move up and back
        d.Delete(R(0));
        d.Replace(R(2), R(30));
      },
      Record({401, 2}, {{0, 1, "k1"}, {0, 2, "k2"}, {0, 10, "v1"}, {0, 30, ""}}));
  ExpectWholeValues<CDS_Priority>(
      Record({501, 3},
             {{0, 1, "p1"}, {0, 2, "p2"}, {0, 3, "p3"}, {0, 5, "x"}, {0, 6, "y"}, {0, 7, "z"}}),
      [](CDS_Priority& d) { d.DeleteMin(); },  // the last pair fills the hole
      Record({501, 2}, {{0, 3, "p3"}, {0, 2, "p2"}, {0, 7, "z"}, {0, 6, "y"}}));
}

// Setting a cell to a value of the other kind keeps the cell's old field, and every way a cell
// is set, copied or moved keeps both fields.
TEST_F(DataStructures, GridCellsKeepTheFieldOfTheirOtherKind) {
  CDS_Grid grid;
  ASSERT_TRUE(grid.Resize(3, 1));
  grid.Region_Operation(1, 0, 0, 2, 0, S("q"));
  grid.Cell_Operation(1, 0, 0, R(2.5));
  grid.Cell_Operation(2, 1, 0, R(1));  // kinds differ: set
  grid.Disk_Operation(1, 2, 0, 0.5, R(7));
  grid.Cell_Operation(3, 2, 0, R(2));
  grid.Cell_Operation(2, 2, 0, R(1));
  EXPECT_EQ(grid.WriteToString(), GridText(3, 1, {{0, 2.5, "q"}, {0, 1, "q"}, {0, 15, "q"}}));
  grid.Cell_Operation(1, 0, 0, S("s"));  // a text keeps the real beneath it
  const std::string text = GridText(3, 1, {{1, 2.5, "s"}, {0, 1, "q"}, {0, 15, "q"}});
  ASSERT_EQ(grid.WriteToString(), text);

  CDS_Grid copy;
  copy.Assign(grid);
  EXPECT_EQ(copy.WriteToString(), text);
  ASSERT_TRUE(copy.ReadFromString(GridText(3, 1, {{0, 4, "r"}, {0, 0, ""}, {1, 3, "t"}})));
  ASSERT_TRUE(copy.Resize(2, 2));
  EXPECT_EQ(copy.WriteToString(),
            GridText(2, 2, {{0, 4, "r"}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}}));
  ASSERT_TRUE(copy.ReadFromString(text));
  EXPECT_EQ(copy.WriteToString(), text);

  CDS_Grid target;  // grid to grid: each cell takes the source's kind and that field
  ASSERT_TRUE(target.Resize(3, 1));
  target.Clear(S("p"));
  target.Grid_Operation(1, grid, 0, 0, 2, 0, 0, 0);
  EXPECT_EQ(target.WriteToString(), GridText(3, 1, {{1, 0, "s"}, {0, 1, "p"}, {0, 15, "p"}}));
  target.Clear(
      RValue(vkReal, 4, "left in an argument slot"));  // a copy of the value: no text under a real
  EXPECT_EQ(target.WriteToString(), GridText(3, 1, {{0, 4, ""}, {0, 4, ""}, {0, 4, ""}}));

  CDS_Grid pair;  // a shuffle moves cells whole
  ASSERT_TRUE(pair.ReadFromString(GridText(2, 1, {{0, 1, "a"}, {0, 2, "b"}})));
  const std::set<std::string> orders = {GridText(2, 1, {{0, 1, "a"}, {0, 2, "b"}}),
                                        GridText(2, 1, {{0, 2, "b"}, {0, 1, "a"}})};
  std::set<std::string> seen;
  Foundation().Random_Seed = 9;
  for (int k = 0; k < 8; ++k) {
    pair.Shuffle();
    seen.insert(pair.WriteToString());
  }
  EXPECT_EQ(seen, orders);
}

TEST_F(DataStructures, GridWithoutRowsHasNoCellsToVisit) {
  CDS_Grid grid;
  ASSERT_TRUE(grid.Resize(2000000000, 0));
  EXPECT_EQ(grid.Get_Max(0, 0, 2000000000, 5), -100000000);
  grid.Region_Operation(1, 5, 5, 0, 0, R(1));
  EXPECT_EQ(grid.WriteToString(),
            "59020000"
            "00943577"
            "00000000");
}

TEST_F(GridTest, ResizeRefusesSizesNoMemoryHolds) {
  const std::string before = grid.WriteToString();
  EXPECT_FALSE(grid.Resize(int64_t{3} << 30, 1));     // wider than 32 bits
  EXPECT_FALSE(grid.Resize(2147483647, 2147483647));  // more cells than an array holds
  EXPECT_FALSE(grid.Resize(2000000000, 100));  // more than the program may take: never asked for
  EXPECT_EQ(grid.WriteToString(), before);
}

// ---- the safe read ----

struct ReadCase {
  const char* what;
  std::string text;
};

// Every text must be refused by an EStreamError that leaves the structure as it was.
template <class T>
void ExpectRefused(T& ds, const std::vector<ReadCase>& cases) {
  const std::string before = ds.WriteToString();
  for (const auto& c : cases) {
    EXPECT_THROW(ds.ReadFromString(c.text), EStreamError) << c.what;
    EXPECT_EQ(ds.WriteToString(), before) << c.what;
  }
}

TEST_F(DataStructures, DamagedTextsLeaveTheStructureUntouched) {
  CDS_Stack stack;
  stack.Push(S("kept"));
  const std::string one =
      "65000000"
      "01000000" +
      kReal1;
  ExpectRefused(stack, {
                           {"empty", ""},
                           {"header cut", "650000"},
                           {"count missing", "65000000"},
                           {"record cut", one.substr(0, one.size() - 2)},
                           {"not hexadecimal",
                            "65000000"
                            "01000000"
                            "0000000000000000000000F03F0000000G"},
                           {"count beyond the bytes",
                            "65000000"
                            "FFFFFF7F" +
                                kReal1},
                           {"negative count",
                            "65000000"
                            "FFFFFFFF"},
                           {"kind 2",
                            "65000000"
                            "01000000"
                            "02000000"
                            "0000000000000000"
                            "00000000"},
                           {"string longer than the text",
                            "65000000"
                            "01000000"
                            "01000000"
                            "0000000000000000"
                            "FFFFFF7F"
                            "61"},
                       });
  CDS_Queue queue;
  queue.Enqueue(R(3));
  ExpectRefused(queue, {
                           {"head behind the end",
                            "C9000000"
                            "00000000"
                            "01000000"
                            "01000000" +
                                kReal1},
                           {"end beyond the slots",
                            "C9000000"
                            "02000000"
                            "00000000"
                            "01000000" +
                                kReal1},
                           {"negative head",
                            "C9000000"
                            "00000000"
                            "FFFFFFFF"
                            "00000000"},
                           {"slots beyond the bytes",
                            "C9000000"
                            "00000000"
                            "00000000"
                            "00000010" +
                                kReal1},
                       });
  CDS_List list;
  list.Add(R(4));
  ExpectRefused(list, {{"count beyond the bytes",
                        "2D010000"
                        "02000000" +
                            kReal1}});
  CDS_Map map;
  map.Add(R(1), R(2));
  ExpectRefused(map, {
                         {"keys without values",
                          "91010000"
                          "01000000" +
                              kReal1},
                         {"count for keys alone",
                          "91010000"
                          "02000000" +
                              kReal1 + kReal1},
                     });
  CDS_Priority priority;
  priority.Add(R(1), R(2));
  ExpectRefused(priority, {{"priorities without values",
                            "F5010000"
                            "01000000" +
                                kReal1}});
  CDS_Grid grid;
  ASSERT_TRUE(grid.Resize(1, 1));
  ExpectRefused(grid, {
                          {"negative width",
                           "59020000"
                           "FFFFFFFF"
                           "FFFFFFFF"},
                          {"cells overflowing 32 bits",
                           "59020000"
                           "00000100"
                           "00000100" +
                               kReal1},
                          {"cells beyond the bytes",
                           "59020000"
                           "02000000"
                           "01000000" +
                               kReal1},
                      });
}

TEST_F(DataStructures, AnotherClassesTextIsRefusedQuietly) {
  CDS_Stack stack;
  stack.Push(R(1));
  CDS_List list;
  list.Add(R(2));
  CDS_Queue queue;
  EXPECT_FALSE(stack.ReadFromString(list.WriteToString()));
  EXPECT_FALSE(stack.ReadFromString(queue.WriteToString()));
  EXPECT_EQ(Show(stack.Top()), "1");
  EXPECT_EQ(stack.Size(), 1);
  // A lone last digit is ignored; lower-case digits read as upper-case ones.
  EXPECT_TRUE(stack.ReadFromString("650000000100000000000000000000000000f03f000000007"));
  EXPECT_EQ(stack.WriteToString(), "650000000100000000000000000000000000F03F00000000");
}

}  // namespace

// A sort that a signal stops leaves the list as it was.
TEST_F(DataStructures, AStoppedSortLeavesTheListAsItWas) {
  CDS_List list;
  for (double v : {3.0, 1.0, 2.0}) list.Add(Code_Real(v));
  auto values = [&] {
    return std::vector<double>{list.GetValue(0).val, list.GetValue(1).val, list.GetValue(2).val};
  };
  Signal().Signal_StopFlag = true;
  list.Sort(true);
  Signal().Signal_StopFlag = false;
  EXPECT_EQ(values(), (std::vector<double>{3, 1, 2}));
  list.Sort(true);
  EXPECT_EQ(values(), (std::vector<double>{1, 2, 3}));
  list.Sort(false);
  EXPECT_EQ(values(), (std::vector<double>{3, 2, 1}));
  DS_Set_Precision(0.5);  // a chain of near values, which the insertion sort sorts
  CDS_List near;
  for (double v : {0.8, 0.0, 0.4}) near.Add(R(v));
  Signal().Signal_StopFlag = true;
  near.Sort(true);
  Signal().Signal_StopFlag = false;
  EXPECT_EQ(ListText(near), "0.8 0 0.4");
}
