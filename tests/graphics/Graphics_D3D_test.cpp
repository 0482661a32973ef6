/*
 * Checks that the engine's graphics settings arrive at the device, by calling a setter and reading
 * the state back through the two small readers below, or by drawing and looking at pixels. Some
 * tests write the device context directly, or hook the test device, to imitate hardware with fewer
 * capabilities. Capability edits and refusals act on device creation, so those tests free the
 * device first and initialise it again afterwards. The reset and creation tests follow how the
 * engine falls back when a request is refused.
 */
#include <cstring>

#include "graphics/device/Device_Context.h"
#include "runner/foundation/Support_Various.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

uint32_t RS(TD3DRenderState s) {
  uint32_t v = 0;
  Device().GR_D3D_Device->GetRenderState(s, v);
  return v;
}
uint32_t TSS(TD3DStageState s) {
  uint32_t v = 0;
  Device().GR_D3D_Device->GetTextureStageState(0, s, v);
  return v;
}

TEST_F(GraphicsTest, SettersReachTheDeviceStates) {
  RDevice& d = Device();
  // One setter with the device states expected after calling it with true and then with false.
  struct Case {
    const char* name;
    void (*set)(bool);
    std::vector<std::pair<TD3DRenderState, uint32_t>> on, off;
  };
  const Case cases[] = {
      {"lighting", GR_D3D_Set_Lighting, {{kRS_Lighting, 1}}, {{kRS_Lighting, 0}}},
      {"culling", GR_D3D_Set_Culling, {{kRS_CullMode, kCull_CCW}}, {{kRS_CullMode, kCull_None}}},
      {"shading",
       GR_D3D_Set_Shading,
       {{kRS_ShadeMode, kShade_Gouraud}},
       {{kRS_ShadeMode, kShade_Flat}}},
      // Hidden surfaces while 2D: no depth or alpha test.
      {"hidden",
       GR_D3D_Set_Hidden,
       {{kRS_ZEnable, 0}, {kRS_AlphaTestEnable, 0}},
       {{kRS_ZEnable, 0}, {kRS_AlphaTestEnable, 0}}},
  };
  for (const Case& c : cases) {
    c.set(true);
    for (auto [state, value] : c.on) EXPECT_EQ(RS(state), value) << c.name << " on";
    c.set(false);
    for (auto [state, value] : c.off) EXPECT_EQ(RS(state), value) << c.name << " off";
  }
  // The mode flag is set directly, without the function that switches modes, so that only the
  // hidden surface setter is at work. The same call that left the depth test off in the table
  // above now turns it on.
  d.GR_3D_Mode = true;
  GR_D3D_Set_Hidden(true);
  EXPECT_EQ(RS(kRS_ZEnable), 1u);
  EXPECT_EQ(RS(kRS_AlphaFunc), uint32_t{kCmp_Greater});
  d.GR_3D_Mode = false;

  GR_D3D_Set_Texture_Interpolation(false);
  EXPECT_EQ(TSS(kTSS_MagFilter), uint32_t{kFilter_Point});
  GR_D3D_Set_Texture_Interpolation(true);
  EXPECT_EQ(TSS(kTSS_MinFilter), uint32_t{kFilter_Linear});
  GR_D3D_Set_Texture_Repeat(true);
  EXPECT_EQ(TSS(kTSS_AddressV), uint32_t{kAddr_Wrap});
  GR_D3D_Set_Texture_Repeat(false);
  EXPECT_EQ(TSS(kTSS_AddressU), uint32_t{kAddr_Clamp});
  GR_D3D_Set_Texture_Blending(false);
  EXPECT_EQ(TSS(kTSS_ColorOp), uint32_t{kTOp_SelectArg1});
  GR_D3D_Set_Texture_Blending(true);
  EXPECT_EQ(TSS(kTSS_AlphaOp), uint32_t{kTOp_Modulate});
  EXPECT_EQ(TSS(kTSS_AlphaArg2), uint32_t{kTA_Diffuse});

  // Each row is a mode and the source and destination factors it must give. Mode 7 gets the same
  // pair as mode 0, so an unknown mode falls back to that one.
  const std::pair<int, std::pair<uint32_t, uint32_t>> blends[] = {
      {1, {5, 2}}, {2, {5, 4}}, {3, {1, 4}}, {0, {5, 6}}, {7, {5, 6}}};
  for (auto [mode, factors] : blends) {
    GR_D3D_Set_Blend_Mode(mode);
    EXPECT_EQ(RS(kRS_SrcBlend), factors.first) << mode;
    EXPECT_EQ(RS(kRS_DestBlend), factors.second) << mode;
  }
}

