#pragma once
// Script values by their exact value, for the hash index beside a map's ordered pairs: reals by
// their bits (every NaN one value, -0 the same as 0, as DS_Compare has them), strings by their
// bytes. Whole numbers from 0 up to about twice the count of keys sit in an array by their value;
// every other key in an open-addressed table. A search runs over records of 24 bytes, the key's
// 32-bit hash and its bits (a text key's place in a list of texts) and a real value itself, so
// that a lookup of a real key with a real value touches one place in memory; the values in full
// lie apart, for those of other kinds and for Find.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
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
  return a.kind == vkString ? a.str == b.str : DS_Exact_Bits(a.val) == DS_Exact_Bits(b.val);
}

class CDS_Index {
 public:
  size_t Size() const { return i_hashed + i_numbered; }
  void Clear();
  const RValue* Find(const RValue& key) const;  // nullptr when key is not there
  // Whether key is there; its value copied into val when val is given.
  bool Get(const RValue& key, RValue* val) const;
  void Set(const RValue& key, const RValue& val);  // the value of key, when key is there
  // key with val, unless key is there already (its value stays).
  void Add(const RValue& key, const RValue& val);
  void Remove(const RValue& key);

 private:
  static constexpr uint32_t kUsed = 0x80000000u;  // set in the hash of every used slot
  struct RKey {
    uint64_t key = 0;     // a real's bits, or a text's place in i_texts
    double real = 0;      // the value, when it is a real
    uint32_t hash = 0;    // 0: the slot is free
    bool text = false;    // whether key is a text's place
    bool isReal = false;  // whether the value is real
  };

  // The array slot of key, or -1 when key is no whole number below the array's length.
  int64_t Numbered(const RValue& key) const;
  // Whether key is a whole number the array should grow to take.
  bool Grows(const RValue& key) const;
  void GrowArray(size_t length);
  bool Full() const;  // whether the table must grow to take one more key
  static uint32_t Hash(const RValue& key);
  static uint32_t TextHash(const std::string& text);
  // The slot of key, or the free slot where it would go.
  size_t SlotOf(const RValue& key, uint32_t hash) const;
  // The used slot of key, or -1.
  int64_t UsedSlot(const RValue& key) const;
  void Store(size_t s, const RValue& val);  // the value of slot s
  // The text key at the end of i_texts moved to place t, which it takes from a removed key.
  void MoveLastText(uint64_t t);
  void RemoveAt(size_t hole);  // the key of a used slot
  void Rehash(size_t length);  // the table laid anew with length slots, a power of two

  std::vector<RKey> i_keys;      // a power of two long, at most three quarters used
  std::vector<RValue> i_values;  // the value of the key in the same slot
  std::vector<std::string> i_texts;
  size_t i_hashed = 0;          // keys in the table
  std::vector<RValue> i_array;  // the value of key k at k
  std::vector<bool> i_present;  // whether key k is there
  size_t i_numbered = 0;        // keys in the array
};
