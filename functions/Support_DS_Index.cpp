/*
 * Finds a key's value by the key's exact bits or bytes, in an array for small whole numbers and in
 * a linearly probed hash table for the rest. Each operation on a key asks Numbered first: a whole
 * number below the array's length can only be in the array, so the table is not searched for it.
 * Add alone makes either part longer, and GrowArray then moves the keys that now belong to the
 * array out of the table. Add and Remove can move values, so a pointer from Find must not be kept
 * across them.
 */
#include "functions/Support_DS_Index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace {

// A full mix: the bits of whole numbers are all in the upper half.
uint32_t Mix(uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<uint32_t>(h ^ (h >> 31));
}

}  // namespace

// kUsed keeps the hash of a used slot from being 0, the mark of a free one.
uint32_t CDS_Index::TextHash(const std::string& text) {
  return Mix(std::hash<std::string>{}(text)) | kUsed;
}

uint32_t CDS_Index::Hash(const RValue& key) {
  return key.kind == vkString ? TextHash(key.str) : Mix(DS_Exact_Bits(key.val)) | kUsed;
}

void CDS_Index::Clear() {
  std::vector<RKey>().swap(i_keys);
  std::vector<RValue>().swap(i_values);
  std::vector<std::string>().swap(i_texts);
  i_hashed = 0;
  std::vector<RValue>().swap(i_array);
  std::vector<bool>().swap(i_present);
  i_numbered = 0;
}

int64_t CDS_Index::Numbered(const RValue& key) const {
  // NaN fails the comparisons and is turned away here; the range is checked before the cast, which
  // is undefined for values int64_t cannot hold.
  if (key.kind != vkReal || !(key.val >= 0 && key.val < static_cast<double>(i_array.size())))
    return -1;
  const auto k = static_cast<int64_t>(key.val);
  return static_cast<double>(k) == key.val ? k : -1;
}

bool CDS_Index::Grows(const RValue& key) const {
  // An empty index takes 0 to 31 into the array, one of 100 keys 0 to 231; a key further off stays
  // in the table rather than cost a long, mostly empty array.
  const double limit = 2.0 * static_cast<double>(Size() + 16);
  return key.kind == vkReal && key.val >= 0 && key.val < limit && std::floor(key.val) == key.val;
}

// The whole numbers of the table below the new length move into the array. A removal may pull a
// later key back into the slot it emptied, which is looked at again.
void CDS_Index::GrowArray(size_t length) {
  i_array.resize(length);
  i_present.resize(length);
  for (size_t s = 0; s < i_keys.size();) {
    const RKey& key = i_keys[s];
    const int64_t k =
        key.hash && !key.text ? Numbered(Code_Real(std::bit_cast<double>(key.key))) : -1;
    if (k < 0) {
      ++s;
      continue;
    }
    i_array[static_cast<size_t>(k)] = std::move(i_values[s]);
    i_present[static_cast<size_t>(k)] = true;
    ++i_numbered;
    RemoveAt(s);
  }
}

void CDS_Index::Rehash(size_t length) {
  std::vector<RKey> keys(length);
  std::vector<RValue> values(length);
  keys.swap(i_keys);
  values.swap(i_values);
  const size_t mask = length - 1;
  for (size_t f = 0; f < keys.size(); ++f) {
    if (!keys[f].hash) continue;
    size_t s = keys[f].hash & mask;
    while (i_keys[s].hash) s = (s + 1) & mask;
    i_keys[s] = keys[f];
    i_values[s] = std::move(values[f]);
  }
}

size_t CDS_Index::SlotOf(const RValue& key, uint32_t hash) const {
  // Needs a table with at least one free slot, or the loop would not end for a key that is not
  // there; Full sees to that.
  const size_t mask = i_keys.size() - 1;
  const bool text = key.kind == vkString;
  const uint64_t bits = text ? 0 : DS_Exact_Bits(key.val);
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const RKey& at = i_keys[s];
    if (!at.hash) return s;
    if (at.hash == hash && at.text == text && (text ? i_texts[at.key] == key.str : at.key == bits))
      return s;
  }
}

int64_t CDS_Index::UsedSlot(const RValue& key) const {
  if (!i_hashed) return -1;
  const size_t s = SlotOf(key, Hash(key));
  return i_keys[s].hash ? static_cast<int64_t>(s) : -1;
}

const RValue* CDS_Index::Find(const RValue& key) const {
  if (const int64_t k = Numbered(key); k >= 0)
    return i_present[static_cast<size_t>(k)] ? &i_array[static_cast<size_t>(k)] : nullptr;
  const int64_t s = UsedSlot(key);
  return s >= 0 ? &i_values[static_cast<size_t>(s)] : nullptr;
}

