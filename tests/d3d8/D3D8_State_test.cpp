/*
 * Sets render states, draws a few large triangles and reads single pixels to see which draw won or
 * what colour it left. The depth tests draw the near shape before the far one, so that only the
 * depth test, not the drawing order, can keep the near colour. Other tests compare copied texels,
 * matrix elements, or what the device and its context report around a warm-up and a refused
 * creation. Coordinates are meant as pixels, which is why a test that changes the target or
 * viewport size calls Project again before it draws.
 */
#include <SDL2/SDL.h>

#include <cmath>
#include <utility>

#include "tests/d3d8/D3D8_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// A triangle with its corners in the given order, one colour per corner.
void Triangle(TD3DDevice* device, float x1, float y1, float x2, float y2, float x3, float y3,
              uint32_t c1, uint32_t c2, uint32_t c3, float z = 0) {
  TVertexColorRecord v[3] = {{x1, y1, z, c1}, {x2, y2, z, c2}, {x3, y3, z, c3}};
  // The vertex format is set with each draw, so callers need not restore it, but it stays set
  // afterwards.
  device->SetVertexShader(0x42);
  device->DrawPrimitiveUP(kPrim_TriangleList, 1, v, sizeof(TVertexColorRecord));
}

TEST_F(D3D8Test, CullingJudgesWindingOnTheScreen) {
  // (0,0) (20,0) (0,20) runs clockwise on a screen whose y grows downward.
  struct Case {
    uint32_t cull;
    bool clockwise_drawn, counter_drawn;
  };
  for (const Case& c :
       {Case{kCull_None, true, true}, Case{kCull_CCW, true, false}, Case{kCull_CW, false, true}}) {
    device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
    device->SetRenderState(kRS_CullMode, c.cull);
    Triangle(device, 0, 0, 20, 0, 0, 20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    // The same shape 40 pixels to the right with its last two corners swapped, so it runs
    // counter-clockwise. The pixels read below, (3, 3) and (43, 3), lie at the same spot in each.
    Triangle(device, 40, 0, 40, 20, 60, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 3) != kBlack, c.clockwise_drawn) << c.cull;
    EXPECT_EQ(Pixel(43, 3) != kBlack, c.counter_drawn) << c.cull;
  }
}

TEST_F(D3D8Test, FlatShadingTakesTheFirstVertexOfEachTriangle) {
  device->SetRenderState(kRS_ShadeMode, kShade_Flat);
  device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
  Triangle(device, 0, 0, 30, 0, 0, 30, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF);
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  // A fan's triangles (0, 1, 2) and (0, 2, 3) take vertices 1 and 2.
  TVertexColorRecord fan[4] = {{50, 0, 0, 0xFFFFFFFF},
                               {80, 0, 0, 0xFF00FF00},
                               {80, 30, 0, 0xFF0000FF},
                               {50, 30, 0, 0xFFFF0000}};
  device->DrawPrimitiveUP(kPrim_TriangleFan, 2, fan, sizeof(TVertexColorRecord));
  // The fan's diagonal runs from (50, 0) to (80, 30). This pixel lies above it, in the first
  // triangle, and (55, 25) below it, in the second. White, the colour of the shared vertex 0, must
  // show in neither.
  EXPECT_EQ(Pixel(75, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(55, 25), 0xFF0000FFu);
}

TEST_F(D3D8Test, DepthTestOnADepthSurfaceOfItsOwn) {
  TD3DTexture* target = nullptr;
  ASSERT_EQ(
      device->CreateTexture(16, 16, 1, kUsage_RenderTarget, kFmt_A8R8G8B8, kPool_Default, &target),
      kD3D_Ok);
  TD3DSurface* depth = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, kFmt_D16, 0, &depth), kD3D_Ok);
  // Refusing one format comes after the D16 surface is made, and the draws below go on using that
  // surface.
  D3D8_Test_RefuseDepthFormat(kFmt_D24S8);
  TD3DSurface* refused = nullptr;
  EXPECT_NE(device->CreateDepthStencilSurface(16, 16, kFmt_D24S8, 0, &refused), kD3D_Ok);
  TD3DSurface* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  device->SetRenderTarget(level, depth);
  // The projection has to follow the 16 x 16 target, or the triangles would be scaled for the
  // previous one.
  Project(0, 0, 16, 16);
  device->SetRenderState(kRS_ZEnable, 1);
  device->Clear(0, nullptr, kClear_Target | kClear_ZBuffer, kBlack, 1, 0);
  Triangle(device, -1, -1, 40, -1, -1, 40, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0);    // near
  Triangle(device, -1, -1, 40, -1, -1, 40, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 100);  // far
  EXPECT_EQ(Read(level, 2, 2, 1, 1)[0], 0xFF00FF00u);
  // Copied between colour surfaces on the device, without scaling.
  TD3DSurface* back = nullptr;
  device->GetBackBuffer(0, 0, &back);
  TD3DRect r{0, 0, 4, 4};
  TD3DPoint p{100, 50};
  ASSERT_EQ(device->CopyRects(level, &r, 1, back, &p), kD3D_Ok);
  // The 4 x 4 block lands at the point given, so the 16 pixels from (100, 50) all carry the near
  // triangle's green.
  EXPECT_EQ(Read(back, 100, 50, 4, 4), std::vector<uint32_t>(16, 0xFF00FF00u));
  back->Release();
  level->Release();
  depth->Release();
  target->Release();
}

