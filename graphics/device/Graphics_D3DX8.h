#pragma once
// The utility routines the graphics call beside the device, under the names they are known by.
// They are the layer's own (platform/d3d8/D3DX8.h), usable before binding as well: the library
// file the loader writes is data only and is never loaded.
#include <string>

#include "platform/d3d8/D3DX8.h"

inline constexpr auto* D3DXMatrixScaling = &D3DX8_MatrixScaling;
inline constexpr auto* D3DXMatrixTranslation = &D3DX8_MatrixTranslation;
inline constexpr auto* D3DXMatrixRotationX = &D3DX8_MatrixRotationX;
inline constexpr auto* D3DXMatrixRotationY = &D3DX8_MatrixRotationY;
inline constexpr auto* D3DXMatrixRotationZ = &D3DX8_MatrixRotationZ;
inline constexpr auto* D3DXMatrixRotationAxis = &D3DX8_MatrixRotationAxis;
inline constexpr auto* D3DXMatrixMultiply = &D3DX8_MatrixMultiply;
inline constexpr auto* D3DXMatrixLookAtLH = &D3DX8_MatrixLookAtLH;
inline constexpr auto* D3DXMatrixPerspectiveFovLH = &D3DX8_MatrixPerspectiveFovLH;
inline constexpr auto* D3DXMatrixPerspectiveLH = &D3DX8_MatrixPerspectiveLH;
inline constexpr auto* D3DXMatrixOrthoLH = &D3DX8_MatrixOrthoLH;
inline constexpr auto* D3DXCheckTextureRequirements = &D3DX8_CheckTextureRequirements;
inline constexpr auto* D3DXCreateTexture = &D3DX8_CreateTexture;
inline constexpr auto* D3DXCreateTextureFromFileInMemoryEx = &D3DX8_CreateTextureFromFileInMemoryEx;
inline constexpr auto* D3DXLoadSurfaceFromMemory = &D3DX8_LoadSurfaceFromMemory;
inline constexpr auto* D3DXGetErrorStringA = &D3DX8_GetErrorString;

// Binds the 16 entry points; always true, as the routines are built in.
bool GR_D3DX8_Init();
// True when they were bound.
bool GR_D3DX8_Free();
std::string GR_D3DX8_Error_String(TD3DResult result);  // at most 255 characters

TD3DVector GR_D3DX8_Vector3(float x, float y, float z);
void GR_D3DX8_Matrix_Identity(TD3DMatrix& m);
