#pragma once
// Script values by their exact value, for the hash index beside a map's ordered pairs: reals by
// their bits (every NaN one value, -0 the same as 0, as DS_Compare has them), strings by their
// bytes. An open-addressed table of 32-bit hashes and entry numbers over one array of entries, so
// a lookup touches two places in memory and an addition allocates nothing but growth.
#include <cstdint>
#include <vector>

#include "code/Code_Main.h"

// Whether a and b are the same value as the index sees them.
bool DS_Exact_Equal(const RValue& a, const RValue& b);

class CDS_Index {
 public:
  size_t Size() const { return i_entries.size(); }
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

  static uint32_t Hash(const RValue& key);
  // The slot of key, or the free slot where it would go.
  size_t SlotOf(const RValue& key, uint32_t hash) const;
  size_t SlotOfEntry(uint32_t entry) const;
  void Grow();

  std::vector<RSlot> i_slots;  // a power of two long, at most three quarters used
  std::vector<REntry> i_entries;
};
