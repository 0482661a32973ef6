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
#include <cstdint>

#include "code/Code_Argument_Stack.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"

inline CArgumentStack::RFrame* CArgumentStack::Take(int32_t filled, bool reals) {
  RFrame* frame = top_;
  if (!frame->next) Grow();
  top_ = frame->next;
  Open(*frame, filled, reals);
  return frame;
}
inline void CArgumentStack::Give(RFrame* frame) {
  Close(*frame);
  top_ = frame;
}
inline void CArgumentStack::Open(RFrame& frame, int32_t filled, bool reals) {
  for (int32_t i = filled; i < frame.filled; ++i) Reset(frame.slots[i]);
  frame.filled = filled;
  frame.reals = reals;
  frame.writes = Script().Code_ArgumentWrites;
}
inline void CArgumentStack::Close(RFrame& frame) {
  if (frame.writes != Script().Code_ArgumentWrites) [[unlikely]]
    CleanWritten(frame);
  else if (!frame.reals)
    CleanFilled(frame);
}
inline bool CArgumentStack::IsFresh(const RValue* slots) const {
  return top_->prev && top_->prev->slots == slots && slots != Script().Code_Arguments;
}

// A frame taken for one call and given back when the call ends (run it with a CArgumentEntry).
class CArgumentFrame {
 public:
  // filled: how many leading slots the caller writes; reals: it writes reals only, until it says
  // otherwise.
  explicit CArgumentFrame(int32_t filled, bool reals = false)
      : frame_(Script().Code_ArgumentStack.Take(filled, reals)) {}
  ~CArgumentFrame() { Script().Code_ArgumentStack.Give(frame_); }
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
  explicit CArgumentEntry(RValue* slots) : outer_(Script().Code_Arguments) {
    Script().Code_Arguments = slots;
  }
  ~CArgumentEntry() { Script().Code_Arguments = outer_; }
  CArgumentEntry(const CArgumentEntry&) = delete;
  CArgumentEntry& operator=(const CArgumentEntry&) = delete;

 private:
  RValue* outer_;
};
