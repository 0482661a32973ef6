#include "graphics/Graphics_Transition.h"

#include <algorithm>

int32_t GR_Transition_Steps = 80;

void GR_Transition_Set_Steps(int32_t n) { GR_Transition_Steps = std::max(n, 1); }

int32_t GR_Transition_Get_Steps() { return GR_Transition_Steps; }
