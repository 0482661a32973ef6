/*
 * Passes on SDL's performance counter and its ticks per second.
 */
#include "platform/window/Clock.h"

#include <SDL2/SDL_timer.h>

uint64_t Clock_Counter() { return SDL_GetPerformanceCounter(); }

uint64_t Clock_Frequency() { return SDL_GetPerformanceFrequency(); }
