#pragma once
// The utility routines the graphics use beside the device: left-handed matrices (row vectors,
// v' = v M) and texture creation. Written here; no utility library is loaded.
#include <cstdint>

#include "platform/d3d8/D3D8.h"

TD3DMatrix* D3DX8_MatrixScaling(TD3DMatrix* out, float sx, float sy, float sz);
TD3DMatrix* D3DX8_MatrixTranslation(TD3DMatrix* out, float x, float y, float z);
TD3DMatrix* D3DX8_MatrixRotationX(TD3DMatrix* out, float angle);
TD3DMatrix* D3DX8_MatrixRotationY(TD3DMatrix* out, float angle);
TD3DMatrix* D3DX8_MatrixRotationZ(TD3DMatrix* out, float angle);
TD3DMatrix* D3DX8_MatrixRotationAxis(TD3DMatrix* out, const TD3DVector* axis, float angle);
TD3DMatrix* D3DX8_MatrixMultiply(TD3DMatrix* out, const TD3DMatrix* a, const TD3DMatrix* b);
TD3DMatrix* D3DX8_MatrixLookAtLH(TD3DMatrix* out, const TD3DVector* eye, const TD3DVector* at,
                                 const TD3DVector* up);
TD3DMatrix* D3DX8_MatrixPerspectiveFovLH(TD3DMatrix* out, float fovy, float aspect, float zn,
                                         float zf);
TD3DMatrix* D3DX8_MatrixPerspectiveLH(TD3DMatrix* out, float w, float h, float zn, float zf);
TD3DMatrix* D3DX8_MatrixOrthoLH(TD3DMatrix* out, float w, float h, float zn, float zf);

// Adjusts the size (power of two and square where the device asks for it, at most its largest
// texture), the level count (1) and the format (32-bit) to what the device can make.
TD3DResult D3DX8_CheckTextureRequirements(TD3DDevice* device, uint32_t* width, uint32_t* height,
                                          uint32_t* levels, uint32_t usage, uint32_t* format,
                                          uint32_t pool);
TD3DResult D3DX8_CreateTexture(TD3DDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                               uint32_t usage, uint32_t format, uint32_t pool,
                               TD3DTexture** texture);
// From an uncompressed true-colour TGA image (24 or 32 bits) in memory. Filter 1 (none) puts
// the image unscaled at the top-left; pixels equal to a non-zero colour key become transparent
// black. info and palette are not used.
TD3DResult D3DX8_CreateTextureFromFileInMemoryEx(TD3DDevice* device, const void* data,
                                                 uint32_t size, uint32_t width, uint32_t height,
                                                 uint32_t levels, uint32_t usage, uint32_t format,
                                                 uint32_t pool, uint32_t filter,
                                                 uint32_t mip_filter, uint32_t color_key,
                                                 void* info, void* palette, TD3DTexture** texture);
// Copies 32-bit pixels into a surface, the source rectangle point-sampled onto the destination.
TD3DResult D3DX8_LoadSurfaceFromMemory(TD3DSurface* dest, const void* dest_palette,
                                       const TD3DRect* dest_rect, const void* source,
                                       uint32_t source_format, uint32_t source_pitch,
                                       const void* source_palette, const TD3DRect* source_rect,
                                       uint32_t filter, uint32_t color_key);
TD3DResult D3DX8_GetErrorString(TD3DResult result, char* buffer, uint32_t size);
