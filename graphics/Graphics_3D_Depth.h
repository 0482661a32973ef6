#pragma once
// The depth of 2D drawing in 3D mode, and clearing the depth buffer between views.
#include <cstdint>

// In 3D mode GR_3D_Depth := z clamped to -16000..16000; outside 3D mode 0 whatever z is.
void GR_3D_Set_Depth(double z);
// Only in 3D mode: the depth buffer alone is cleared.
void GR_3D_Clear_Depth();
