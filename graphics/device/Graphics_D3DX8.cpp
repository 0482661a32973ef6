#include "graphics/device/Graphics_D3DX8.h"

#include <algorithm>

bool GR_D3DX8_Library = false;

// Usable before binding as well: the routines are always present.
decltype(&D3DX8_MatrixScaling) D3DXMatrixScaling = D3DX8_MatrixScaling;
decltype(&D3DX8_MatrixTranslation) D3DXMatrixTranslation = D3DX8_MatrixTranslation;
decltype(&D3DX8_MatrixRotationX) D3DXMatrixRotationX = D3DX8_MatrixRotationX;
decltype(&D3DX8_MatrixRotationY) D3DXMatrixRotationY = D3DX8_MatrixRotationY;
decltype(&D3DX8_MatrixRotationZ) D3DXMatrixRotationZ = D3DX8_MatrixRotationZ;
decltype(&D3DX8_MatrixRotationAxis) D3DXMatrixRotationAxis = D3DX8_MatrixRotationAxis;
decltype(&D3DX8_MatrixMultiply) D3DXMatrixMultiply = D3DX8_MatrixMultiply;
decltype(&D3DX8_MatrixLookAtLH) D3DXMatrixLookAtLH = D3DX8_MatrixLookAtLH;
decltype(&D3DX8_MatrixPerspectiveFovLH) D3DXMatrixPerspectiveFovLH = D3DX8_MatrixPerspectiveFovLH;
decltype(&D3DX8_MatrixPerspectiveLH) D3DXMatrixPerspectiveLH = D3DX8_MatrixPerspectiveLH;
decltype(&D3DX8_MatrixOrthoLH) D3DXMatrixOrthoLH = D3DX8_MatrixOrthoLH;
decltype(&D3DX8_CheckTextureRequirements) D3DXCheckTextureRequirements =
    D3DX8_CheckTextureRequirements;
decltype(&D3DX8_CreateTexture) D3DXCreateTexture = D3DX8_CreateTexture;
decltype(&D3DX8_CreateTextureFromFileInMemoryEx) D3DXCreateTextureFromFileInMemoryEx =
    D3DX8_CreateTextureFromFileInMemoryEx;
decltype(&D3DX8_LoadSurfaceFromMemory) D3DXLoadSurfaceFromMemory = D3DX8_LoadSurfaceFromMemory;
decltype(&D3DX8_GetErrorString) D3DXGetErrorStringA = D3DX8_GetErrorString;

bool GR_D3DX8_Init() {
  GR_D3DX8_Library = true;
  return true;
}

bool GR_D3DX8_Free() {
  bool was = GR_D3DX8_Library;
  GR_D3DX8_Library = false;
  return was;
}

std::string GR_D3DX8_Error_String(TD3DResult result) {
  char buffer[256] = {};
  D3DXGetErrorStringA(result, buffer, sizeof buffer);
  return buffer;
}

TD3DVector GR_D3DX8_Vector3(float x, float y, float z) { return {x, y, z}; }

void GR_D3DX8_Matrix_Identity(TD3DMatrix& m) {
  std::fill(&m.m[0][0], &m.m[0][0] + 16, 0.0f);
  for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
}