// Depth cleared while nothing tests it is there, clear after clear, when a draw first does.
TEST_F(D3D8Test, DepthClearsBeforeTheFirstDepthTestHoldInOrder) {
  device->Clear(0, nullptr, kClear_Target | kClear_ZBuffer, kBlack, 0.25f, 0);
  TD3DRect left{0, 0, 160, 240};
  // The order matters: the left half ends at 1.0 and the rest stays at 0.25. The green triangle at
  // depth 0.5 then passes on the left, at (10, 10), and fails on the right, at (200, 10), where
  // the red remains. Applied the other way round, the clears would leave 0.25 everywhere and green
  // would show nowhere.
  device->Clear(1, &left, kClear_ZBuffer, kBlack, 1.0f, 0);
  Triangle(device, -1, -1, 700, -1, -1, 500, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);  // no test
  device->SetRenderState(kRS_ZEnable, 1);
  Triangle(device, -1, -1, 700, -1, -1, 500, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);  // depth 0.5
  EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(200, 10), 0xFFFF0000u);
  device->SetRenderState(kRS_ZEnable, 0);
  device->Clear(0, nullptr, kClear_ZBuffer, kBlack, 0.25f, 0);  // the depth is attached now
  device->SetRenderState(kRS_ZEnable, 1);
  // At depth 0.5 the blue fails against the 0.25 just cleared, so the left half keeps its green.
  Triangle(device, -1, -1, 700, -1, -1, 500, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF);
  EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
}

// A depth first tested after drawing without it had reached across the back buffer holds
// across it too: cleared there before the first test, and hiding what lies behind.
TEST_F(D3D8Test, DepthFirstTestedAfterTheBackBufferGrewCoversAllOfIt) {
  constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
  Triangle(device, -1, -1, 700, -1, -1, 500, red, red, red);  // no test
  device->SetRenderState(kRS_ZEnable, 1);
  device->Clear(0, nullptr, kClear_ZBuffer, 0, 1, 0);
  Triangle(device, -1, -1, 700, -1, -1, 500, green, green, green);    // near
  Triangle(device, -1, -1, 700, -1, -1, 500, blue, blue, blue, 100);  // far
  // Red at a point would mean the near triangle was rejected there, blue that its depth was not
  // kept. The last point is the far corner of the 320 x 240 back buffer; it is still inside the
  // triangles, as 320/701 + 240/501 is about 0.94, below 1.
  for (const auto& [x, y] : {std::pair{2, 2}, {160, 120}, {300, 200}, {319, 239}})
    EXPECT_EQ(Pixel(x, y), green) << x << ", " << y;
}

