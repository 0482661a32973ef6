#include "functions/Support_DS_Index.h"

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace {

uint64_t Exact_Bits(double x) {
  if (std::isnan(x)) return 0x7FF8000000000000u;
  return std::bit_cast<uint64_t>(x == 0 ? 0.0 : x);
}

}  // namespace

bool DS_Exact_Equal(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.kind == 1 ? a.str == b.str : Exact_Bits(a.val) == Exact_Bits(b.val);
}

uint32_t CDS_Index::Hash(const RValue& key) {
  uint64_t h = key.kind == 1 ? std::hash<std::string>{}(key.str) : Exact_Bits(key.val);
  // A full mix: the bits of whole numbers are all in the upper half.
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(h ^ (h >> 31));
}

void CDS_Index::Clear() {
  std::vector<RSlot>().swap(i_slots);
  std::vector<REntry>().swap(i_entries);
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
  if (i_entries.empty()) return nullptr;
  const RSlot& slot = i_slots[SlotOf(key, Hash(key))];
  return slot.entry == kFree ? nullptr : &i_entries[slot.entry].val;
}

void CDS_Index::Grow() {
  std::vector<RSlot> slots(i_slots.empty() ? 16 : i_slots.size() * 2);
  const size_t mask = slots.size() - 1;
  for (uint32_t e = 0; e < i_entries.size(); ++e) {
    size_t s = i_entries[e].hash & mask;
    while (slots[s].entry != kFree) s = (s + 1) & mask;
    slots[s] = {i_entries[e].hash, e};
  }
  i_slots.swap(slots);
}

void CDS_Index::Add(const RValue& key, const RValue& val) {
  if ((i_entries.size() + 1) * 4 > i_slots.size() * 3) Grow();
  const uint32_t hash = Hash(key);
  RSlot& slot = i_slots[SlotOf(key, hash)];
  if (slot.entry != kFree) return;
  slot = {hash, static_cast<uint32_t>(i_entries.size())};
  i_entries.push_back({key, val, hash});
}

void CDS_Index::Remove(const RValue& key) {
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
