// Lighting and fog as the imitated device computes them: more lights than OpenGL's fixed stages
// hold, a point light's range, and the distance that fog reads.
#include <cmath>

#include "tests/d3d8/D3D8_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;

struct TLitVertex {
  float x, y, z, nx, ny, nz;
};

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

class D3D8LightTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device->SetRenderState(kRS_Lighting, 1);
    device->SetRenderState(kRS_NormalizeNormals, 1);
    TD3DMaterial m{};
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    device->SetMaterial(m);
    device->SetRenderState(kRS_Ambient, 0);
    device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
  }

  // A 4 x 4 square around (x, y) at depth z facing the eye, lit at its own corners.
  void Patch(float x, float y, float z = 0) {
    TLitVertex v[4] = {{x - 2, y - 2, z, 0, 0, -1},
                       {x + 2, y - 2, z, 0, 0, -1},
                       {x + 2, y + 2, z, 0, 0, -1},
                       {x - 2, y + 2, z, 0, 0, -1}};
    device->SetVertexShader(kFVF_XYZ | kFVF_Normal);
    device->DrawPrimitiveUP(kPrim_TriangleFan, 2, v, sizeof(TLitVertex));
  }
};

TEST_F(D3D8LightTest, MoreLightsThanTheFixedStagesHoldAllShine) {
  TD3DCaps caps;
  device->GetDeviceCaps(caps);
  ASSERT_GE(caps.max_active_lights, 16u);
  TD3DLight l{};
  l.type = kLight_Directional;
  l.diffuse = {1.0f / 32, 0, 0, 0};
  l.direction = {0, 0, 1};
  for (uint32_t i = 0; i < 16; i++) {
    device->SetLight(i * 3, l);  // indices need not follow each other
    device->LightEnable(i * 3, true);
  }
  Patch(10, 10);
  EXPECT_NEAR(Red(Pixel(10, 10)), 128, 2);
  device->LightEnable(0, false);
  Patch(10, 10);
  EXPECT_NEAR(Red(Pixel(10, 10)), 120, 2);
}

TEST_F(D3D8LightTest, APointLightLightsNothingBeyondItsRange) {
  TD3DLight l{};
  l.type = kLight_Point;
  l.diffuse = {1, 0, 0, 0};
  l.position = {50, 10, -10};
  l.range = 30;
  l.attenuation0 = 1;
  device->SetLight(0, l);
  device->LightEnable(0, true);
  Patch(50, 10);  // 10 from the light, straight below it
  Patch(75, 10);  // 27 away, at a slant
  Patch(85, 10);  // 36 away
  // Lit at the corners: 10.4 from the light, at a slight slant.
  EXPECT_NEAR(Red(Pixel(50, 10)), static_cast<int>(255 * 10 / std::sqrt(108.0)), 2);
  EXPECT_NEAR(Red(Pixel(75, 10)), static_cast<int>(255 * 10 / std::sqrt(725.0)), 3);
  EXPECT_EQ(Pixel(85, 10), kBlack);
}

TEST_F(D3D8LightTest, FogReadsDepthRangeOrTheDepthBuffersZ) {
  device->SetRenderState(kRS_Lighting, 0);
  device->SetRenderState(kRS_FogEnable, 1);
  device->SetRenderState(kRS_FogColor, 0xFF0000FF);
  auto bits = [](float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  };
  auto red_patch = [&](float x, float y, float z) {
    TVertexColorRecord v[4] = {{x - 2, y - 2, z, 0xFFFF0000},
                               {x + 2, y - 2, z, 0xFFFF0000},
                               {x + 2, y + 2, z, 0xFFFF0000},
                               {x - 2, y + 2, z, 0xFFFF0000}};
    device->SetVertexShader(0x42);
    device->DrawPrimitiveUP(kPrim_TriangleFan, 2, v, sizeof(TVertexColorRecord));
  };
  // The orthographic projection gives no w: table fog reads the depth buffer's z, 0.5 here.
  device->SetRenderState(kRS_FogTableMode, kFog_Linear);
  device->SetRenderState(kRS_FogStart, bits(0.25f));
  device->SetRenderState(kRS_FogEnd, bits(0.75f));
  red_patch(10, 10, 0);
  uint32_t half = Pixel(10, 10);
  EXPECT_NEAR(Red(half), 128, 3);
  EXPECT_NEAR(Blue(half), 128, 3);

  // In perspective, vertex fog by eye depth or, with range fog, by distance from the eye.
  TD3DMatrix view, proj;
  D3DX8_MatrixScaling(&view, 1, -1, 1);                // room y downward
  D3DX8_MatrixPerspectiveLH(&proj, 2, 1.5f, 1, 1000);  // at z 100: 200 x 150 wide, 1.6 px a unit
  device->SetTransform(kTS_View, view);
  device->SetTransform(kTS_Projection, proj);
  device->SetRenderState(kRS_FogTableMode, kFog_None);
  device->SetRenderState(kRS_FogVertexMode, kFog_Linear);
  device->SetRenderState(kRS_FogStart, bits(0));
  device->SetRenderState(kRS_FogEnd, bits(200));
  for (bool range : {false, true}) {
    device->SetRenderState(kRS_RangeFogEnable, range);
    device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
    red_patch(0, 0, 100);   // pixel (160, 120), 100 away
    red_patch(75, 0, 100);  // pixel (280, 120), 125 away
    EXPECT_NEAR(Red(Pixel(160, 120)), 128, 3) << range;
    EXPECT_NEAR(Red(Pixel(280, 120)), range ? 96 : 128, 3) << range;
  }
}

}  // namespace
