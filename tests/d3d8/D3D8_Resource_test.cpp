/*
 * Checks vertex buffers, texture addressing and picture loading on the fixture's device. Buffer
 * contents and texels reach the screen through draws and come back as pixels to compare, while the
 * loaded picture is read straight from the locked texture. Each test releases the resources it
 * made.
 */
#include "tests/d3d8/D3D8_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// Starting at vertex 3 draws the green triangle alone, so (2, 2), inside the red one, stays black.
// Two triangles from there would need vertices 3 to 8 of a buffer that ends at 5, and the call is
// refused.
TEST_F(D3D8Test, VertexBuffersDrawFromTheirStartVertex) {
  TD3DVertexBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(TVertexColorRecord), kUsage_WriteOnly, 0x42,
                                       kPool_Managed, &buffer),
            kD3D_Ok);
  uint8_t* data = nullptr;
  buffer->Lock(0, 0, &data, kLock_Discard);
  TVertexColorRecord v[6] = {{0, 0, 0, kRed},    {10, 0, 0, kRed},   {0, 10, 0, kRed},
                             {20, 0, 0, kGreen}, {30, 0, 0, kGreen}, {20, 10, 0, kGreen}};
  std::memcpy(data, v, sizeof v);
  buffer->Unlock();
  device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
  device->SetStreamSource(0, buffer, sizeof(TVertexColorRecord));
  device->SetVertexShader(0x42);
  EXPECT_EQ(device->DrawPrimitive(kPrim_TriangleList, 3, 1), kD3D_Ok);
  EXPECT_EQ(device->DrawPrimitive(kPrim_TriangleList, 3, 2), kD3D_InvalidCall);  // past the end
  EXPECT_EQ(Pixel(2, 2), kBlack);
  EXPECT_EQ(Pixel(22, 2), kGreen);
  device->SetStreamSource(0, nullptr, 0);
  buffer->Release();
}

TEST_F(D3D8Test, AddressingWrapsOrClampsTheStage) {
  TD3DTexture* t = MakeTexture(2, 1, {kRed, kGreen});
  device->SetTexture(0, t);
  device->SetTextureStageState(0, kTSS_AlphaOp, kTOp_Modulate);
  for (uint32_t mode : {kAddr_Wrap, kAddr_Clamp}) {
    device->SetTextureStageState(0, kTSS_AddressU, mode);
    device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
    Quad(0, 0, 4, 1, 0xFFFFFFFF, 2, 1);  // u runs 0..2 over 4 pixels
    // Each pixel advances u by 0.5, one texel of the two. Past u = 1 wrapping starts again at red,
    // while clamping stays on the last texel, green.
    EXPECT_EQ(ReadBack(0, 0, 4, 1), mode == kAddr_Wrap
                                        ? (std::vector<uint32_t>{kRed, kGreen, kRed, kGreen})
                                        : (std::vector<uint32_t>{kRed, kGreen, kGreen, kGreen}));
  }
  t->Release();
}

TEST_F(D3D8Test, PicturesInMemoryLoadAtTheTopLeft) {
  // 2 x 2, 24 bits, bottom row first: the first row stored is the bottom one.
  std::vector<uint8_t> tga(18 + 12, 0);
  tga[2] = 2;
  tga[12] = 2;
  tga[14] = 2;
  tga[16] = 24;
  // Pixels are stored blue, green, red, so 1, 2, 3 reads as 0xFF030201, the key passed below.
  const uint8_t pixels[12] = {0,   0, 255, 0, 255, 0,   // bottom: red, green
                              255, 0, 0,   1, 2,   3};  // top: blue, the colour key
  std::memcpy(tga.data() + 18, pixels, 12);
  TD3DTexture* t = nullptr;
  ASSERT_EQ(D3DX8_CreateTextureFromFileInMemoryEx(device, tga.data(), tga.size(), 4, 4, 1, 0,
                                                  kFmt_A8R8G8B8, kPool_Managed, 1, 1, 0xFF030201,
                                                  nullptr, nullptr, &t),
            kD3D_Ok);
  TD3DLockedRect locked;
  t->LockRect(0, locked, nullptr, kLock_ReadOnly);
  auto at = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x];
  };
  EXPECT_EQ(at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(at(1, 0), 0u);  // keyed out
  EXPECT_EQ(at(0, 1), kRed);
  EXPECT_EQ(at(1, 1), kGreen);
  // The 2 x 2 picture is not stretched over the 4 x 4 texture; texels outside it stay transparent
  // black.
  EXPECT_EQ(at(3, 3), 0u);
  t->UnlockRect(0);
  t->Release();
  // Twenty bytes hold the 18 of the header and only 2 of the 12 of pixels.
  EXPECT_NE(D3DX8_CreateTextureFromFileInMemoryEx(device, tga.data(), 20, 0, 0, 1, 0, kFmt_A8R8G8B8,
                                                  kPool_Managed, 1, 1, 0, nullptr, nullptr, &t),
            kD3D_Ok);  // cut short
}

}  // namespace
