// The map against a model that keeps its pairs in one sorted array and searches it by bisection,
// over long random runs of every map operation: many pairs (so the tree splits, empties leaves and
// changes height), repeated keys, strings, and keys that are equal within the precision without
// being the same value (so the hash index must stand aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "functions/Builtins_Context.h"
#include "functions/Support_DS_Index.h"
#include "functions/Support_Data_Structures.h"
#include "runner/foundation/Support_Stream.h"

namespace {

struct RModel {
  std::vector<std::pair<RValue, RValue>> pairs;

  static bool Less(const RValue& a, const RValue& b) { return DS_Compare(a, b) < 0; }
  size_t Lower(const RValue& key) const {
    return std::partition_point(pairs.begin(), pairs.end(),
                                [&](const auto& p) { return Less(p.first, key); }) -
           pairs.begin();
  }
  size_t Upper(const RValue& key) const {
    return std::partition_point(pairs.begin(), pairs.end(),
                                [&](const auto& p) { return !Less(key, p.first); }) -
           pairs.begin();
  }
  // The first equal pair, or the size.
  size_t Equal(const RValue& key) const {
    const size_t at = Lower(key);
    return at < pairs.size() && DS_Compare(pairs[at].first, key) == 0 ? at : pairs.size();
  }
  void Add(const RValue& key, const RValue& val) {
    pairs.insert(pairs.begin() + Upper(key), {key, val});
  }
};

// "3", "'a'": a value as a failure shows it.
std::string Show(const RValue& v) {
  return v.kind == vkReal ? std::to_string(v.val) : "'" + v.str + "'";
}

void ExpectSame(const RValue& a, const RValue& b, const std::string& what) {
  EXPECT_TRUE(a.kind == b.kind && (a.kind == vkString ? a.str == b.str : a.val == b.val))
      << what << ": " << Show(a) << " against the model's " << Show(b);
}

// The first and last keys, and the string form, which lists every key and value in order; a copy
// and a read give it back.
void ExpectWhole(const CDS_Map& map, const RModel& model, const std::string& what) {
  ExpectSame(map.FindFirst(), model.pairs.empty() ? RValue() : model.pairs.front().first,
             what + " first");
  ExpectSame(map.FindLast(), model.pairs.empty() ? RValue() : model.pairs.back().first,
             what + " last");
  CDS_Map copy, read;
  copy.Assign(map);
  ASSERT_TRUE(read.ReadFromString(map.WriteToString()));
  CStream s;
  s.WriteInteger(401);
  s.WriteInteger(static_cast<int32_t>(model.pairs.size()));
  for (bool keys : {true, false})
    for (const auto& [mk, mv] : model.pairs) {
      const RValue& x = keys ? mk : mv;
      s.WriteInteger(x.kind);
      s.WriteReal(x.val);
      s.WriteString(x.kind == vkString ? x.str : "");
    }
  ASSERT_EQ(map.WriteToString(), s.ConvertToString()) << what;
  EXPECT_EQ(copy.WriteToString(), s.ConvertToString()) << what;
  EXPECT_EQ(read.WriteToString(), s.ConvertToString()) << what;
}

// One operation on key (kind 0 to 4: find and exists, previous, next, delete, replace with v) on
// the map and the model.
void Query(CDS_Map& map, RModel& model, int kind, const RValue& k, const std::string& what,
           const RValue& v = Code_String("replaced")) {
  if (kind == 0) {
    const size_t at = model.Equal(k);
    EXPECT_EQ(map.Exists(k), at < model.pairs.size()) << what;
    ExpectSame(map.Find(k), at < model.pairs.size() ? model.pairs[at].second : RValue(),
               what + " find");
  } else if (kind == 1) {
    const size_t at = model.Lower(k);
    ExpectSame(map.FindPrevious(k), at > 0 ? model.pairs[at - 1].first : RValue(),
               what + " previous");
  } else if (kind == 2) {
    const size_t at = model.Upper(k);
    ExpectSame(map.FindNext(k), at < model.pairs.size() ? model.pairs[at].first : RValue(),
               what + " next");
  } else if (kind == 3) {
    map.Delete(k);
    if (const size_t at = model.Equal(k); at < model.pairs.size())
      model.pairs.erase(model.pairs.begin() + at);
  } else {
    map.Replace(k, v);
    if (const size_t at = model.Equal(k); at < model.pairs.size()) model.pairs[at].second = v;
  }
}

// A run of n random operations with keys from key(random); every result and, now and then, the
// whole content compared with the model.
template <class K>
void RunOps(uint32_t seed, int n, K key) {
  std::mt19937 random(seed);
  CDS_Map map;
  RModel model;
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<uint32_t>(below)); };
  for (int step = 0; step < n; ++step) {
    const RValue k = key(random);
    const RValue v = Code_Real(step);
    const std::string what = "step " + std::to_string(step) + ", key " + Show(k);
    const int op = pick(100);
    if (op < 45) {
      map.Add(k, v);
      model.Add(k, v);
    } else {
      Query(map, model, op < 55 ? 4 : op < 75 ? 3 : op < 85 ? 0 : op < 92 ? 1 : 2, k, what, v);
    }
    ASSERT_EQ(map.Size(), static_cast<int32_t>(model.pairs.size())) << what;
    if (step % 997 == 0 || step == n - 1) ExpectWhole(map, model, what);
    if (testing::Test::HasFailure()) return;
  }
}

