#pragma once
// The utility routines the graphics call beside the device, under the names they are known by.
// They are the layer's own (platform/d3d8/D3DX8.h): the library file the loader writes is data
// only and is never loaded.
#include <string>

#include "platform/d3d8/D3DX8.h"

extern bool GR_D3DX8_Library;  // bound

extern decltype(&D3DX8_MatrixScaling) D3DXMatrixScaling;
extern decltype(&D3DX8_MatrixTranslation) D3DXMatrixTranslation;
extern decltype(&D3DX8_MatrixRotationX) D3DXMatrixRotationX;
extern decltype(&D3DX8_MatrixRotationY) D3DXMatrixRotationY;
extern decltype(&D3DX8_MatrixRotationZ) D3DXMatrixRotationZ;
extern decltype(&D3DX8_MatrixRotationAxis) D3DXMatrixRotationAxis;
extern decltype(&D3DX8_MatrixMultiply) D3DXMatrixMultiply;
extern decltype(&D3DX8_MatrixLookAtLH) D3DXMatrixLookAtLH;
extern decltype(&D3DX8_MatrixPerspectiveFovLH) D3DXMatrixPerspectiveFovLH;
extern decltype(&D3DX8_MatrixPerspectiveLH) D3DXMatrixPerspectiveLH;
extern decltype(&D3DX8_MatrixOrthoLH) D3DXMatrixOrthoLH;
extern decltype(&D3DX8_CheckTextureRequirements) D3DXCheckTextureRequirements;
extern decltype(&D3DX8_CreateTexture) D3DXCreateTexture;
extern decltype(&D3DX8_CreateTextureFromFileInMemoryEx) D3DXCreateTextureFromFileInMemoryEx;
extern decltype(&D3DX8_LoadSurfaceFromMemory) D3DXLoadSurfaceFromMemory;
extern decltype(&D3DX8_GetErrorString) D3DXGetErrorStringA;

// Binds the 16 entry points; always true, as the routines are built in.
bool GR_D3DX8_Init();
// True when they were bound.
bool GR_D3DX8_Free();
std::string GR_D3DX8_Error_String(TD3DResult result);  // at most 255 characters

TD3DVector GR_D3DX8_Vector3(float x, float y, float z);
void GR_D3DX8_Matrix_Identity(TD3DMatrix& m);
