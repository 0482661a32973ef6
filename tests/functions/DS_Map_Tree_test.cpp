// The map against a model that keeps its pairs in one sorted array and searches it by bisection,
// over long random runs of every map operation: many pairs (so the tree splits, empties leaves and
// changes height), repeated keys, strings, and keys that are equal within the precision without
// being the same value (so the hash index must stand aside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "functions/Support_DS_Index.h"
#include "functions/Support_Data_Structures.h"
#include "runner/Support_Stream.h"

namespace {

struct RModel {
  std::vector<std::pair<RValue, RValue>> pairs;

  static bool Less(const RValue& a, const RValue& b) { return DS_Compare(a, b) < 0; }
  size_t Lower(const RValue& key) const {
    return std::partition_point(pairs.begin(), pairs.end(), [&](const auto& p) { return Less(p.first, key); }) -
           pairs.begin();
  }
  size_t Upper(const RValue& key) const {
    return std::partition_point(pairs.begin(), pairs.end(), [&](const auto& p) { return !Less(key, p.first); }) -
           pairs.begin();
  }
  // The first equal pair, or the size.
  size_t Equal(const RValue& key) const {
    const size_t at = Lower(key);
    return at < pairs.size() && DS_Compare(pairs[at].first, key) == 0 ? at : pairs.size();
  }
  void Add(const RValue& key, const RValue& val) { pairs.insert(pairs.begin() + Upper(key), {key, val}); }
};

// "3", "'a'": a value as a failure shows it.
std::string Show(const RValue& v) { return v.kind == 0 ? std::to_string(v.val) : "'" + v.str + "'"; }

void ExpectSame(const RValue& a, const RValue& b, const std::string& what) {
  EXPECT_TRUE(a.kind == b.kind && (a.kind == 1 ? a.str == b.str : a.val == b.val))
      << what << ": " << Show(a) << " against the model's " << Show(b);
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
    } else if (op < 55) {
      map.Replace(k, v);
      if (const size_t at = model.Equal(k); at < model.pairs.size()) model.pairs[at].second = v;
    } else if (op < 75) {
      map.Delete(k);
      if (const size_t at = model.Equal(k); at < model.pairs.size()) model.pairs.erase(model.pairs.begin() + at);
    } else if (op < 85) {
      const size_t at = model.Equal(k);
      EXPECT_EQ(map.Exists(k), at < model.pairs.size()) << what;
      ExpectSame(map.Find(k), at < model.pairs.size() ? model.pairs[at].second : RValue(), what + " find");
    } else if (op < 92) {
      const size_t at = model.Lower(k);
      ExpectSame(map.FindPrevious(k), at > 0 ? model.pairs[at - 1].first : RValue(), what + " previous");
    } else {
      const size_t at = model.Upper(k);
      ExpectSame(map.FindNext(k), at < model.pairs.size() ? model.pairs[at].first : RValue(), what + " next");
    }
    ASSERT_EQ(map.Size(), static_cast<int32_t>(model.pairs.size())) << what;
    if (step % 997 == 0 || step == n - 1) {
      ExpectSame(map.FindFirst(), model.pairs.empty() ? RValue() : model.pairs.front().first, what + " first");
      ExpectSame(map.FindLast(), model.pairs.empty() ? RValue() : model.pairs.back().first, what + " last");
      // The string form lists every key and value in order; a copy and a read give it back.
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
          s.WriteString(x.kind == 1 ? x.str : "");
        }
      ASSERT_EQ(map.WriteToString(), s.ConvertToString()) << what;
      EXPECT_EQ(copy.WriteToString(), s.ConvertToString()) << what;
      EXPECT_EQ(read.WriteToString(), s.ConvertToString()) << what;
    }
    if (testing::Test::HasFailure()) return;
  }
}

class DSMapTree : public testing::Test {
 protected:
  void SetUp() override { DS_Set_Precision(0.00000001); }
  void TearDown() override { DS_Set_Precision(0.00000001); }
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

}  // namespace