// Runs of up to 300 adds, each followed by one other operation: with plain keys the adds wait
// beside the tree until an operation needs the order, and every answer must be the same as if each
// had gone into the order at once. Now and then the map is searched under another precision (2.5
// joins whole numbers 1 apart: the keys keep clusters of such numbers 10 apart, so that equality
// stays transitive), and a copy is made, worked on and checked.
template <class K>
void RunBursts(uint32_t seed, int n, K key) {
  std::mt19937 random(seed);
  CDS_Map map;
  RModel model;
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<uint32_t>(below)); };
  int step = 0;
  while (step < n) {
    for (int adds = pick(300); adds > 0; --adds, ++step) {
      const RValue k = key(random);
      map.Add(k, Code_Real(step));
      model.Add(k, Code_Real(step));
    }
    const RValue k = key(random);
    const RValue v = Code_Real(-step);
    const std::string what = "step " + std::to_string(step) + ", key " + Show(k);
    switch (pick(12)) {
      case 1:
      case 2:
        for (int times = pick(20); times > 0; --times)
          Query(map, model, 3, times % 2 ? k : key(random), what);
        break;
      case 0:
      case 3:
      case 4:
      case 5:
      case 6: Query(map, model, pick(5), k, what); break;
      case 7:
        // Searches under another precision, then back: pairs added under it could stand out of the
        // order that a read of the string form under the first precision keeps.
        DS_Set_Precision(pick(2) ? 0.0 : 2.5);
        for (int times = 0; times < 10; ++times) Query(map, model, pick(5), key(random), what);
        DS_Set_Precision(0.00000001);
        break;
      case 8: {
        // A copy takes the pairs that wait; the map cleared and added again in order is the same.
        CDS_Map copy;
        copy.Assign(map);
        map.Clear();
        ExpectWhole(map, RModel(), what + " cleared");
        const RValue extra = key(random);
        copy.Add(extra, v);
        model.Add(extra, v);
        if (pick(2)) {
          map.Assign(copy);
        } else {
          for (const auto& [mk, mv] : model.pairs) map.Add(mk, mv);
        }
        break;
      }
      default: ExpectWhole(map, model, what);
    }
    ASSERT_EQ(map.Size(), static_cast<int32_t>(model.pairs.size())) << what;
    if (testing::Test::HasFailure()) return;
  }
  ExpectWhole(map, model, "the end");
}

class DSMapTree : public testing::Test {
 protected:
  void SetUp() override { Builtins_Reset(); }
  void TearDown() override { Builtins_Reset(); }
};

TEST_F(DSMapTree, SpreadKeysAgreeWithTheSortedArray) {
  RunOps(1, 60000, [](std::mt19937& r) { return Code_Real(static_cast<double>(r() % 20000)); });
}

TEST_F(DSMapTree, FewKeysManyRepeatsAgreeWithTheSortedArray) {
  RunOps(2, 20000, [](std::mt19937& r) { return Code_Real(static_cast<double>(r() % 40)); });
}

TEST_F(DSMapTree, StringsAndRealsAgreeWithTheSortedArray) {
  RunOps(3, 30000, [](std::mt19937& r) {
    const uint32_t n = r() % 3000;
    return n % 2 ? Code_String("k" + std::to_string(n)) : Code_Real(n / 7.0);
  });
}

// Keys in clusters of values within the precision of each other: equal, but not the same value.
TEST_F(DSMapTree, KeysEqualWithinThePrecisionAgreeWithTheSortedArray) {
  RunOps(4, 30000, [](std::mt19937& r) {
    return Code_Real(static_cast<double>(r() % 500) + static_cast<double>(r() % 5) * 1e-9);
  });
}

// The index answers for the key as it stands; a new precision is taken at the next lookup.
TEST_F(DSMapTree, APrecisionChangeJoinsKeysForLaterLookups) {
  CDS_Map map;
  map.Add(Code_Real(1.0), Code_String("one"));
  map.Add(Code_Real(1.05), Code_String("one and a bit"));
  EXPECT_EQ(map.Find(Code_Real(1.05)).str, "one and a bit");
  DS_Set_Precision(0.1);
  EXPECT_EQ(map.Find(Code_Real(1.05)).str, "one");  // the first key equal to 1.05 is now 1
  map.Delete(Code_Real(1.05));
  EXPECT_EQ(map.Find(Code_Real(1.0)).str, "one and a bit");
  DS_Set_Precision(0.00000001);
  EXPECT_FALSE(map.Exists(Code_Real(1.0)));
  EXPECT_TRUE(map.Exists(Code_Real(1.05)));
}

