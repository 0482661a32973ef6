#pragma once
// The reused stack of argument frames (see Code_Arguments.h), apart from the calls that use it so
// that the script layer's record can hold it.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "code/Code_Main.h"

constexpr int32_t Code_ArgumentSlots = 16;

// The routines that read the layer's record are defined with the calls (Code_Arguments.h).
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
  inline RFrame* Take(int32_t filled, bool reals);
  // Gives back frame, the newest one taken, cleaned: its filled slots unless they hold reals only,
  // and any slot when Code_ArgumentWrites moved since the frame was taken.
  inline void Give(RFrame* frame);
  // The same for a frame kept elsewhere, which follows the same rules from call to call.
  static inline void Open(RFrame& frame, int32_t filled, bool reals);
  static inline void Close(RFrame& frame);
  // Whether slots is the newest frame taken and it is not running: filled by a caller for a call.
  inline bool IsFresh(const RValue* slots) const;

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