// Depth drawn in a small viewport still hides what lies behind it once a larger viewport has
// made the back buffer's depth reach further.
TEST_F(D3D8Test, DepthHoldsAsTheViewportGrows) {
  device->SetRenderState(kRS_ZEnable, 1);
  device->SetViewport({0, 0, 64, 48, 0.0f, 1.0f});
  Project(0, 0, 64, 48);
  device->Clear(0, nullptr, kClear_Target | kClear_ZBuffer, kBlack, 1, 0);
  Triangle(device, -1, -1, 200, -1, -1, 200, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);  // near
  device->SetViewport({0, 0, 128, 96, 0.0f, 1.0f});
  Project(0, 0, 128, 96);
  // Together the two rectangles cover the 128 x 96 viewport except the first 64 x 48. Clearing
  // that part too would wipe the near depth this test is about.
  const TD3DRect beyond[] = {{64, 0, 128, 96}, {0, 48, 64, 96}};
  device->Clear(2, beyond, kClear_ZBuffer, kBlack, 1, 0);
  Triangle(device, -1, -1, 400, -1, -1, 400, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 100);  // far
  // (63, 47) is the last pixel of the small viewport and (64, 47) the first beyond it, so a depth
  // shifted by one pixel while growing would show here.
  EXPECT_EQ(Pixel(63, 47), 0xFF00FF00u);
  EXPECT_EQ(Pixel(64, 47), 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 90), 0xFFFF0000u);
}

TEST_F(D3D8Test, ImageSurfacesUploadIntoTextures) {
  TD3DSurface* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(2, 2, kFmt_A8R8G8B8, &image), kD3D_Ok);
  TD3DLockedRect locked;
  image->LockRect(locked, nullptr, 0);
  auto* px = static_cast<uint32_t*>(locked.bits);
  // Counting on from the first row into the second relies on a pitch of 8 bytes, two pixels of 4
  // bytes each.
  px[0] = 0xFF112233;
  px[1] = 0xFF445566;
  px[2] = 0xFF778899;
  px[3] = 0xFFAABBCC;
  image->UnlockRect();
  TD3DTexture* t = nullptr;
  device->CreateTexture(4, 4, 1, 0, kFmt_A8R8G8B8, kPool_Managed, &t);
  TD3DSurface* level = nullptr;
  t->GetSurfaceLevel(0, &level);
  TD3DRect r{0, 0, 2, 2};
  TD3DPoint p{1, 1};
  // The square moves by (1, 1): its first pixel goes to column 1 of row 1 and its last, px[3], to
  // column 2 of row 2.
  ASSERT_EQ(device->CopyRects(image, &r, 1, level, &p), kD3D_Ok);
  TD3DLockedRect tl;
  t->LockRect(0, tl, nullptr, kLock_ReadOnly);
  auto row = [&](int y) {
    return static_cast<uint32_t*>(
        static_cast<void*>(static_cast<uint8_t*>(tl.bits) + y * tl.pitch));
  };
  EXPECT_EQ(row(0)[1], 0u);  // the rest stays transparent black
  EXPECT_EQ(row(1)[1], 0xFF112233u);
  EXPECT_EQ(row(2)[2], 0xFFAABBCCu);
  t->UnlockRect(0);
  level->Release();
  t->Release();
  image->Release();
}

