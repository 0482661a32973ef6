#pragma once
// The runner's graphics started on a hidden window with a 320 x 240 region, and read-back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/d3d8/D3D8_Testing.h"
#include "platform/picture/Picture.h"
#include "platform/window/Window.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GR_Window_Init(&form);
    ASSERT_TRUE(GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false));
    GR_D3D_Start_Frame();
  }
  void TearDown() override {
    Device_Reset();
    D3D8_Test_Restore();
  }

  // 0xAARRGGBB of back-buffer pixels.
  uint32_t Pixel(int x, int y) {
    auto p = GR_D3D_Grab_Screen_Part(x, y, 1, 1);
    return p ? p->pixels[0] : 0;
  }
  std::vector<uint32_t> Row(int x, int y, int w) {
    auto p = GR_D3D_Grab_Screen_Part(x, y, w, 1);
    return p ? p->pixels : std::vector<uint32_t>{};
  }
  // A texture of pixels 0xAARRGGBB, rows from the top.
  int Texture(int w, int h, const std::vector<uint32_t>& pixels) {
    return GR_Texture_Create_And_Fill(w, h, reinterpret_cast<const uint8_t*>(pixels.data()));
  }

  TWindow form;
};
