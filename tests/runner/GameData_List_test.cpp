#include <gtest/gtest.h>

#include "runner/foundation/Resource_List.h"

namespace {

// A record of one Integer; the value -1 fails to load.
struct TEntry {
  int32_t value = 0;
  bool LoadFromStream(CStream& s) {
    value = s.ReadInteger();
    return value != -1;
  }
  void SaveToStream(CStream& s) const { s.WriteInteger(value); }
  void Assign(const TEntry& other) { value = other.value; }
};

using TList = TResourceList<TEntry>;

std::unique_ptr<TEntry> Entry(int32_t value) {
  auto e = std::make_unique<TEntry>();
  e->value = value;
  return e;
}

// Entries given as (name, value); a null name is a deleted slot.
CStream Chunk(std::initializer_list<std::pair<const char*, int32_t>> entries, bool named = true) {
  TList list("__newthing", 1, named);
  for (auto& [name, value] : entries) list.Append(name ? Entry(value) : nullptr, name ? name : "");
  CStream s;
  list.SaveToStream(s);
  s.SetPosition(0);
  return s;
}

}  // namespace

TEST(GameDataList, LoadsSlotsNamesAndDeletedSlots) {
  CStream s = Chunk({{"a", 1}, {nullptr, 0}, {"B", 3}, {"a", 4}});
  TList list("__newsprite");
  ASSERT_TRUE(list.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.Exists(0));
  EXPECT_FALSE(list.Exists(1));
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.GetName(1), "<undefined>");
  EXPECT_EQ(list.Get(2)->value, 3);
  // Lowest index for a repeated name; names match with case.
  EXPECT_EQ(list.FindByName("a"), 0);
  EXPECT_EQ(list.FindByName("B"), 2);
  EXPECT_EQ(list.FindByName("b"), -1);
  EXPECT_EQ(list.FindByName(""), -1);  // the empty slot's name is not a match
  for (int32_t bad : {-1, 4, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(list.Exists(bad));
    EXPECT_EQ(list.Get(bad), nullptr);
    EXPECT_EQ(list.GetName(bad), "<undefined>");
    EXPECT_FALSE(list.Delete(bad));
  }
}

TEST(GameDataList, BadChunksFail) {
  TList list("__newsprite");
  CStream wrong = Chunk({{"a", 1}});
  wrong.WriteInteger(801);
  wrong.SetPosition(0);
  EXPECT_FALSE(list.LoadFromStream(wrong));

  // A failing entry stops the load; what was read stays.
  CStream failing = Chunk({{"a", 1}, {"b", -1}, {"c", 3}});
  EXPECT_FALSE(list.LoadFromStream(failing));
  EXPECT_TRUE(list.Exists(0));
  EXPECT_FALSE(list.Exists(2));

  // Counts that cannot fit in the data are refused before any allocation.
  for (int32_t count : {-1, 2, INT32_MAX}) {
    CStream s;
    s.WriteInteger(800);
    s.WriteInteger(count);
    s.WriteInteger(0);
    s.SetPosition(0);
    EXPECT_FALSE(list.LoadFromStream(s)) << count;
  }

  // An entry's sub-stream cut short raises the stream error.
  CStream cut = Chunk({{"abc", 1}});
  cut.SetSize(cut.Size() - 1);
  EXPECT_THROW(list.LoadFromStream(cut), EStreamError);
}

TEST(GameDataList, UnnamedListsReadNoNames) {
  CStream s = Chunk({{"x", 7}, {nullptr, 0}}, false);
  TList list("", 1, false);
  ASSERT_TRUE(list.LoadFromStream(s));
  EXPECT_EQ(list.Get(0)->value, 7);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(GameDataList, DeletedIndicesStayDead) {
  TList list("__newsprite");
  for (int i = 0; i < 10; i++) list.Append(Entry(i), "s" + std::to_string(i));
  ASSERT_TRUE(list.Delete(3));
  EXPECT_FALSE(list.Delete(3));
  EXPECT_EQ(list.GetName(3), "<undefined>");
  EXPECT_EQ(list.FindByName("s3"), -1);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.AddEmpty(), 10);
  EXPECT_EQ(list.GetName(10), "__newsprite10");
  EXPECT_EQ(list.Duplicate(3), -1);
  int32_t copy = list.Duplicate(5);
  EXPECT_EQ(copy, 11);
  EXPECT_EQ(list.Get(copy)->value, 5);
  EXPECT_EQ(list.GetName(copy), "__newsprite11");

  // Replacing a deleted index brings it back with an empty name.
  EXPECT_TRUE(list.ReplaceFrom(3, [](TEntry& e) {
    e.value = 33;
    return true;
  }));
  EXPECT_TRUE(list.Exists(3));
  EXPECT_EQ(list.GetName(3), "");
  EXPECT_FALSE(list.ReplaceFrom(12, [](TEntry&) { return true; }));
}

TEST(GameDataList, FailedAdditionFreesItsIndex) {
  TList list("__newbackground");
  list.Append(Entry(1), "a");
  EXPECT_EQ(list.AddFrom([](TEntry&) { return false; }), -1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.Exists(1));
  EXPECT_EQ(list.AddFrom([](TEntry& e) {
    e.value = 2;
    return true;
  }),
            1);
  EXPECT_EQ(list.GetName(1), "__newbackground1");
}

TEST(GameDataList, Assign) {
  TList list("__newpath");
  list.Append(Entry(1), "a");
  list.Append(nullptr, "");
  list.Append(Entry(3), "c");
  EXPECT_FALSE(list.Assign(0, 1));  // empty source
  EXPECT_EQ(list.Get(0)->value, 1);
  EXPECT_FALSE(list.Assign(3, 0));  // destination equal to the count
  EXPECT_TRUE(list.Assign(1, 2));   // an empty destination gets an entry
  EXPECT_EQ(list.Get(1)->value, 3);
  EXPECT_EQ(list.GetName(1), "");  // names are not copied
  EXPECT_TRUE(list.Assign(0, 2));
  EXPECT_EQ(list.Get(0)->value, 3);
  EXPECT_EQ(list.GetName(0), "a");
}

TEST(GameDataList, SteppedGrowthKeepsTheCountApart) {
  CStream s = Chunk({{"f0", 0}, {"f1", 1}});
  TList fonts("__newfont", 5);
  ASSERT_TRUE(fonts.LoadFromStream(s));
  EXPECT_EQ(fonts.Capacity(), 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(fonts.AddEmpty(), 2 + i);
  EXPECT_EQ(fonts.Capacity(), 7);
  EXPECT_EQ(fonts.Count(), 5);
  EXPECT_FALSE(fonts.Exists(5));  // inside the arrays, beyond the count
  EXPECT_EQ(fonts.Get(6), nullptr);
}
