#pragma once
// The list every kind of resource lives in: one slot per resource index (a slot may be empty),
// a parallel name per slot, and the count. Indices are stable for the whole run: deleting empties
// a slot and clears its name, and the slot is never handed out again by an addition.
//
// T needs a plain constructor, bool LoadFromStream(CStream&), void SaveToStream(CStream&) const
// and, for Duplicate and Assign, void Assign(const T&).
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Parallel.h"

// A kind whose record reads nothing but its own bytes (no engine state, no other thread's data)
// says `static constexpr bool kReadsApart = true;`: its slots are then read side by side.
template <typename T>
concept Resource_ReadsApart = T::kReadsApart;

template <typename T>
class TResourceList {
 public:
  // prefix names added entries ("__newsprite" + index). grow is the step the arrays grow by
  // (5 for fonts, whose arrays may be longer than the count). Triggers keep no names.
  explicit TResourceList(std::string prefix, int grow = 1, bool named = true)
      : r_prefix(std::move(prefix)), r_grow(grow < 1 ? 1 : grow), r_named(named) {}

  void Clear() {
    r_generation++;
    r_items.clear();
    r_names.clear();
    r_count = 0;
  }

  // The chunk: Integer version 800, Integer count, then per slot a StreamC holding Boolean exists
  // and, when it is true, the name (unless the kind keeps none) and the entry's record. The list
  // is cleared first; a false result leaves the entries read so far.
  bool LoadFromStream(CStream& stream) {
    Clear();
    return Fields(*this, RReadFields{stream});
  }

  // Writes the chunk LoadFromStream reads (the game-data writer's side).
  void SaveToStream(CStream& stream) const { Fields(*this, RWriteFields{stream}); }

  int32_t Count() const { return r_count; }
  // Length of the arrays; above the count only for lists that grow in steps.
  int32_t Capacity() const { return static_cast<int32_t>(r_items.size()); }

  bool Exists(int32_t index) const { return InRange(index) && r_items[index] != nullptr; }
  T* Get(int32_t index) const { return InRange(index) ? r_items[index].get() : nullptr; }
  std::string GetName(int32_t index) const {
    return Exists(index) ? NameAt(index) : std::string("<undefined>");
  }
  void SetName(int32_t index, std::string name) {
    if (!InRange(index) || !r_named) return;
    PutName(index, std::move(name));
    Renamed(index);
  }
  // Lowest occupied index with exactly this name (case-sensitive); -1 when none.
  int32_t FindByName(std::string_view name) const {
    for (int32_t i = 0; i < r_count; i++)
      if (r_items[i] && NameAt(i) == name) return i;
    return -1;
  }

  // Appends an occupied slot, or an empty one with an empty name when entry is null (the
  // writer's deleted slots).
  int32_t Append(std::unique_ptr<T> entry, std::string name) {
    r_generation++;
    int32_t index = NewSlot();
    if (entry) {
      r_items[index] = std::move(entry);
      if (r_named) PutName(index, std::move(name));
    }
    Renamed(index);
    return index;
  }

  int32_t AddEmpty() {
    r_generation++;
    int32_t index = NewSlot();
    if (r_named) PutName(index, r_prefix + std::to_string(index));
    r_items[index] = std::make_unique<T>();
    Renamed(index);
    return index;
  }

  // Appends an entry filled by load; -1 when it fails, and the index is free again.
  int32_t AddFrom(const std::function<bool(T&)>& load) {
    int32_t index = AddEmpty();
    if (load(*r_items[index])) return index;
    r_items[index].reset();
    DropName(index);
    Renamed(index);
    r_count--;
    if (r_grow == 1) Resize(r_count);
    return -1;
  }

  // Reloads the entry at index (an empty slot comes back to life, its name stays as it is).
  bool ReplaceFrom(int32_t index, const std::function<bool(T&)>& load) {
    if (!InRange(index)) return false;
    r_generation++;
    if (!r_items[index]) {
      r_items[index] = std::make_unique<T>();
      Renamed(index);
    }
    return load(*r_items[index]);
  }

  // Puts entry into the slot at index, freeing what the slot held (its name stays as it is);
  // false outside the range.
  bool Store(int32_t index, std::unique_ptr<T> entry) {
    if (!InRange(index)) return false;
    r_generation++;
    r_items[index] = std::move(entry);
    Renamed(index);
    return true;
  }

  bool Delete(int32_t index) {
    if (!Exists(index)) return false;
    r_generation++;
    r_items[index].reset();
    DropName(index);
    Renamed(index);
    return true;
  }

  int32_t Duplicate(int32_t index) {
    if (!Exists(index)) return -1;
    int32_t copy = AddEmpty();
    r_items[copy]->Assign(*r_items[index]);
    return copy;
  }

  // Copies src's entry over dest's (names are not copied).
  bool Assign(int32_t dest, int32_t src) {
    if (!Exists(src) || !InRange(dest)) return false;
    if (dest == src) return true;
    r_generation++;
    if (!r_items[dest]) {
      r_items[dest] = std::make_unique<T>();
      Renamed(dest);
    }
    r_items[dest]->Assign(*r_items[src]);
    return true;
  }

  // watch is told the name of a slot (empty while the slot is) whenever an addition, a deletion,
  // a refill or SetName changes it (the script compiler keeps its own copy of the names);
  // loading tells it nothing.
  void WatchNames(std::function<void(int32_t, const std::string&)> watch) {
    r_watch = std::move(watch);
  }

