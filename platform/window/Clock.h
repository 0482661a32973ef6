#pragma once
// The high-resolution clock and sleeping.
#include <cstdint>

// Ticks of the high-resolution counter, and how many make a second.
uint64_t Clock_Counter();
uint64_t Clock_Frequency();
// Gives the processor away for at least ms milliseconds.
void Clock_Sleep(uint32_t ms);
