#pragma once
// What the interpreter keeps from run to run, in one record: the frames of the runs under way,
// the argument arrays of the built-in calls under way, the states of their with statements, the
// script calls run in place, and how deep the runs are nested. Internal to the interpreter's files.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Argument_Stack.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Script.h"

// The frames of the runs under way: registers taken and given back in order, in chunks that never
// move. Registers keep their storage from run to run.
class CExecFrames {
 public:
  // n registers, the program's value and the `locals` var locals after the sink marked unwritten.
  RVariable* Take(int32_t n, int32_t locals) {
    const size_t need = static_cast<size_t>(n);
    if (top_->used + need > top_->size) [[unlikely]]
      Advance(need);
    RVariable* slots = &top_->slots[top_->used];
    top_->used += need;
    MarkAbsent(slots, locals);
    return slots;
  }
  // The program's value and the `locals` var locals after the sink marked unwritten.
  static void MarkAbsent(RVariable* slots, int32_t locals) {
    slots[0].simplevalue.kind = vkAbsent;
    for (int32_t k = 0; k < locals; ++k) slots[kFirstLocal + k].simplevalue.kind = vkAbsent;
  }
  // Gives back the last n registers taken, which start at slots; clean: strings or arrays were
  // written to them, whose storage is handed back beyond what a free register keeps.
  void Give(RVariable* slots, int32_t n, bool clean) {
    if (clean) [[unlikely]]
      Clean(slots, n);
    top_->used -= static_cast<size_t>(n);
    if (top_->used == 0 && top_ - chunks_.data() > 1) [[unlikely]]
      Retreat();
  }
  // Storage handed back beyond what a free register keeps.
  [[gnu::noinline]] static void Clean(RVariable* slots, int32_t n);

 private:
  static constexpr size_t kChunk = 4096;
  static constexpr size_t kKeptText = 1024;  // bytes of text a free register may keep
  struct RChunk {
    std::unique_ptr<RVariable[]> slots;
    size_t size = 0;
    size_t used = 0;
  };
  [[gnu::noinline]] void Advance(size_t need);
  [[gnu::noinline]] void Retreat();
  // chunk 0 has no registers, so that the first Take needs no test of its own
  std::vector<RChunk> chunks_ = std::vector<RChunk>(1);
  RChunk* top_ = chunks_.data();  // the chunk the next registers come from
};

// Records of the calls under way, taken and given back in order and kept for the next calls; T
// links to the next one with `next`.
template <class T>
class CReuseStack {
 public:
  CReuseStack() : top_(&first_) {}
  ~CReuseStack() {
    for (T* r = first_.next; r;) {
      T* next = r->next;
      delete r;
      r = next;
    }
  }
  CReuseStack(const CReuseStack&) = delete;
  CReuseStack& operator=(const CReuseStack&) = delete;
  T* Take() {
    T* r = top_;
    if (!r->next) [[unlikely]]
      r->next = new T;
    top_ = r->next;
    return r;
  }
  void Give(T* r) { top_ = r; }  // r and the records taken after it
  T* Top() const { return top_; }

 private:
  T first_;
  T* top_;
};

// The argument array of one built-in call: 16 slots, the real 0 in every slot from `dirty` on.
struct RCallWindow {
  RValue slots[16];
  int32_t dirty = 0;
  RCallWindow* next = nullptr;
};

// Where a run's registers, built-in calls' arrays and with statements' states start.
struct RRunSpace {
  RVariable* slots;
  RCallWindow* window;
  size_t withBase;
};

// A script call that the loop runs in place of a nested run: the callee's context, argument
// frame and (when it needs no more) registers, and what the caller goes back to. ctx comes first:
// the loop finds the record from the context it runs. Records are kept from call to call, their
// argument frames as the argument stack keeps its own.
constexpr int32_t kRecordRegisters = 12;
struct RCallRecord {
  RExecContext ctx;
  RExecContext* caller;
  const RInstr* pc;        // the caller's call
  RValue* outerArgs;       // the caller's argument frame
  RScriptRunning running;  // the caller's script and argument count
  CArgumentStack::RFrame args;
  RVariable regs[kRecordRegisters];
  RCallRecord* next = nullptr;
};

struct RExecState {
  int32_t depth = 0;         // nested runs
  uintptr_t stackLimit = 0;  // the lowest frame address that nested runs may reach
  CExecFrames frames;
  CReuseStack<RCallWindow> windows;
  CReuseStack<RCallRecord> calls;  // the script calls run in place
  std::deque<RWithState> withs;    // the with statements of the runs under way, by level
  size_t withTop = 0;              // the levels taken

  // The space of a run of program starting now, and its end.
  RRunSpace Open(const CProgram& program) {
    const RRunSpace space{
        frames.Take(program.registers, static_cast<int32_t>(program.localIds.size())),
        windows.Top(), withTop};
    if (program.withLevels > 0) [[unlikely]]
      TakeWiths(program.withLevels);
    return space;
  }
  void Close(const RRunSpace& space, int32_t registers, bool clean) {
    frames.Give(space.slots, registers, clean);
    windows.Give(space.window);
    withTop = space.withBase;
  }
  [[gnu::noinline]] void TakeWiths(int32_t levels);
};

// A register's value given to a call's argument slot when it is not a real: a copy, or the text
// itself for a register no one reads afterwards; false after reporting a var local not written.
bool Code_Exec_PassArgument(RExecContext& ctx, const RArgument& arg, const RValue& from,
                            RValue& to);
