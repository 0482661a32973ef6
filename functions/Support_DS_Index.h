#pragma once
// Script values by their exact value, for the hash index beside a map's ordered pairs: reals by
// their bits (every NaN one value, -0 the same as 0, as DS_Compare has them), strings by their
// bytes. Whole numbers from 0 up to about twice the count of keys sit in an array by their value;
// every other key in an open-addressed table of 32-bit hashes and entry numbers over one array of
// entries, so a lookup touches one or two places in memory and an addition allocates nothing but
// growth.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "code/Code_Main.h"

// A real's bits as the index sees them.
inline uint64_t DS_Exact_Bits(double x) {
  if (std::isnan(x)) return 0x7FF8000000000000u;
  return std::bit_cast<uint64_t>(x == 0 ? 0.0 : x);
}

// Whether a and b are the same value as the index sees them.
inline bool DS_Exact_Equal(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == 1 ? a.str == b.str : DS_Exact_Bits(a.val) == DS_Exact_Bits(b.val);
}

class CDS_Index {
 public:
  size_t Size() const { return i_entries.size() + i_numbered; }
  void Clear();
  RValue* Find(const RValue& key);  // nullptr when key is not there
  const RValue* Find(const RValue& key) const { return const_cast<CDS_Index*>(this)->Find(key); }
  // key with val, unless key is there already (its value stays).
  void Add(const RValue& key, const RValue& val);
  void Remove(const RValue& key);

 private:
  struct REntry {
    RValue key;
    RValue val;
    uint32_t hash;
  };
  static constexpr uint32_t kFree = UINT32_MAX;
  struct RSlot {
    uint32_t hash = 0;
    uint32_t entry = kFree;
  };

  // The array slot of key, or -1 when key is no whole number below the array's length.
  int64_t Numbered(const RValue& key) const;
  // Whether key is a whole number the array should grow to take.
  bool Grows(const RValue& key) const;
  void GrowArray(size_t length);
  bool Full() const;  // whether the table must grow to take one more entry
  static uint32_t Hash(const RValue& key);
  // The slot of key, or the free slot where it would go.
  size_t SlotOf(const RValue& key, uint32_t hash) const;
  size_t SlotOfEntry(uint32_t entry) const;
  // The table laid anew with length slots (a power of two, or 0 when there are no entries).
  void Rehash(size_t length);

  std::vector<RSlot> i_slots;  // a power of two long, at most three quarters used
  std::vector<REntry> i_entries;
  std::vector<RValue> i_array;   // the value of key k at k
  std::vector<bool> i_present;   // whether key k is there
  size_t i_numbered = 0;         // keys in the array
};
