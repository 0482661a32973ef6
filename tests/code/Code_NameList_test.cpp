#include <gtest/gtest.h>

#include "code/Code_Main.h"

namespace {

TEST(NameList, SetKeepsTheLowestIndexOfEachName) {
  RNameList list;
  list.Add("a");
  list.Add("b");
  list.Set(3, "a");  // grows with an empty slot 2
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find("a"), 0);
  list.Set(0, "");  // a slot emptied: the later slot of the name is found
  EXPECT_EQ(list.Find("a"), 3);
  list.Set(2, "a");
  EXPECT_EQ(list.Find("a"), 2);
  list.Set(1, "c");
  EXPECT_EQ(list.Find("b"), -1);
  EXPECT_EQ(list.Find("c"), 1);
  list.Set(-1, "x");
  EXPECT_EQ(list.Find("x"), -1);
}

}  // namespace
