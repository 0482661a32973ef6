// The compiler's copy of a list's names follows the list while the game adds, renames and
// deletes resources, so that code compiled later finds them by name.
#include <gtest/gtest.h>

#include "code/Code_Constant.h"
#include "runner/resources/Resource_Names.h"

namespace {

struct TEntry {
  bool LoadFromStream(CStream&) { return true; }
  void SaveToStream(CStream&) const {}
  void Assign(const TEntry&) {}
};

// The index code compiled now would see for name; -1 when it names nothing.
int32_t Compiled(const std::string& name) {
  RValue v;
  return Code_Constant_Find(name, v) ? static_cast<int32_t>(v.val) : -1;
}

class ResourceNames : public testing::Test {
 protected:
  // The resource names alone, not Script_Reset(): the program's tables stay for later tests.
  void SetUp() override {
    Code_Constant_ClearResources();
    TResourceList<TEntry> saved("__newsprite");
    saved.Append(std::make_unique<TEntry>(), "spr_a");
    saved.Append(nullptr, "");
    saved.Append(std::make_unique<TEntry>(), "spr_b");
    CStream chunk;
    saved.SaveToStream(chunk);
    chunk.SetPosition(0);
    Resource_FollowNames(list, rkSprite);
    ASSERT_TRUE(Resource_LoadAndShareNames(list, rkSprite, chunk));
  }
  void TearDown() override { Code_Constant_ClearResources(); }

  TResourceList<TEntry> list{"__newsprite"};
};

}  // namespace

TEST_F(ResourceNames, AddedDuplicatedAndRenamedResourcesAreFoundDeletedOnesAreNot) {
  EXPECT_EQ(Compiled("spr_b"), 2);
  EXPECT_EQ(list.AddEmpty(), 3);
  EXPECT_EQ(Compiled("__newsprite3"), 3);
  EXPECT_EQ(list.Duplicate(0), 4);
  EXPECT_EQ(Compiled("__newsprite4"), 4);
  list.SetName(4, "spr_a");
  EXPECT_EQ(Compiled("__newsprite4"), -1);
  EXPECT_EQ(Compiled("spr_a"), 0);  // the first slot of a name
  ASSERT_TRUE(list.Delete(0));
  EXPECT_EQ(Compiled("spr_a"), 4);  // the next slot of that name takes over
  ASSERT_TRUE(list.Delete(4));
  EXPECT_EQ(Compiled("spr_a"), -1);
  list.SetName(1, "spr_b");  // an empty slot names nothing until it is filled again
  EXPECT_EQ(Compiled("spr_b"), 2);
  ASSERT_TRUE(list.ReplaceFrom(1, [](TEntry&) { return true; }));
  EXPECT_EQ(Compiled("spr_b"), 1);
}

TEST_F(ResourceNames, AFailedAdditionLeavesNoNameBehind) {
  EXPECT_EQ(list.AddFrom([](TEntry&) { return false; }), -1);
  EXPECT_EQ(Compiled("__newsprite3"), -1);
  EXPECT_EQ(list.AddFrom([](TEntry&) { return true; }), 3);
  EXPECT_EQ(Compiled("__newsprite3"), 3);
}

TEST(NameList, SetKeepsTheFirstSlotOfEveryName) {
  RNameList names;
  names.Add("a");
  names.Set(3, "b");  // past the end: empty names up to it
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(names.Find("b"), 3);
  names.Set(1, "b");
  EXPECT_EQ(names.Find("b"), 1);
  names.Set(1, "c");
  EXPECT_EQ(names.Find("b"), 3);
  EXPECT_EQ(names.Find("c"), 1);
  names.Set(-1, "d");
  EXPECT_EQ(names.Find("d"), -1);
}
