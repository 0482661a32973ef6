/*
 * Hands the vertical-blank wait straight to the Direct3D 8 platform layer.
 */
#include "graphics/device/Graphics_Sync.h"

#include "platform/d3d8/D3D8.h"

void GR_Sync_Wait_VBlank() { D3D8_WaitVerticalBlank(); }
