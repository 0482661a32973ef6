/*
 * Tracks in RDevice whether the utility routines count as bound, and adds small vector, matrix and
 * error-text helpers.
 */
#include "graphics/device/Graphics_D3DX8.h"

#include <algorithm>

#include "graphics/device/Device_Context.h"

bool GR_D3DX8_Init() {
  Device().GR_D3DX8_Library = true;
  return true;
}

bool GR_D3DX8_Free() {
  RDevice& d = Device();
  bool was = d.GR_D3DX8_Library;
  d.GR_D3DX8_Library = false;
  return was;
}

std::string GR_D3DX8_Error_String(TD3DResult result) {
  char buffer[256] = {};
  D3DXGetErrorStringA(result, buffer, sizeof buffer);
  return buffer;
}

TD3DVector GR_D3DX8_Vector3(float x, float y, float z) { return {x, y, z}; }

void GR_D3DX8_Matrix_Identity(TD3DMatrix& m) {
  // The 16 floats lie in one block, so a single fill clears all four rows.
  std::fill(&m.m[0][0], &m.m[0][0] + 16, 0.0f);
  for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
}