TEST_F(GraphicsTest, FogFollowsTheCapabilities) {
  RDevice& d = Device();
  GR_D3D_Set_Fog(true, 0x0000FF, 10.0f, 20.0f);
  EXPECT_EQ(RS(kRS_FogEnable), 1u);
  EXPECT_EQ(RS(kRS_FogTableMode), uint32_t{kFog_Linear});
  // Colours are passed with red in the low byte, while the device wants alpha, red, green and blue
  // from the top down. So 0x0000FF becomes 0xFFFF0000.
  EXPECT_EQ(RS(kRS_FogColor), 0xFFFF0000u);
  float end;
  uint32_t bits = RS(kRS_FogEnd);
  // Render states are 32-bit integers, and the fog distance is kept as the bits of a float.
  // Copying the bytes gets the number back; converting the integer would not.
  std::memcpy(&end, &bits, 4);
  EXPECT_EQ(end, 20.0f);
  // Overwrites the reported capabilities to imitate a device without table fog. The setter then
  // chooses vertex fog, with distances by range since that is offered as well.
  d.GR_D3D_Caps.raster_caps = kRaster_FogVertex | kRaster_FogRange;
  GR_D3D_Set_Fog(true, 0, 0, 1);
  EXPECT_EQ(RS(kRS_FogVertexMode), uint32_t{kFog_Linear});
  EXPECT_EQ(RS(kRS_RangeFogEnable), 1u);
  // With no kind of fog on offer the request is dropped: both the engine's flag and the device
  // state stay off.
  d.GR_D3D_Caps.raster_caps = 0;
  GR_D3D_Set_Fog(true, 0, 0, 1);
  EXPECT_FALSE(d.GR_D3D_Fog);
  EXPECT_EQ(RS(kRS_FogEnable), 0u);
}

TEST_F(GraphicsTest, FogColoursFarPixels) {
  Device().GR_3D_Mode = true;
  GR_D3D_Set_Perspective(true);
  GR_D3D_Set_Hidden(false);
  GR_D3D_Set_View_Projection(0, 0, 320, 240, 0);
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_D3D_Set_Fog(true, 0x0000FF, 0, 100);  // the eye is 320 away: all fog
  GR_Draw_Rectangle(0, 0, 320, 240, false);
  // The rectangle was drawn white, so a pure red pixel means that the fog has replaced its colour
  // completely.
  EXPECT_EQ(Pixel(160, 120), 0xFFFF0000u);
  GR_D3D_Set_Fog(false, 0, 0, 1);
  GR_D3D_Set_Perspective(false);
}

TEST_F(GraphicsTest, RegionIsClampedAndKeptWhenUnchanged) {
  RDevice& d = Device();
  GR_D3D_Set_Region_Size(100000, 200);
  // A width of 100000 is cut to the display's, while the height of 200 fits and is kept.
  EXPECT_EQ(d.GR_D3D_RegionWidth, Display_GetWidth());
  EXPECT_EQ(d.GR_D3D_RegionHeight, 200);
  TD3DViewport v;
  d.GR_D3D_Device->GetViewport(v);
  EXPECT_EQ(v.height, 200u);
  // A viewport unlike the region serves as a marker: if the next call set the region up anew, the
  // width of 3 would be lost.
  GR_D3D_Set_Viewport(1, 2, 3, 4);
  GR_D3D_Set_Region_Size(Display_GetWidth(), 200);  // the same region: the viewport stays
  d.GR_D3D_Device->GetViewport(v);
  EXPECT_EQ(v.width, 3u);
}

TEST_F(GraphicsTest, GrabbedPartsAreCutToTheRegion) {
  GR_Draw_Clear(0x00FF00);
  // A negative corner is moved to 0 and the size kept, so the part is still 30 wide and not 20.
  auto part = GR_D3D_Grab_Screen_Part(-10, -10, 30, 30);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->width, 30);
  EXPECT_EQ(part->height, 30);
  EXPECT_EQ(part->pixels[0], 0xFF00FF00u);
  // The columns end at 319, so a part that starts at 320 has nothing left and gives null.
  EXPECT_EQ(GR_D3D_Grab_Screen_Part(320, 0, 10, 10), nullptr);
  // From 310 a width of 30 would reach 340; cut at 320, 10 columns remain.
  auto edge = GR_D3D_Grab_Screen_Part(310, 230, 30, 30);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->width, 10);
  EXPECT_EQ(GR_D3D_Get_Screen_Pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(GR_D3D_Grab_Screen()->width, 320);
  // A 16-bit display keeps the 32-bit back buffer, and grabbing still works.
  ASSERT_TRUE(Display_SetColorDepth(16));
  EXPECT_EQ(GR_D3D_Get_Screen_Pixel(5, 5), 0x00FF00u);
  // The display mode outlives the picture grabs, so the test puts it back for those that follow.
  Display_RestoreMode();
}

