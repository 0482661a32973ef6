#pragma once
// A device on a hidden OpenGL window, with the room-pixel projection of the 2D drawing and
// read-back of the back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/D3D8_Testing.h"
#include "platform/d3d8/D3DX8.h"
#include "platform/window/Window.h"

struct TVertexTexRecord {
  float x, y, z;
  uint32_t color;
  float u, v;
};
struct TVertexColorRecord {
  float x, y, z;
  uint32_t color;
};

class D3D8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    window.SetOpenGL(true);
    window.SetBounds(0, 0, 320, 240);
    ASSERT_NE(window.NativeHandle(), nullptr);
    d3d = D3D8_Create(220);
    ASSERT_NE(d3d, nullptr);
    params = {};
    params.back_buffer_width = 320;
    params.back_buffer_height = 240;
    params.back_buffer_format = kFmt_X8R8G8B8;
    params.back_buffer_count = 1;
    params.swap_effect = kSwap_Copy;
    params.windowed = true;
    params.auto_depth_stencil = true;
    params.auto_depth_format = kFmt_D24S8;
    ASSERT_EQ(d3d->CreateDevice(0, kDevType_HAL, window.NativeHandle(), 0x42, params, &device),
              kD3D_Ok);
    Project(0, 0, 320, 240);
    device->SetRenderState(kRS_Lighting, 0);
    device->SetRenderState(kRS_CullMode, kCull_None);
    device->SetRenderState(kRS_ZEnable, 0);
  }
  void TearDown() override {
    D3D8_Test_Restore();
    if (device) {
      // Bound resources hold the device: unbind them so that it is freed.
      TD3DSurface* back = nullptr;
      if (device->GetBackBuffer(0, 0, &back) == kD3D_Ok) device->SetRenderTarget(back, nullptr);
      if (back) back->Release();
      device->SetTexture(0, nullptr);
      device->Release();
    }
    if (d3d) d3d->Release();
  }

  // Room pixels (x, y) .. (x + w, y + h) fill the viewport, y downward.
  void Project(float x, float y, float w, float h) {
    TD3DMatrix view, proj, world;
    TD3DVector eye{x + w / 2, y + h / 2, -16000}, at{x + w / 2, y + h / 2, 0}, up{0, 1, 0};
    D3DX8_MatrixLookAtLH(&view, &eye, &at, &up);
    D3DX8_MatrixOrthoLH(&proj, w, -h, 1, 32000);
    D3DX8_MatrixScaling(&world, 1, 1, 1);
    device->SetTransform(kTS_View, view);
    device->SetTransform(kTS_Projection, proj);
    device->SetTransform(kTS_World, world);
  }

  // Pixels 0xAARRGGBB of a rectangle of a colour surface, rows from the top.
  std::vector<uint32_t> Read(TD3DSurface* source, int x, int y, int w, int h) {
    TD3DSurface* image = nullptr;
    EXPECT_EQ(device->CreateImageSurface(w, h, kFmt_A8R8G8B8, &image), kD3D_Ok);
    TD3DRect r{x, y, x + w, y + h};
    TD3DPoint p{0, 0};
    EXPECT_EQ(device->CopyRects(source, &r, 1, image, &p), kD3D_Ok);
    TD3DLockedRect locked;
    image->LockRect(locked, nullptr, kLock_ReadOnly);
    std::vector<uint32_t> out(size_t(w) * h);
    for (int row = 0; row < h; row++)
      std::memcpy(&out[size_t(row) * w], static_cast<uint8_t*>(locked.bits) + row * locked.pitch,
                  size_t(w) * 4);
    image->UnlockRect();
    image->Release();
    return out;
  }
  std::vector<uint32_t> ReadBack(int x, int y, int w, int h) {
    TD3DSurface* back = nullptr;
    device->GetBackBuffer(0, 0, &back);
    auto out = Read(back, x, y, w, h);
    back->Release();
    return out;
  }
  uint32_t Pixel(int x, int y) { return ReadBack(x, y, 1, 1)[0]; }

  // A texture of w x h pixels 0xAARRGGBB, rows from the top.
  TD3DTexture* MakeTexture(int w, int h, const std::vector<uint32_t>& pixels) {
    TD3DTexture* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, kFmt_A8R8G8B8, kPool_Managed, &t), kD3D_Ok);
    TD3DLockedRect locked;
    t->LockRect(0, locked, nullptr, 0);
    for (int row = 0; row < h; row++)
      std::memcpy(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, &pixels[size_t(row) * w],
                  size_t(w) * 4);
    t->UnlockRect(0);
    return t;
  }

  // A square render-target texture, its level and the back buffer: one reference each for the
  // caller to release.
  struct RTarget {
    TD3DTexture* texture = nullptr;
    TD3DSurface* level = nullptr;
    TD3DSurface* back = nullptr;
  };
  RTarget MakeTarget(uint32_t size) {
    RTarget t;
    EXPECT_EQ(device->CreateTexture(size, size, 1, kUsage_RenderTarget, kFmt_A8R8G8B8,
                                    kPool_Default, &t.texture),
              kD3D_Ok);
    if (t.texture) t.texture->GetSurfaceLevel(0, &t.level);
    device->GetBackBuffer(0, 0, &t.back);
    return t;
  }

  // An axis-aligned textured quad as a fan, corners at pixel edges (centres are integers).
  void Quad(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF, float u2 = 1,
            float v2 = 1) {
    TVertexTexRecord v[4] = {{x1 - 0.5f, y1 - 0.5f, 0, color, 0, 0},
                             {x2 - 0.5f, y1 - 0.5f, 0, color, u2, 0},
                             {x2 - 0.5f, y2 - 0.5f, 0, color, u2, v2},
                             {x1 - 0.5f, y2 - 0.5f, 0, color, 0, v2}};
    device->SetVertexShader(0x142);
    device->DrawPrimitiveUP(kPrim_TriangleFan, 2, v, sizeof(TVertexTexRecord));
  }

  TWindow window;
  TD3D8* d3d = nullptr;
  TD3DDevice* device = nullptr;
  TD3DPresentParams params{};
};
