#include "functions/Support_DS_Index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

uint32_t CDS_Index::Hash(const RValue& key) {
  uint64_t h = key.kind == 1 ? std::hash<std::string>{}(key.str) : DS_Exact_Bits(key.val);
  // A full mix: the bits of whole numbers are all in the upper half.
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(h ^ (h >> 31));
}

void CDS_Index::Clear() {
  std::vector<RSlot>().swap(i_slots);
  std::vector<REntry>().swap(i_entries);
  std::vector<RValue>().swap(i_array);
  std::vector<bool>().swap(i_present);
  i_numbered = 0;
}

int64_t CDS_Index::Numbered(const RValue& key) const {
  if (key.kind != 0 || !(key.val >= 0 && key.val < static_cast<double>(i_array.size()))) return -1;
  const auto k = static_cast<int64_t>(key.val);
  return static_cast<double>(k) == key.val ? k : -1;
}

bool CDS_Index::Grows(const RValue& key) const {
  const double limit = 2.0 * static_cast<double>(Size() + 16);
  return key.kind == 0 && key.val >= 0 && key.val < limit && std::floor(key.val) == key.val;
}

// The whole numbers of the table below the new length move into the array; the other entries
// close up in their order, and the table is laid anew at its size.
void CDS_Index::GrowArray(size_t length) {
  i_array.resize(length);
  i_present.resize(length);
  size_t kept = 0;
  for (REntry& e : i_entries) {
    if (const int64_t k = Numbered(e.key); k >= 0) {
      i_array[static_cast<size_t>(k)] = std::move(e.val);
      i_present[static_cast<size_t>(k)] = true;
      ++i_numbered;
    } else {
      if (&e != &i_entries[kept]) i_entries[kept] = std::move(e);
      ++kept;
    }
  }
  i_entries.resize(kept);
  Rehash(i_slots.size());
}

size_t CDS_Index::SlotOf(const RValue& key, uint32_t hash) const {
  const size_t mask = i_slots.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const RSlot& slot = i_slots[s];
    if (slot.entry == kFree || (slot.hash == hash && DS_Exact_Equal(i_entries[slot.entry].key, key))) return s;
  }
}

size_t CDS_Index::SlotOfEntry(uint32_t entry) const {
  const size_t mask = i_slots.size() - 1;
  size_t s = i_entries[entry].hash & mask;
  while (i_slots[s].entry != entry) s = (s + 1) & mask;
  return s;
}

RValue* CDS_Index::Find(const RValue& key) {
  if (const int64_t k = Numbered(key); k >= 0)
    return i_present[static_cast<size_t>(k)] ? &i_array[static_cast<size_t>(k)] : nullptr;
  if (i_entries.empty()) return nullptr;
  const RSlot& slot = i_slots[SlotOf(key, Hash(key))];
  return slot.entry == kFree ? nullptr : &i_entries[slot.entry].val;
}

void CDS_Index::Rehash(size_t length) {
  std::vector<RSlot> slots(length);
  const size_t mask = length - 1;
  for (uint32_t e = 0; e < i_entries.size(); ++e) {
    size_t s = i_entries[e].hash & mask;
    while (slots[s].entry != kFree) s = (s + 1) & mask;
    slots[s] = {i_entries[e].hash, e};
  }
  i_slots.swap(slots);
}

void CDS_Index::Add(const RValue& key, const RValue& val) {
  if (Numbered(key) < 0 && Grows(key))
    GrowArray(std::max(static_cast<size_t>(key.val) + 1, 2 * i_array.size()));
  if (const int64_t k = Numbered(key); k >= 0) {
    if (i_present[static_cast<size_t>(k)]) return;
    i_array[static_cast<size_t>(k)] = val;
    i_present[static_cast<size_t>(k)] = true;
    ++i_numbered;
    return;
  }
  const uint32_t hash = Hash(key);
  size_t slot = i_slots.empty() ? 0 : SlotOf(key, hash);
  if (!i_slots.empty() && i_slots[slot].entry != kFree) return;
  if (Full()) {
    Rehash(i_slots.empty() ? 16 : 2 * i_slots.size());
    slot = SlotOf(key, hash);
  }
  i_slots[slot] = {hash, static_cast<uint32_t>(i_entries.size())};
  i_entries.emplace_back(key, val, hash);
}

bool CDS_Index::Full() const { return (i_entries.size() + 1) * 4 > i_slots.size() * 3; }

void CDS_Index::Remove(const RValue& key) {
  if (const int64_t k = Numbered(key); k >= 0) {
    if (!i_present[static_cast<size_t>(k)]) return;
    i_array[static_cast<size_t>(k)] = RValue();
    std::string().swap(i_array[static_cast<size_t>(k)].str);
    i_present[static_cast<size_t>(k)] = false;
    --i_numbered;
    return;
  }
  if (i_entries.empty()) return;
  size_t hole = SlotOf(key, Hash(key));
  const uint32_t entry = i_slots[hole].entry;
  if (entry == kFree) return;
  // The last entry takes the place of the removed one.
  const auto last = static_cast<uint32_t>(i_entries.size() - 1);
  if (entry != last) {
    i_slots[SlotOfEntry(last)].entry = entry;
    i_entries[entry] = std::move(i_entries[last]);
  }
  i_entries.pop_back();
  // The slots behind the hole that could sit in it move back, so no search stops short.
  const size_t mask = i_slots.size() - 1;
  for (size_t s = (hole + 1) & mask; i_slots[s].entry != kFree; s = (s + 1) & mask) {
    const size_t home = i_slots[s].hash & mask;
    // s may move to the hole when its home does not lie cyclically in (hole, s]
    if (((s - home) & mask) >= ((s - hole) & mask)) {
      i_slots[hole] = i_slots[s];
      hole = s;
    }
  }
  i_slots[hole] = RSlot();
}