  // Counts the changes to the entries: additions, deletions, and entries replaced or reloaded
  // (not what a caller changes through Get). What was found in the list holds while it stays.
  uint64_t Generation() const { return r_generation; }

  // Visits every occupied slot in index order until visit returns false; false then.
  bool ForEach(const std::function<bool(int32_t, T&)>& visit) const {
    for (int32_t i = 0; i < r_count; i++)
      if (r_items[i] && !visit(i, *r_items[i])) return false;
    return true;
  }

 private:
  // The chunk's fields, for reading and writing (Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& list, Io&& io) {
    if (!io.Version(GameData_ListVersion)) return false;
    int32_t count = list.r_count;
    // Every slot takes at least the 4 bytes of its sub-stream length: a count that cannot fit in
    // what is left is bad data, refused before anything is allocated.
    if (!io.Count(count, 4)) return false;
    if constexpr (Fields_Reading<Self>) {
      list.Resize(count);
      list.r_count = count;
    }
    size_t i = 0;
    if constexpr (Fields_Reading<Self> && Resource_ReadsApart<T>) {
      if (!list.ReadSlotsApart(io.s, size_t(count), i)) return false;
    }
    for (; i < size_t(count); i++) {
      if (!io.Compressed([&](auto&& entry) { return SlotFields(list, i, entry); })) return false;
    }
    return true;
  }

  // One slot's fields, from its compressed sub-stream.
  template <typename Self, typename Io>
  static bool SlotFields(Self& list, size_t i, Io&& entry) {
    bool exists = list.r_items[i] != nullptr;
    entry(exists);
    if (!exists) return true;
    if constexpr (Fields_Reading<Self>) {
      std::string name;
      if (list.r_named) entry(name);
      list.PutName(static_cast<int32_t>(i), std::move(name));
    } else if (list.r_named) {
      entry(list.NameAt(static_cast<int32_t>(i)));
    }
    if constexpr (Fields_Reading<Self>) list.r_items[i] = std::make_unique<T>();
    return entry.Record(*list.r_items[i]);
  }

  // The slots from the first on, up to the first whose length is bad, inflated and read side by
  // side (the largest first), then looked at in order: the first that failed ends the list there
  // with its own result or exception, as the loop above would, the slots after it are emptied
  // again and the stream stands where the loop would leave it. next is the first slot left to the
  // loop.
  bool ReadSlotsApart(CStream& stream, size_t count, size_t& next) {
    struct TSlot {
      std::span<const uint8_t> packed;
      int64_t end = 0;
      bool read = false;
      std::exception_ptr error;
    };
    std::vector<TSlot> slots;
    slots.reserve(count);
    while (slots.size() < count) {
      const int64_t start = stream.Position();
      std::span<const uint8_t> packed;
      try {
        packed = stream.SkipStreamC();
      } catch (const EStreamError&) {
        stream.SetPosition(start);
        break;
      }
      TSlot& slot = slots.emplace_back();
      slot.packed = packed;
      slot.end = stream.Position();
    }
    std::vector<size_t> largest_first(slots.size());
    std::iota(largest_first.begin(), largest_first.end(), size_t{0});
    std::stable_sort(largest_first.begin(), largest_first.end(), [&slots](size_t a, size_t b) {
      return slots[a].packed.size() > slots[b].packed.size();
    });
    Parallel_ForEach(slots.size(), [&](size_t k) {
      const size_t i = largest_first[k];
      try {
        slots[i].read = SlotFields(*this, i, RReadFields{*CStream::Inflate(slots[i].packed)});
      } catch (...) {
        slots[i].error = std::current_exception();
      }
    });
    for (next = 0; next < slots.size(); next++) {
      const TSlot& slot = slots[next];
      if (slot.read) continue;
      for (size_t later = next + 1; later < slots.size(); later++) {
        r_items[later].reset();
        DropName(static_cast<int32_t>(later));
      }
      stream.SetPosition(slot.end);
      if (slot.error) std::rethrow_exception(slot.error);
      return false;
    }
    return true;
  }

  bool InRange(int32_t index) const { return index >= 0 && index < r_count; }
  // Names are held apart from their slots, an empty one by nothing: an emptied slot stays for
  // the whole run, and holds only its two pointers.
  const std::string& NameAt(int32_t index) const {
    static const std::string kNone;
    const auto& name = r_names[static_cast<size_t>(index)];
    return name ? *name : kNone;
  }
  void PutName(int32_t index, std::string name) {
    auto& slot = r_names[static_cast<size_t>(index)];
    if (name.empty())
      slot.reset();
    else if (slot)
      *slot = std::move(name);
    else
      slot = std::make_unique<std::string>(std::move(name));
  }
  void DropName(int32_t index) { r_names[static_cast<size_t>(index)].reset(); }
  void Resize(int32_t length) {
    r_items.resize(static_cast<size_t>(length));
    r_names.resize(static_cast<size_t>(length));
  }
  void Renamed(int32_t index) const {
    if (r_watch && r_named) r_watch(index, r_items[index] ? NameAt(index) : std::string());
  }
  int32_t NewSlot() {
    if (r_grow == 1) {
      Resize(r_count + 1);
    } else if (Capacity() == r_count) {
      Resize(r_count + r_grow);
    }
    return r_count++;
  }

  std::string r_prefix;
  int r_grow;
  bool r_named;
  std::vector<std::unique_ptr<T>> r_items;
  std::vector<std::unique_ptr<std::string>> r_names;
  int32_t r_count = 0;
  uint64_t r_generation = 0;
  std::function<void(int32_t, const std::string&)> r_watch;
};