// Values the index takes as one key: -0 and 0, and every NaN; they are equal to DS_Compare too.
TEST_F(DSMapTree, ZerosAndNaNsAreOneKeyEach) {
  CDS_Map map;
  map.Add(Code_Real(-0.0), Code_Real(1));
  map.Add(Code_Real(std::numeric_limits<double>::quiet_NaN()), Code_Real(2));
  EXPECT_EQ(map.Find(Code_Real(0.0)).val, 1);
  EXPECT_EQ(map.Find(Code_Real(-std::numeric_limits<double>::quiet_NaN())).val, 2);
  map.Delete(Code_Real(0.0));
  EXPECT_FALSE(map.Exists(Code_Real(-0.0)));
  EXPECT_TRUE(map.Exists(Code_Real(std::numeric_limits<double>::quiet_NaN())));
}

// Whole numbers from 0 (kept in an array as the index grows) and keys spread wide (hashed).
TEST(DSIndex, RemovingKeepsEveryOtherKeyFindable) {
  for (double spread : {1.0, 1000.5}) {
    CDS_Index index;
    for (int k = 4999; k >= 0; --k) index.Add(Code_Real(k * spread), Code_Real(k * 2));
    index.Add(Code_Real(7 * spread), Code_Real(-1));  // a key that is there keeps its value
    for (int k = 0; k < 5000; k += 3) index.Remove(Code_Real(k * spread));
    index.Remove(Code_Real(123456789));  // not there: nothing
    for (int k = 5000; k < 5100; ++k) index.Add(Code_Real(k * spread), Code_Real(k * 2));
    for (int k = 0; k < 5100; ++k) {
      const RValue* v = index.Find(Code_Real(k * spread));
      if (k % 3 == 0 && k < 5000) {
        EXPECT_EQ(v, nullptr) << spread << " " << k;
      } else {
        ASSERT_NE(v, nullptr) << spread << " " << k;
        EXPECT_EQ(v->val, k * 2) << spread << " " << k;
      }
    }
    EXPECT_EQ(index.Find(Code_Real(0.5)), nullptr);
    EXPECT_EQ(index.Find(Code_String("0")), nullptr);
    EXPECT_EQ(index.Size(), 5100u - 1667u);
  }
}

// Texts keep their place in a list apart from the table: a removal moves the last one into the gap.
TEST(DSIndex, RemovingTextsKeepsEveryOtherTextFindable) {
  CDS_Index index;
  const auto text = [](int k) { return Code_String("key " + std::to_string(k)); };
  for (int k = 0; k < 3000; ++k) {
    index.Add(text(k), Code_Real(k));
    index.Add(Code_Real(k + 0.5), Code_Real(-k));
  }
  for (int k = 0; k < 3000; k += 3) index.Remove(text(k));
  for (int k = 0; k < 3000; ++k) {
    const RValue* v = index.Find(text(k));
    if (k % 3 == 0) {
      EXPECT_EQ(v, nullptr) << k;
    } else {
      ASSERT_NE(v, nullptr) << k;
      EXPECT_EQ(v->val, k) << k;
    }
    ASSERT_NE(index.Find(Code_Real(k + 0.5)), nullptr) << k;
  }
  EXPECT_EQ(index.Size(), 6000u - 1000u);
}

}  // namespace

namespace {

TEST_F(DSMapTree, BurstsOfWholeNumbersAgreeWithTheSortedArray) {
  RunBursts(5, 30000,
            [](std::mt19937& r) { return Code_Real(10.0 * (r() % 3000) + r() % 2 - 100); });
}

TEST_F(DSMapTree, BurstsOfFewTextsAndNumbersAgreeWithTheSortedArray) {
  RunBursts(6, 30000, [](std::mt19937& r) {
    const uint32_t n = r() % 200;
    return n % 2 ? Code_String("k" + std::to_string(n)) : Code_Real(10.0 * (n / 4) + (n / 2) % 2);
  });
}

// Plain keys with now and then one that is not (a fraction, a text beyond ASCII, a value within
// the precision of a whole number, a number too large to be plain), which sends the adds back into
// the tree until the map is cleared.
TEST_F(DSMapTree, BurstsWithKeysThatAreNotPlainAgreeWithTheSortedArray) {
  RunBursts(7, 30000, [](std::mt19937& r) {
    const uint32_t n = r() % 2000;
    const uint32_t kind = r() % 400;
    if (kind == 0) return Code_Real(10.0 * n + 0.5);
    if (kind == 1) return Code_String("\xC3\xA9" + std::to_string(n));
    if (kind == 2)
      return Code_Real(1e5 + 10.0 * n + 1e-9);  // equal to its whole number under 0 too
    if (kind == 3) return Code_Real(4e9 + 10.0 * n);
    if (kind < 40) return Code_Real(1e5 + 10.0 * n);
    return n % 3 ? Code_Real(10.0 * n) : Code_String("k" + std::to_string(n));
  });
}

}  // namespace
