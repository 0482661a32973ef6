#pragma once
// The argument slots of the calls under way. Each script call (and each run that gets arguments
// of its own) has a frame of 16 slots, taken from a reused stack; argument0 ... argument15 read and
// write the running frame, Code_Arguments. A free frame holds the real 0 in every slot past those
// its last caller filled, and reals in those (a caller that filled them with reals only leaves
// them as they are); taking it sets the filled slots that the new caller does not fill to 0. So a
// call writes only the arguments it was given and leaves the caller's frame as it was. Beyond the
// slots its caller fills, a frame is written only by the argument variables' setters and by engine
// code that the running code calls (built-ins, extension functions); both count in
// Code_ArgumentWrites, so that a frame is scanned and cleaned as a whole only when something may
// have written it.
#include <bit>
#include <cstdint>

#include "code/Code_Main.h"

constexpr int32_t Code_ArgumentSlots = 16;

// Grows at every write of a slot of the running frame by the argument variables, and at every call
// of engine code from script code, which may write the slots itself.
extern uint64_t Code_ArgumentWrites;

class CArgumentStack {
 public:
  CArgumentStack() : top_(&first_) {}
  ~CArgumentStack();
  CArgumentStack(const CArgumentStack&) = delete;
  CArgumentStack& operator=(const CArgumentStack&) = delete;

  // Frames are linked both ways and never move; the free ones stay linked for the next calls.
  struct RFrame {
    RValue slots[Code_ArgumentSlots];
    int32_t filled = 0;
    bool reals = false;   // the filled slots hold reals only, as the caller says
    uint64_t writes = 0;  // Code_ArgumentWrites when the frame was taken
    RFrame* prev = nullptr;
    RFrame* next = nullptr;
  };

  // The next free frame, whose first `filled` slots the caller writes (reals only, when reals is
  // true); frames are given back in the reverse order of taking.
  RFrame* Take(int32_t filled, bool reals) {
    RFrame* frame = top_;
    if (!frame->next) Grow();
    top_ = frame->next;
    Open(*frame, filled, reals);
    return frame;
  }
  // Gives back frame, the newest one taken, cleaned: its filled slots unless they hold reals only,
  // and any slot when Code_ArgumentWrites moved since the frame was taken.
  void Give(RFrame* frame) {
    Close(*frame);
    top_ = frame;
  }
  // The same for a frame kept elsewhere, which follows the same rules from call to call.
  static void Open(RFrame& frame, int32_t filled, bool reals) {
    for (int32_t i = filled; i < frame.filled; ++i) Reset(frame.slots[i]);
    frame.filled = filled;
    frame.reals = reals;
    frame.writes = Code_ArgumentWrites;
  }
  static void Close(RFrame& frame) {
    if (frame.writes != Code_ArgumentWrites) [[unlikely]]
      CleanWritten(frame);
    else if (!frame.reals)
      CleanFilled(frame);
  }
  // Whether slots is the newest frame taken and it is not running: filled by a caller for a call.
  bool IsFresh(const RValue* slots) const {
    return top_->prev && top_->prev->slots == slots && slots != Code_Arguments;
  }

 private:
  static constexpr size_t kKeptText = 1024;  // bytes of text a free slot may keep

  // Whether a slot holds something other than the real 0 (-0 included).
  static bool AnyLive(const RValue* slots) {
    uint64_t any = 0;
#pragma GCC unroll 16
    for (int32_t i = 0; i < Code_ArgumentSlots; ++i)
      any |= static_cast<uint64_t>(slots[i].kind) | std::bit_cast<uint64_t>(slots[i].val);
    return any != 0;
  }
  static void Reset(RValue& v) {
    if (v.kind != vkReal) Release(v);
    Code_SetReal(v, 0);
  }
  static void Release(RValue& v);  // text beyond what a free slot keeps
  static void CleanAll(RValue* slots);
  // The real 0 in the filled slots; in every slot for a frame that anything may have written.
  static void CleanFilled(RFrame& frame);
  [[gnu::noinline]] static void CleanWritten(RFrame& frame);
  [[gnu::noinline]] void Grow();  // a frame linked behind the top one

  RFrame first_;
  RFrame* top_;  // the next free frame
};
extern CArgumentStack Code_ArgumentStack;

// A frame taken for one call and given back when the call ends (run it with a CArgumentEntry).
class CArgumentFrame {
 public:
  // filled: how many leading slots the caller writes; reals: it writes reals only, until it says
  // otherwise.
  explicit CArgumentFrame(int32_t filled, bool reals = false)
      : frame_(Code_ArgumentStack.Take(filled, reals)) {}
  ~CArgumentFrame() { Code_ArgumentStack.Give(frame_); }
  CArgumentFrame(const CArgumentFrame&) = delete;
  CArgumentFrame& operator=(const CArgumentFrame&) = delete;

  RValue* Slots() const { return frame_->slots; }
  // The caller wrote other than a real into a filled slot.
  void WroteOther() const { frame_->reals = false; }

 private:
  CArgumentStack::RFrame* frame_;
};

// The running frame while it lives: one that the caller took and filled, given back by the caller.
class CArgumentEntry {
 public:
  explicit CArgumentEntry(RValue* slots) : outer_(Code_Arguments) { Code_Arguments = slots; }
  ~CArgumentEntry() { Code_Arguments = outer_; }
  CArgumentEntry(const CArgumentEntry&) = delete;
  CArgumentEntry& operator=(const CArgumentEntry&) = delete;

 private:
  RValue* outer_;
};