TEST_F(D3D8Test, DirectionalLightAndAmbientOnTheMaterial) {
  device->SetRenderState(kRS_Lighting, 1);
  TD3DMaterial m{};
  m.diffuse = {1, 1, 1, 1};
  m.ambient = {1, 1, 1, 1};
  device->SetMaterial(m);
  device->SetRenderState(kRS_Ambient, 0x00202020);
  TD3DLight l{};
  l.type = kLight_Directional;
  l.diffuse = {0.5f, 0, 0, 0};
  l.direction = {0, 0, 1};  // shining away from the eye, onto faces whose normal points back
  device->SetLight(0, l);
  device->LightEnable(0, true);
  // The members must stay in this order, position then normal, to match the vertex format set
  // below. The vertices carry no colour, so the result comes from the material.
  struct V {
    float x, y, z, nx, ny, nz;
  };
  V quad[4] = {
      {0, 0, 0, 0, 0, -1}, {10, 0, 0, 0, 0, -1}, {10, 10, 0, 0, 0, -1}, {0, 10, 0, 0, 0, -1}};
  device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
  device->SetVertexShader(kFVF_XYZ | kFVF_Normal);
  device->DrawPrimitiveUP(kPrim_TriangleFan, 2, quad, sizeof(V));
  uint32_t c = Pixel(5, 5);
  // The light meets the faces head on, so red gains the full 0.5 x 255, about 128, on top of the
  // ambient 0x20: 160 in all. Green gets the ambient alone. The margin of 2 allows for rounding.
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0x20 + 128, 2);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x20, 2);
  device->LightEnable(0, false);
  // Drawn over the same pixels without a clear, so the lower red shows that this draw replaced the
  // lit one.
  device->DrawPrimitiveUP(kPrim_TriangleFan, 2, quad, sizeof(V));
  EXPECT_NEAR(static_cast<int>((Pixel(5, 5) >> 16) & 0xFF), 0x20, 2);
}

TEST(D3DX8Test, MatricesAreLeftHandedRowVectors) {
  TD3DMatrix m;
  D3DX8_MatrixRotationZ(&m, static_cast<float>(M_PI / 2));
  // (1, 0, 0) turned a quarter about z goes to (0, 1, 0).
  EXPECT_NEAR(m.m[0][0], 0, 1e-6);
  // With row vectors the image of the x axis is row 0, and a translation sits in row 3.
  EXPECT_NEAR(m.m[0][1], 1, 1e-6);
  TD3DVector eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
  D3DX8_MatrixLookAtLH(&m, &eye, &at, &up);
  EXPECT_FLOAT_EQ(m.m[3][2], 10);  // the origin lies 10 in front of the eye
  D3DX8_MatrixPerspectiveLH(&m, 1, 1, 1, 100);
  // This element carries the view depth into w; it is positive because z grows away from the eye.
  EXPECT_FLOAT_EQ(m.m[2][3], 1);
  TD3DMatrix a, b, ab;
  D3DX8_MatrixTranslation(&a, 1, 2, 3);
  D3DX8_MatrixScaling(&b, 2, 2, 2);
  D3DX8_MatrixMultiply(&ab, &a, &b);  // translate, then scale
  // The left factor applies first: the offsets 1 and 3 are doubled to 2 and 6. With the factors
  // swapped they would stay 1 and 3.
  EXPECT_FLOAT_EQ(ab.m[3][0], 2);
  EXPECT_FLOAT_EQ(ab.m[3][2], 6);
}

}  // namespace

// What the context and the multisample query give is noted before the warm-up and compared after
// it. The triangle then shows that the device still draws, with (30, 30) outside it keeping the
// cleared colour.
TEST_F(D3D8Test, AWarmUpLeavesTheCurrentContextAndTheDeviceAsTheyWere) {
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  const TD3DResult four_samples =
      d3d->CheckDeviceMultiSampleType(0, kDevType_HAL, kFmt_X8R8G8B8, true, 4);
  D3D8_WarmUp();
  EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, kDevType_HAL, kFmt_X8R8G8B8, true, 4), four_samples);
  device->Clear(0, nullptr, kClear_Target, kBlack, 1, 0);
  Triangle(device, 0, 0, 20, 0, 0, 20, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(30, 30), kBlack);
}

TEST_F(D3D8Test, ABackBufferLargerThanTheDriverTakesMakesNoDevice) {
  TD3DCaps caps{};
  ASSERT_EQ(device->GetDeviceCaps(caps), kD3D_Ok);
  TD3DPresentParams large = params;
  // Only the width changes, one past the reported limit, in a copy that leaves the fixture's own
  // parameters alone.
  large.back_buffer_width = caps.max_texture_width + 1;
  TD3DDevice* other = nullptr;
  EXPECT_NE(d3d->CreateDevice(0, kDevType_HAL, window.NativeHandle(), 0x42, large, &other),
            kD3D_Ok);
  EXPECT_EQ(other, nullptr);
}
