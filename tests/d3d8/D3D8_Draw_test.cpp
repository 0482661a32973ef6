#include "tests/d3d8/D3D8_Fixture.h"

namespace {

TEST_F(D3D8Test, ClearFillsOnlyTheViewport) {
  device->Clear(0, nullptr, kClear_Target, 0xFF102030, 1.0f, 0);
  device->SetViewport({10, 20, 30, 40, 0.0f, 1.0f});
  device->Clear(0, nullptr, kClear_Target, 0xFFFF0000, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(39, 59), 0xFFFF0000u);
  EXPECT_EQ(Pixel(9, 20), 0xFF102030u);
  EXPECT_EQ(Pixel(40, 59), 0xFF102030u);
  EXPECT_EQ(Pixel(39, 60), 0xFF102030u);
}

// The same clear again is left out only while nothing has written the target since: after a
// draw, a copy into the target, a write of a texture target or a change of target it clears.
TEST_F(D3D8Test, ARepeatedClearClearsWhatWasWrittenSince) {
  const uint32_t grey = 0xFF102030;
  device->Clear(0, nullptr, kClear_Target, grey, 1.0f, 0);
  device->Clear(0, nullptr, kClear_Target, grey, 1.0f, 0);
  EXPECT_EQ(Pixel(5, 5), grey);
  Quad(0, 0, 10, 10, 0xFFFF0000);
  device->Clear(0, nullptr, kClear_Target, grey, 1.0f, 0);
  EXPECT_EQ(Pixel(5, 5), grey);

  auto [target, level, back] = MakeTarget(16);
  ASSERT_NE(level, nullptr);
  device->SetRenderTarget(level, nullptr);
  device->Clear(0, nullptr, kClear_Target, 0xFF00FF00, 1.0f, 0);
  TD3DRect r{0, 0, 4, 4};
  TD3DPoint p{20, 20};
  ASSERT_EQ(device->CopyRects(level, &r, 1, back, &p), kD3D_Ok);
  device->SetRenderTarget(back, nullptr);
  device->Clear(0, nullptr, kClear_Target, grey, 1.0f, 0);
  EXPECT_EQ(Pixel(21, 21), grey);

  // The texture target cleared, written through a lock, cleared again.
  device->SetRenderTarget(level, nullptr);
  device->Clear(0, nullptr, kClear_Target, 0xFF0000FF, 1.0f, 0);
  TD3DLockedRect locked;
  ASSERT_EQ(target->LockRect(0, locked, nullptr, 0), kD3D_Ok);
  std::memset(locked.bits, 0xFF, size_t(locked.pitch) * 16);
  target->UnlockRect(0);
  device->Clear(0, nullptr, kClear_Target, 0xFF0000FF, 1.0f, 0);
  EXPECT_EQ(Read(level, 3, 3, 1, 1)[0], 0xFF0000FFu);
  device->SetRenderTarget(back, nullptr);
  back->Release();
  level->Release();
  target->Release();
}

// A texture target copied onto itself, the two rectangles overlapping: the copy takes the pixels
// as they were before it.
TEST_F(D3D8Test, ACopyWithinOneTargetTakesThePixelsAsTheyWere) {
  constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00;
  auto [target, level, back] = MakeTarget(16);
  ASSERT_NE(level, nullptr);
  device->SetRenderTarget(level, nullptr);
  device->Clear(0, nullptr, kClear_Target, red, 1.0f, 0);
  const TD3DRect right{8, 0, 16, 16};
  device->Clear(1, &right, kClear_Target, green, 1.0f, 0);
  device->SetRenderTarget(back, nullptr);
  const TD3DRect r{0, 0, 12, 16};
  const TD3DPoint p{4, 0};
  ASSERT_EQ(device->CopyRects(level, &r, 1, level, &p), kD3D_Ok);
  std::vector<uint32_t> row(16, red);
  for (int x = 12; x < 16; x++) row[x] = green;
  EXPECT_EQ(Read(level, 0, 5, 16, 1), row);
  back->Release();
  level->Release();
  target->Release();
}

// A quad reaching past a viewport of part of the target lands inside the viewport alone, mapped
// onto it as the projection says.
TEST_F(D3D8Test, DrawingStaysInsideTheViewport) {
  device->Clear(0, nullptr, kClear_Target, 0xFF102030, 1.0f, 0);
  device->SetViewport({10, 20, 30, 40, 0.0f, 1.0f});
  Project(0, 0, 30, 40);
  Quad(-5, -5, 10, 50, 0xFFFF0000);
  EXPECT_EQ(Pixel(10, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(19, 59), 0xFFFF0000u);
  EXPECT_EQ(Pixel(20, 30), 0xFF102030u);  // room x 10 onwards is not covered
  EXPECT_EQ(Pixel(9, 30), 0xFF102030u);
  EXPECT_EQ(Pixel(15, 19), 0xFF102030u);
  EXPECT_EQ(Pixel(15, 60), 0xFF102030u);
}

TEST_F(D3D8Test, PointFilteredTextureLandsPixelExactTopRowFirst) {
  device->Clear(0, nullptr, kClear_Target, 0xFF000000, 1.0f, 0);
  TD3DTexture* t = MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  device->SetTexture(0, t);
  device->SetTextureStageState(0, kTSS_MagFilter, kFilter_Point);
  device->SetTextureStageState(0, kTSS_MinFilter, kFilter_Point);
  device->SetTextureStageState(0, kTSS_AlphaOp, kTOp_Modulate);
  Quad(5, 7, 7, 9);
  EXPECT_EQ(ReadBack(4, 6, 4, 4),
            (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,  //
                                   0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF000000,  //
                                   0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000,  //
                                   0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}));
  t->Release();
}

TEST_F(D3D8Test, UnboundTextureActsAsWhite) {
  device->Clear(0, nullptr, kClear_Target, 0xFF000000, 1.0f, 0);
  device->SetTextureStageState(0, kTSS_ColorOp, kTOp_SelectArg1);
  Quad(0, 0, 4, 4, 0xFF336699);
  EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
  device->SetTextureStageState(0, kTSS_ColorOp, kTOp_Modulate);
  Quad(0, 0, 4, 4, 0xFF336699);
  EXPECT_EQ(Pixel(1, 1), 0xFF336699u);
}

TEST_F(D3D8Test, ConsecutiveDrawsWithOneStateAreOneCall) {
  device->Clear(0, nullptr, kClear_Target, 0xFF000000, 1.0f, 0);
  device->EndScene();
  uint64_t before = device->DrawCallCount();
  for (int i = 0; i < 50; i++) {
    device->SetTextureStageState(0, kTSS_AddressU, kAddr_Clamp);  // the same each time
    Quad(i, 0, i + 1, 1, 0xFF00FF00);
  }
  device->SetRenderState(kRS_AlphaBlendEnable, 1);
  Quad(0, 2, 1, 3);
  device->EndScene();
  EXPECT_EQ(device->DrawCallCount() - before, 2u);
  EXPECT_EQ(Pixel(49, 0), 0xFF00FF00u);
}

// One batch of 400 quads, more than one draw of OpenGL takes: every quad lands with its colour.
TEST_F(D3D8Test, ALargeBatchDrawsEveryQuad) {
  device->Clear(0, nullptr, kClear_Target, 0xFF000000, 1.0f, 0);
  std::vector<uint32_t> expected;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      const uint32_t colour = 0xFF000000u | uint32_t(x * 12) << 16 | uint32_t(y * 12) << 8 | 0x40;
      Quad(x, y, x + 1, y + 1, colour);
      expected.push_back(colour);
    }
  device->EndScene();
  EXPECT_EQ(ReadBack(0, 0, 20, 20), expected);
}

