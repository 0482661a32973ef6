/*
 * Builds 4x4 matrices, creates textures and converts 32-bit or TGA pixels for them. Each matrix
 * routine but the multiply hands sixteen values in row order to one shared writer, and returns its
 * output pointer so that calls can be nested. Texture loading runs in a chain: the TGA reader
 * checks the image, asks for a texture, and the creation routine first fits size and format to the
 * device's capabilities. The texture can therefore differ in size from the request, so the reader
 * asks for its real size before it writes pixels. No state is kept between calls.
 */
#include "platform/d3d8/D3DX8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Copies the values over the matrix in memory order, row by row, so a caller must list all
// sixteen; elements beyond a shorter list would keep their old contents.
TD3DMatrix* Fill(TD3DMatrix* out, std::initializer_list<float> values) {
  std::copy(values.begin(), values.end(), &out->m[0][0]);
  return out;
}

TD3DVector Sub(const TD3DVector& a, const TD3DVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
TD3DVector Cross(const TD3DVector& a, const TD3DVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const TD3DVector& a, const TD3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TD3DVector Normalize(const TD3DVector& v) {
  float l = std::sqrt(Dot(v, v));
  // A zero vector comes back unchanged, which avoids dividing by zero.
  return l > 0 ? TD3DVector{v.x / l, v.y / l, v.z / l} : v;
}

// Doubles from 1 until n is reached: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t NextPowerOfTwo(uint32_t n) {
  uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

TD3DMatrix* D3DX8_MatrixScaling(TD3DMatrix* out, float sx, float sy, float sz) {
  return Fill(out, {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1});
}

TD3DMatrix* D3DX8_MatrixTranslation(TD3DMatrix* out, float x, float y, float z) {
  return Fill(out, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

TD3DMatrix* D3DX8_MatrixRotationX(TD3DMatrix* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  // With row vectors a positive angle turns +y towards +z: at 90 degrees (0, 1, 0) picks out the
  // second row, (0, 0, 1).
  return Fill(out, {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

TD3DMatrix* D3DX8_MatrixRotationY(TD3DMatrix* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  // The sine signs are mirrored against the X and Z rotations, so a positive angle turns +z
  // towards +x.
  return Fill(out, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

TD3DMatrix* D3DX8_MatrixRotationZ(TD3DMatrix* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  return Fill(out, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TD3DMatrix* D3DX8_MatrixRotationAxis(TD3DMatrix* out, const TD3DVector* axis, float a) {
  TD3DVector v = Normalize(*axis);
  float c = std::cos(a), s = std::sin(a), t = 1 - c;
  // The axis may have any non-zero length, as v is normalised. For the axis (0, 0, 1) the terms
  // reduce to the matrix of D3DX8_MatrixRotationZ.
  return Fill(out,
              {t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
               t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
               t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0, 0, 0, 0, 1});
}

TD3DMatrix* D3DX8_MatrixMultiply(TD3DMatrix* out, const TD3DMatrix* a, const TD3DMatrix* b) {
  // The product is gathered in a local matrix so that out may be the same object as a or b. With
  // row vectors the result applies a first, then b.
  TD3DMatrix r{};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++) r.m[i][j] += a->m[i][k] * b->m[k][j];
  *out = r;
  return out;
}

TD3DMatrix* D3DX8_MatrixLookAtLH(TD3DMatrix* out, const TD3DVector* eye, const TD3DVector* at,
                                 const TD3DVector* up) {
  // The view axes are forward (z), right (x) and a recomputed up (y), which needs no normalising
  // because z and x are perpendicular unit vectors. The given up may lean, but must not be
  // parallel to the view direction, where the cross product vanishes. The last row moves the eye
  // to the origin.
  TD3DVector z = Normalize(Sub(*at, *eye));
  TD3DVector x = Normalize(Cross(*up, z));
  TD3DVector y = Cross(z, x);
  return Fill(out, {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, *eye),
                    -Dot(y, *eye), -Dot(z, *eye), 1});
}

TD3DMatrix* D3DX8_MatrixPerspectiveFovLH(TD3DMatrix* out, float fovy, float aspect, float zn,
                                         float zf) {
  // fovy is the full vertical angle in radians. The output w is the view depth, and after division
  // by it depth runs from 0 at zn to 1 at zf: with zn 1 and zf 5, q is 1.25 and depth 5 gives
  // (6.25 - 1.25) / 5 = 1.
  float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect, q = zf / (zf - zn);
  return Fill(out, {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0});
}

TD3DMatrix* D3DX8_MatrixPerspectiveLH(TD3DMatrix* out, float w, float h, float zn, float zf) {
  // Here w and h measure the view volume at the near plane: x = w / 2 at depth zn comes out as zn,
  // which the divide by depth turns into 1.
  float q = zf / (zf - zn);
  return Fill(out, {2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0});
}

TD3DMatrix* D3DX8_MatrixOrthoLH(TD3DMatrix* out, float w, float h, float zn, float zf) {
  // Depth becomes (z - zn) / (zf - zn), and w stays 1, so distance does not shrink anything.
  return Fill(out,
              {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1});
}

TD3DResult D3DX8_CheckTextureRequirements(TD3DDevice* device, uint32_t* width, uint32_t* height,
                                          uint32_t* levels, uint32_t, uint32_t* format, uint32_t) {
  if (!device) return kD3D_InvalidCall;
  TD3DCaps caps;
  if (D3D_Failed(device->GetDeviceCaps(caps))) return kD3D_InvalidCall;
  // A missing or zero dimension counts as 256.
  uint32_t w = width && *width ? *width : 256, h = height && *height ? *height : 256;
  if (caps.texture_caps & kTexCaps_Pow2) {
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
  }
  // Squaring follows the rounding and the limits come last: 300 x 200 becomes 512 x 256, then 512
  // x 512, and 256 x 256 on a device whose limit is 256.
  if (caps.texture_caps & kTexCaps_SquareOnly) w = h = std::max(w, h);
  w = std::min(w, caps.max_texture_width);
  h = std::min(h, caps.max_texture_height);
  if (width) *width = w;
  if (height) *height = h;
  if (levels) *levels = 1;
  // Both formats that can result take four bytes a pixel, which the TGA reader relies on when it
  // writes rows.
  if (format && *format != kFmt_X8R8G8B8) *format = kFmt_A8R8G8B8;
  return kD3D_Ok;
}

TD3DResult D3DX8_CreateTexture(TD3DDevice* device, uint32_t width, uint32_t height, uint32_t levels,
                               uint32_t usage, uint32_t format, uint32_t pool,
                               TD3DTexture** texture) {
  *texture = nullptr;
  if (!device) return kD3D_InvalidCall;
  // The adjustments land in this function's own parameters, so the caller does not see them and
  // must ask the texture for its size. One level is created whatever count was passed.
  TD3DResult r =
      D3DX8_CheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (D3D_Failed(r)) return r;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

TD3DResult D3DX8_CreateTextureFromFileInMemoryEx(TD3DDevice* device, const void* data,
                                                 uint32_t size, uint32_t width, uint32_t height,
                                                 uint32_t levels, uint32_t usage, uint32_t format,
                                                 uint32_t pool, uint32_t filter, uint32_t,
                                                 uint32_t color_key, void*, void*,
                                                 TD3DTexture** texture) {
  *texture = nullptr;
  const auto* b = static_cast<const uint8_t*>(data);
  // The TGA header takes 18 bytes. Requiring no image ID (byte 0) and no colour map (byte 1) means
  // the pixels start right at byte 18.
  if (!device || !b || size < 18 || b[2] != 2 || (b[16] != 32 && b[16] != 24) || b[0] != 0 ||
      b[1] != 0)
    return kD3D_InvalidCall;
  // Width and height are little-endian 16-bit values: bytes 0x40, 0x01 give 320.
  uint32_t iw = b[12] | (b[13] << 8), ih = b[14] | (b[15] << 8), bytes = b[16] / 8;
  bool top_first = b[17] & 0x20;
  // The product is formed in 64 bits, so large dimensions cannot wrap round and pass the size
  // test. Extra bytes after the pixels are accepted.
  if (size < 18 + uint64_t{iw} * ih * bytes || iw == 0 || ih == 0) return kD3D_InvalidCall;
  if (width == 0) width = iw;
  if (height == 0) height = ih;
  TD3DResult r = D3DX8_CreateTexture(device, width, height, levels, usage, format, pool, texture);
  if (D3D_Failed(r)) return r;
  TD3DSurfaceDesc desc;
  (*texture)->GetLevelDesc(0, desc);
  TD3DLockedRect locked;
  r = (*texture)->LockRect(0, locked, nullptr, kLock_Discard);
  if (D3D_Failed(r)) {
    (*texture)->Release();
    *texture = nullptr;
    return r;
  }
  // Filter none: the image unscaled at the top-left, the rest transparent black; any other
  // filter samples the image over the whole texture.
  bool scale = filter != 1;
  for (uint32_t y = 0; y < desc.height; y++) {
    auto* row = static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
    // Clearing first gives the transparent black that remains wherever the unscaled image does not
    // reach.
    std::memset(row, 0, size_t{desc.width} * 4);
    // Point sampling rounds down: 100 image rows over 128 texture rows take row 99 for y = 127, so
    // a scaled index stays inside the image.
    uint32_t sy = scale ? y * ih / desc.height : y;
    if (sy >= ih) continue;
    // Without the top-first bit the file stores the bottom row first, so in a 4-row image the top
    // row is read from stored row 3.
    const uint8_t* src = b + 18 + size_t(top_first ? sy : ih - 1 - sy) * iw * bytes;
    for (uint32_t x = 0; x < desc.width; x++) {
      uint32_t sx = scale ? x * iw / desc.width : x;
      if (sx >= iw) break;
      const uint8_t* p = src + size_t(sx) * bytes;
      // The file holds blue, green, red and then alpha; a 24-bit pixel is made opaque.
      uint32_t argb = p[0] | (p[1] << 8) | (p[2] << 16) | (bytes == 4 ? p[3] << 24 : 0xFF000000u);
      // The key is compared with alpha included, so for a 24-bit image it must have 0xFF in its
      // top byte to match.
      if (color_key != 0 && argb == color_key) argb = 0;
      std::memcpy(row + size_t(x) * 4, &argb, 4);
    }
  }
  (*texture)->UnlockRect(0);
  return kD3D_Ok;
}

TD3DResult D3DX8_LoadSurfaceFromMemory(TD3DSurface* dest, const void*, const TD3DRect* dest_rect,
                                       const void* source, uint32_t source_format,
                                       uint32_t source_pitch, const void*,
                                       const TD3DRect* source_rect, uint32_t, uint32_t color_key) {
  if (!dest || !source || !source_rect ||
      (source_format != kFmt_A8R8G8B8 && source_format != kFmt_X8R8G8B8))
    return kD3D_InvalidCall;
  TD3DSurfaceDesc desc;
  dest->GetDesc(desc);
  TD3DRect d = dest_rect ? *dest_rect
                         : TD3DRect{0, 0, static_cast<int32_t>(desc.width),
                                    static_cast<int32_t>(desc.height)};
  const TD3DRect& s = *source_rect;
  int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  // Refusing empty or inverted rectangles also keeps dw and dh from being zero in the divisions
  // below.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return kD3D_InvalidCall;
  TD3DLockedRect locked;
  // Only the destination rectangle is locked, and the rows and columns below count from its
  // top-left corner, not from the surface's.
  TD3DResult r = dest->LockRect(locked, &d, 0);
  if (D3D_Failed(r)) return r;
  for (int y = 0; y < dh; y++) {
    // The scaling is relative to the source rectangle: 2 source rows over 4 destination rows are
    // read as 0, 0, 1, 1.
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source) +
                                                        size_t(s.top + y * sh / dh) * source_pitch);
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
    for (int x = 0; x < dw; x++) {
      uint32_t argb = src[s.left + x * sw / dw];
      // The undefined top byte is made opaque before the key test, so a key for this format needs
      // alpha 0xFF.
      if (source_format == kFmt_X8R8G8B8) argb |= 0xFF000000u;
      row[x] = color_key != 0 && argb == color_key ? 0 : argb;
    }
  }
  return dest->UnlockRect();
}

TD3DResult D3DX8_GetErrorString(TD3DResult result, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return kD3D_InvalidCall;
  const char* text;
  switch (result) {
    case kD3D_Ok: text = "S_OK"; break;
    case kD3D_InvalidCall: text = "D3DERR_INVALIDCALL"; break;
    case kD3D_NotAvailable: text = "D3DERR_NOTAVAILABLE"; break;
    case kD3D_OutOfVideoMemory: text = "D3DERR_OUTOFVIDEOMEMORY"; break;
    case kD3D_DeviceLost: text = "D3DERR_DEVICELOST"; break;
    default: text = "E_FAIL"; break;
  }
  // A text longer than the buffer is cut, and still ends with a zero.
  std::snprintf(buffer, size, "%s", text);
  return kD3D_Ok;
}