TEST_F(GraphicsTest, PicturesAreHeldToTheLargestTexture) {
  GR_D3D_Free();
  EXPECT_EQ(Picture_MaxSide(), kPictureDefaultSide);
  // The limit is read when a device is made, which is why the device was freed first. Without a
  // device the default side applies, as it does again after the next free.
  D3D8_Test_EditCaps(
      [](TD3DCaps& caps) { caps.max_texture_width = caps.max_texture_height = 256; });
  ASSERT_TRUE(GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false));
  EXPECT_EQ(Picture_MaxSide(), 256);
  // A read of the screen makes a picture: no wider than that either.
  EXPECT_EQ(GR_D3D_Grab_Screen_Part(0, 0, 300, 1), nullptr);
  ASSERT_NE(GR_D3D_Grab_Screen_Part(0, 0, 256, 1), nullptr);
  GR_D3D_Free();
  EXPECT_EQ(Picture_MaxSide(), kPictureDefaultSide);
  // Leaves a device in place, as the test found it.
  ASSERT_TRUE(GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false));
}

TEST_F(GraphicsTest, ResetKeepsSettingsAndFallsBackFromUnsupportedSamples) {
  RDevice& d = Device();
  GR_D3D_Set_Blend_Mode(1);
  // Asks for more samples than the device is about to allow. The reset does not settle for the 2
  // it could have, but turns multisampling off.
  d.GR_D3D_MultiSample = 4;
  D3D8_Test_MaxSamples(2);
  ASSERT_TRUE(GR_D3D_Reset());
  EXPECT_EQ(d.GR_D3D_MultiSample, 0);
  EXPECT_EQ(d.GR_D3D_SwapEffect, 3);
  // The factors of blend mode 1, chosen before the reset, must still be in force after it.
  EXPECT_EQ(RS(kRS_SrcBlend), 5u);
  EXPECT_EQ(RS(kRS_DestBlend), 2u);
  // With multisampling the frame still reads back.
  D3D8_Test_MaxSamples(-1);
  d.GR_D3D_MultiSample = 4;
  ASSERT_TRUE(GR_D3D_Reset());
  EXPECT_EQ(d.GR_D3D_MultiSample, 4);
  // The viewport and projection are set for the 320 x 240 picture before drawing, so that the
  // rectangle lands on the pixel read below.
  GR_D3D_Set_Viewport(0, 0, 320, 240);
  GR_D3D_Set_View_Projection(0, 0, 320, 240, 0);
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Rectangle(10, 10, 20, 20, false);
  EXPECT_EQ(Pixel(15, 15), 0xFFFFFFFFu);
  EXPECT_TRUE(GR_D3D_End_Frame());
}

TEST_F(GraphicsTest, CreationFallsDownTheLadder) {
  RDevice& d = Device();
  GR_D3D_Free();
  std::vector<uint32_t> tried;
  // Answering true refuses the attempt. This turns down the D24S8 depth format and the copy swap
  // effect, and notes the behaviour flags of each try.
  D3D8_Test_RefuseDevice([&](uint32_t behaviour, const TD3DPresentParams& p) {
    tried.push_back(behaviour);
    return p.auto_depth_format == kFmt_D24S8 || p.swap_effect == kSwap_Copy;
  });
  ASSERT_TRUE(GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false));
  // Two tries were refused and the third passed, all with the same flags: the depth format and
  // swap effect are varied before the flags are lowered.
  EXPECT_EQ(tried, (std::vector<uint32_t>{0x42, 0x42, 0x42}));
  EXPECT_EQ(d.GR_D3D_DepthFormat, 80);
  EXPECT_EQ(d.GR_D3D_SwapEffect, 1);
  EXPECT_GT(d.GR_D3D_MaxPrimitives, 0);
  GR_D3D_Free();
  // Refusing every attempt makes initialising fail, and no device pointer may be left behind.
  D3D8_Test_RefuseDevice([](uint32_t, const TD3DPresentParams&) { return true; });
  EXPECT_FALSE(GR_D3D_Init(GR_Window_Get_Handle(), 320, 240, false));  // shows the message
  EXPECT_EQ(d.GR_D3D_Device, nullptr);
}

}  // namespace
