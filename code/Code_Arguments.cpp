/*
 * Cleans argument frames for reuse, and grows and frees the linked chain that starts at the
 * stack's own first frame.
 */
#include "code/Code_Arguments.h"

#include <string>
#include <utility>

void CArgumentStack::Release(RValue& v) {
  // The swap frees the buffer; clear() would keep its capacity.
  if (v.str.capacity() > kKeptText) std::string().swap(v.str);
}

void CArgumentStack::CleanAll(RValue* slots) {
  for (int32_t i = 0; i < Code_ArgumentSlots; ++i) Reset(slots[i]);
}

void CArgumentStack::CleanFilled(RFrame& frame) {
  for (int32_t i = 0; i < frame.filled; ++i) Reset(frame.slots[i]);
}

void CArgumentStack::CleanWritten(RFrame& frame) {
  CleanFilled(frame);
  if (AnyLive(frame.slots)) CleanAll(frame.slots);
}

CArgumentStack::~CArgumentStack() {
  // first_ is a member, so deletion starts behind it; exchange steps on before the frame is freed.
  for (RFrame* frame = first_.next; frame;) delete std::exchange(frame, frame->next);
}

void CArgumentStack::Grow() {
  top_->next = new RFrame;
  top_->next->prev = top_;
}
