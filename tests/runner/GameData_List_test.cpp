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

namespace {

// A record of one Integer that fails on -1 and raises on -2, of a kind whose slots are read side
// by side or one after the other.
template <bool Apart>
struct TRaisingEntry {
  static constexpr bool kReadsApart = Apart;
  int32_t value = 0;
  bool LoadFromStream(CStream& s) {
    value = s.ReadInteger();
    if (value == -2) throw EStreamError("raised by the record");
    return value != -1;
  }
  void SaveToStream(CStream& s) const { s.WriteInteger(value); }
  void Assign(const TRaisingEntry& other) { value = other.value; }
};
using TEntryApart = TRaisingEntry<true>;
using TEntryInTurn = TRaisingEntry<false>;

// What a load left: its result or its exception, the stream's position, and every slot.
template <typename T>
std::string Outcome(const std::vector<uint8_t>& bytes) {
  CStream s;
  s.Write(bytes.data(), bytes.size());
  s.SetPosition(0);
  TResourceList<T> list("__newsound");
  std::string out;
  try {
    out = list.LoadFromStream(s) ? "true" : "false";
  } catch (const EStreamError& e) {
    out = e.what();
  }
  out += " at " + std::to_string(s.Position()) + ":";
  for (int32_t i = 0; i < list.Count(); i++)
    out += list.Exists(i) ? " " + list.GetName(i) + "=" + std::to_string(list.Get(i)->value) : " -";
  return out;
}

// Slots given as a value each; kDeleted writes an empty slot, kBadZlib a sub-stream that does not
// inflate, kBadLength a negative sub-stream length.
constexpr int32_t kDeleted = 1000, kBadZlib = 1001, kBadLength = 1002;

std::vector<uint8_t> RawChunk(std::initializer_list<int32_t> slots, size_t cut = 0) {
  CStream s;
  s.WriteInteger(800);
  s.WriteInteger(static_cast<int32_t>(slots.size()));
  int n = 0;
  for (int32_t value : slots) {
    if (value == kBadLength) {
      s.WriteInteger(-5);
      continue;
    }
    if (value == kBadZlib) {
      s.WriteInteger(4);
      s.WriteInteger(0x12345678);
      continue;
    }
    CStream sub;
    sub.WriteBoolean(value != kDeleted);
    if (value != kDeleted) {
      sub.WriteString("s" + std::to_string(n));
      sub.WriteInteger(value);
    }
    s.WriteStreamC(sub);
    n++;
  }
  std::vector<uint8_t> bytes(s.Memory(), s.Memory() + s.Size() - cut);
  return bytes;
}

}  // namespace

// Slots read side by side end exactly as the slots read one after the other: the same result or
// exception, the same slots kept, the stream at the same place.
TEST(GameDataList, SlotsReadApartEndAsSlotsReadInTurn) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"all read", RawChunk({1, kDeleted, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})},
      {"empty", RawChunk({})},
      {"a failing record", RawChunk({1, 2, -1, 4, 5})},
      {"a raising record before a failing one", RawChunk({1, -2, 3, -1, 5})},
      {"a failing record before a raising one", RawChunk({1, -1, 3, -2, 5})},
      {"bad zlib data", RawChunk({1, 2, kBadZlib, 4})},
      {"a bad length", RawChunk({1, 2, kBadLength, 4})},
      {"a failing record before a bad length", RawChunk({1, -1, 3, kBadLength})},
      {"bad zlib data before a bad length", RawChunk({1, kBadZlib, kBadLength})},
      {"the last slot cut short", RawChunk({1, 2, 3}, 3)},
  };
  for (const auto& [name, bytes] : cases)
    EXPECT_EQ(Outcome<TEntryApart>(bytes), Outcome<TEntryInTurn>(bytes)) << name;
  EXPECT_EQ(Outcome<TEntryApart>(cases[2].second), "false at 76: s0=1 s1=2 s2=-1 - -");
}
