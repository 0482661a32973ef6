#pragma once
// What the interpreter keeps from run to run, in one record: the frames of the runs under way,
// the argument arrays of the built-in calls under way, the states of their with statements, and
// how deep the runs are nested. Internal to the interpreter's files.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Exec_Program.h"

// The frames of the runs under way: registers taken and given back in order, in chunks that never
// move. Registers keep their storage from run to run.
class CExecFrames {
 public:
  // n registers, the first `absent` of them marked unwritten.
  RVariable* Take(int32_t n, int32_t absent) {
    const size_t need = static_cast<size_t>(n);
    if (top_ == chunks_.size() || chunks_[top_].used + need > chunks_[top_].size) [[unlikely]]
      Advance(need);
    RChunk& chunk = chunks_[top_];
    RVariable* slots = &chunk.slots[chunk.used];
    chunk.used += need;
    for (int32_t k = 0; k < absent; ++k) slots[k].simplevalue.kind = kAbsent;
    return slots;
  }
  // Gives back the last n registers taken, which start at slots; clean: strings or arrays were
  // written to them, whose storage is handed back beyond what a free register keeps.
  void Give(RVariable* slots, int32_t n, bool clean) {
    if (clean) [[unlikely]]
      Clean(slots, n);
    RChunk& chunk = chunks_[top_];
    chunk.used -= static_cast<size_t>(n);
    if (chunk.used == 0 && top_ > 0) [[unlikely]]
      Retreat();
  }

 private:
  static constexpr size_t kChunk = 4096;
  static constexpr size_t kKeptText = 1024;  // bytes of text a free register may keep
  struct RChunk {
    std::unique_ptr<RVariable[]> slots;
    size_t size;
    size_t used;
  };
  [[gnu::noinline]] void Advance(size_t need);
  [[gnu::noinline]] void Retreat();
  [[gnu::noinline]] static void Clean(RVariable* slots, int32_t n);
  std::vector<RChunk> chunks_;
  size_t top_ = 0;
};

// The argument array of one built-in call: 16 slots, the real 0 in every slot from `dirty` on.
struct RCallWindow {
  RValue slots[16];
  int32_t dirty = 0;
  RCallWindow* next = nullptr;
};

// The arrays of the built-in calls under way, taken and given back in order.
class CCallWindows {
 public:
  CCallWindows() : top_(&first_) {}
  ~CCallWindows();
  CCallWindows(const CCallWindows&) = delete;
  CCallWindows& operator=(const CCallWindows&) = delete;
  RCallWindow* Take() {
    RCallWindow* w = top_;
    if (!w->next) [[unlikely]]
      w->next = new RCallWindow;
    top_ = w->next;
    return w;
  }
  void Give(RCallWindow* w) { top_ = w; }
  RCallWindow* Top() const { return top_; }

 private:
  RCallWindow first_;
  RCallWindow* top_;
};

struct RExecState {
  int32_t depth = 0;         // nested runs
  uintptr_t stackLimit = 0;  // the lowest frame address that nested runs may reach
  CExecFrames frames;
  CCallWindows windows;
  std::deque<RWithState> withs;  // the with statements of the runs under way, by level
  size_t withTop = 0;            // the levels taken
};
extern RExecState Code_Exec_State;

// A register's value given to a call's argument slot when it is not a real: a copy, or the text
// itself for a register no one reads afterwards; false after reporting a var local not written.
bool Code_Exec_PassArgument(RExecContext& ctx, const RArgument& arg, const RValue& from,
                            RValue& to);
