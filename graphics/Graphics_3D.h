#pragma once
// 3D mode and the depth of 2D drawing, and the colour conversions every drawing module shares.
#include <cstdint>

extern bool GR_3D_Mode;      // 3D mode on
extern double GR_3D_Depth;   // z of all 2D drawing; 0 outside 3D mode

// In 3D mode GR_3D_Depth := z clamped to -16000..16000; outside 3D mode 0 whatever z is.
void GR_3D_Set_Depth(double z);
// Only in 3D mode: the depth buffer alone is cleared.
void GR_3D_Clear_Depth();

// Colour values are 0x00BBGGRR, device colours 0xAARRGGBB; alphas 0..1.
uint32_t GR_Color_To_D3D(uint32_t colour, double alpha);
uint32_t GR_Color_Set_Alpha(uint32_t d3dcolour, double alpha);
uint32_t GR_Color_Swap_RB(uint32_t d3dcolour);
uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, double t);
