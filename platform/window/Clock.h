#pragma once
// The high-resolution clock.
#include <cstdint>

// Ticks of the high-resolution counter, and how many make a second.
uint64_t Clock_Counter();
uint64_t Clock_Frequency();