bool CDS_Index::Get(const RValue& key, RValue* val) const {
  if (const int64_t k = Numbered(key); k >= 0) {
    if (!i_present[static_cast<size_t>(k)]) return false;
    if (val) *val = i_array[static_cast<size_t>(k)];
    return true;
  }
  const int64_t s = UsedSlot(key);
  if (s < 0) return false;
  const RKey& at = i_keys[static_cast<size_t>(s)];
  if (val && at.isReal)
    Code_SetReal(*val, at.real);
  else if (val)
    *val = i_values[static_cast<size_t>(s)];
  return true;
}

void CDS_Index::Set(const RValue& key, const RValue& val) {
  if (const int64_t k = Numbered(key); k >= 0) {
    if (i_present[static_cast<size_t>(k)]) i_array[static_cast<size_t>(k)] = val;
  } else if (const int64_t s = UsedSlot(key); s >= 0) {
    Store(static_cast<size_t>(s), val);
  }
}

void CDS_Index::Store(size_t s, const RValue& val) {
  // The value is kept twice and both must agree: Get reads a real from the record, Find reads
  // i_values.
  i_values[s] = val;
  i_keys[s].isReal = val.kind == vkReal;
  i_keys[s].real = val.val;
}

void CDS_Index::Add(const RValue& key, const RValue& val) {
  // Growth comes before the search for a duplicate. Key 100 added to an empty index goes to the
  // table; once 40 keys are there (limit 112), adding it again first moves it to the array, where
  // it is found and keeps its value.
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
  size_t s = i_keys.empty() ? 0 : SlotOf(key, hash);
  if (!i_keys.empty() && i_keys[s].hash) return;
  // Only a new key gets this far, so a duplicate does not lengthen the table. Rehash changes the
  // slots, so the place is sought again.
  if (Full()) {
    Rehash(i_keys.empty() ? 16 : 2 * i_keys.size());
    s = SlotOf(key, hash);
  }
  if (key.kind == vkString) {
    i_keys[s] = {i_texts.size(), 0, hash, true, false};
    i_texts.push_back(key.str);
  } else {
    i_keys[s] = {DS_Exact_Bits(key.val), 0, hash, false, false};
  }
  Store(s, val);
  ++i_hashed;
}

// 16 slots take 12 keys and the 13th doubles them; a table without slots counts as full.
bool CDS_Index::Full() const { return (i_hashed + 1) * 4 > i_keys.size() * 3; }

void CDS_Index::MoveLastText(uint64_t t) {
  const uint64_t last = i_texts.size() - 1;
  if (t != last) {
    const size_t mask = i_keys.size() - 1;
    // The record is known by its place, not its text. This runs before the hole is closed, so the
    // run of used slots from the home slot is still unbroken.
    size_t s = TextHash(i_texts[last]) & mask;
    while (!i_keys[s].text || i_keys[s].key != last) s = (s + 1) & mask;
    i_keys[s].key = t;
    i_texts[t] = std::move(i_texts[last]);
  }
  i_texts.pop_back();
}

void CDS_Index::Remove(const RValue& key) {
  if (const int64_t k = Numbered(key); k >= 0) {
    if (!i_present[static_cast<size_t>(k)]) return;
    i_array[static_cast<size_t>(k)] = RValue();
    std::string().swap(i_array[static_cast<size_t>(k)].str);
    i_present[static_cast<size_t>(k)] = false;
    --i_numbered;
    return;
  }
  if (!i_hashed) return;
  const size_t s = SlotOf(key, Hash(key));
  if (i_keys[s].hash) RemoveAt(s);
}

void CDS_Index::RemoveAt(size_t hole) {
  if (i_keys[hole].text) MoveLastText(i_keys[hole].key);
  --i_hashed;
  // The slots behind the hole that could sit in it move back, so no search stops short.
  const size_t mask = i_keys.size() - 1;
  for (size_t s = (hole + 1) & mask; i_keys[s].hash; s = (s + 1) & mask) {
    // With the hole at 5 and s at 7, a key whose home is 6 stays (1 < 2), while one whose home is
    // 4 moves (3 >= 2); the masks make this hold across the end of the table too.
    const size_t home = i_keys[s].hash & mask;
    // s may move to the hole when its home does not lie cyclically in (hole, s]
    if (((s - home) & mask) >= ((s - hole) & mask)) {
      i_keys[hole] = i_keys[s];
      i_values[hole] = std::move(i_values[s]);
      hole = s;
    }
  }
  i_keys[hole] = RKey();
  i_values[hole] = RValue();
  std::string().swap(i_values[hole].str);
}
