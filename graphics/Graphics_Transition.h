#pragma once
// Room transitions: how many steps a transition takes.
#include <cstdint>

extern int32_t GR_Transition_Steps;  // at least 1

// Values below 1 become 1.
void GR_Transition_Set_Steps(int32_t n);
int32_t GR_Transition_Get_Steps();