// The back buffer drawn first in a small viewport, then in a larger one: what was drawn stays,
// and every pixel never drawn reads as black, whether a copy reads it into memory or into a
// texture, with one sample a pixel and with several.
TEST_F(D3D8Test, DrawingFurtherIntoTheBackBufferKeepsWhatWasDrawn) {
  constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, black = 0xFF000000;
  for (uint32_t samples : {0u, 4u}) {
    SCOPED_TRACE(samples);
    params.multisample = samples;
    ASSERT_EQ(device->Reset(params), kD3D_Ok);
    device->SetRenderState(kRS_Lighting, 0);
    device->SetRenderState(kRS_CullMode, kCull_None);
    device->SetRenderState(kRS_ZEnable, 0);
    device->SetViewport({0, 0, 64, 48, 0.0f, 1.0f});
    Project(0, 0, 64, 48);
    device->Clear(0, nullptr, kClear_Target, red, 1.0f, 0);
    Quad(10, 10, 20, 20, green);

    auto [target, level, back] = MakeTarget(8);
    ASSERT_NE(level, nullptr);
    TD3DRect across{60, 44, 68, 52};
    TD3DPoint origin{0, 0};
    ASSERT_EQ(device->CopyRects(back, &across, 1, level, &origin), kD3D_Ok);
    std::vector<uint32_t> copied(64, black);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) copied[y * 8 + x] = red;
    EXPECT_EQ(Read(level, 0, 0, 8, 8), copied);

    device->SetViewport({0, 0, 200, 150, 0.0f, 1.0f});
    Project(0, 0, 200, 150);
    Quad(100, 100, 110, 110, blue);
    const struct {
      int x, y;
      uint32_t colour;
    } pixels[] = {{15, 15, green}, {63, 47, red},    {64, 47, black},   {63, 48, black},
                  {67, 51, black}, {105, 105, blue}, {199, 149, black}, {319, 239, black}};
    for (const auto& p : pixels) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    back->Release();
    level->Release();
    target->Release();
  }
}

}  // namespace
