// 3D mode, the world transform and its stack, the primitive builder, the shapes and the recorder.
#include <cmath>
#include <functional>

#include "graphics/device/Device_Context.h"
#include "graphics/device/GraphicsRecorder.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

class Graphics3DTest : public GraphicsTest {
 protected:
  // Asks the device for its transform, so the tests see what drawing will use.
  static TD3DMatrix World() {
    TD3DMatrix m;
    Device().GR_D3D_Device->GetTransform(kTS_World, m);
    return m;
  }
  static uint32_t RS(TD3DRenderState s) {
    uint32_t v = 0;
    Device().GR_D3D_Device->GetRenderState(s, v);
    return v;
  }
};

// Compares with a tolerance, because a rotation by 90 degrees worked out in floating point leaves
// tiny remainders where zeros are expected.
void ExpectMatrix(const TD3DMatrix& a, const TD3DMatrix& b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5) << i << "," << j;
}

// What drawing leaves in a recorder.
struct RRecorded {
  int32_t triangle_vertices, line_vertices, point_vertices;
};
// Runs draw with the device's recorder set and returns the vertex counts per kind of primitive.
// Without keep the recorder dies with the call; a caller that wants to look at the vertices
// themselves passes its own. The pointer is cleared before returning, so later drawing does not
// reach a dead recorder.
RRecorded Record(const std::function<void()>& draw, CGraphicsRecorder* keep = nullptr) {
  RDevice& d = Device();
  CGraphicsRecorder local;
  CGraphicsRecorder& r = keep ? *keep : local;
  d.GR_3D_Recorder = &r;
  draw();
  d.GR_3D_Recorder = nullptr;
  return {r.m_NumTriVerts, r.m_NumLineVerts, r.m_NumPointVerts};
}

TEST_F(Graphics3DTest, ModeCarriesPerspectiveAndHiddenSurfacesWithIt) {
  RDevice& d = Device();
  // Starts from off, so that finding it on afterwards shows that the mode switched it.
  GR_D3D_Set_Hidden(false);
  EXPECT_TRUE(GR_3D_Set_Mode(true));
  EXPECT_TRUE(d.GR_D3D_Hidden);
  EXPECT_TRUE(d.GR_D3D_Perspective);
  EXPECT_EQ(RS(kRS_ZEnable), 1u);
  // The switch is a number: 0.5 still counts as off, and 0.6 as on.
  GR_3D_Set_Zwrite_Enable(0.5);
  EXPECT_EQ(RS(kRS_ZWriteEnable), 0u);
  GR_3D_Set_Zwrite_Enable(0.6);
  EXPECT_EQ(RS(kRS_ZWriteEnable), 1u);
  GR_3D_Set_Mode(false);
  EXPECT_FALSE(d.GR_D3D_Hidden);
  EXPECT_FALSE(d.GR_D3D_Perspective);
  EXPECT_EQ(RS(kRS_ZEnable), 0u);
  GR_3D_Set_Zwrite_Enable(0);  // only in 3D mode
  EXPECT_EQ(RS(kRS_ZWriteEnable), 1u);
  GR_3D_Set_Mode(true);
  EXPECT_TRUE(d.GR_D3D_Hidden && d.GR_D3D_Perspective);
}

TEST_F(Graphics3DTest, TheStackHolds1001TransformsAndRefusesAtItsBounds) {
  EXPECT_TRUE(GR_3D_Transform_Stack_Empty());
  GR_3D_Transform_Set_Translation(1, 2, 3);
  TD3DMatrix first = World();
  // On an empty stack each of these answers false and leaves the world transform as it was.
  EXPECT_FALSE(GR_3D_Transform_Stack_Pop());
  EXPECT_FALSE(GR_3D_Transform_Stack_Top());
  EXPECT_FALSE(GR_3D_Transform_Stack_Discard());
  ExpectMatrix(World(), first);
  // The translation starts at x = 1, and each round pushes it and then adds 1. Round i saves 1 +
  // i, so the last transform saved has x = 1001 while the world stands at 1002.
  for (int i = 0; i < 1001; i++) {
    ASSERT_TRUE(GR_3D_Transform_Stack_Push()) << i;
    GR_3D_Transform_Add_Translation(1, 0, 0);
  }
  EXPECT_FALSE(GR_3D_Transform_Stack_Push());
  EXPECT_FLOAT_EQ(World().m[3][0], 1002);
  EXPECT_TRUE(GR_3D_Transform_Stack_Top());
  EXPECT_FLOAT_EQ(World().m[3][0], 1001);  // the last one pushed, still on the stack
  // Discard drops the 1001 without loading it, so the pop that follows brings back the 1000
  // beneath.
  EXPECT_TRUE(GR_3D_Transform_Stack_Discard());
  EXPECT_TRUE(GR_3D_Transform_Stack_Pop());
  EXPECT_FLOAT_EQ(World().m[3][0], 1000);
  // Pops until the stack refuses. The last transform loaded is the first one pushed, which is the
  // translation set at the start.
  while (GR_3D_Transform_Stack_Pop()) {
  }
  ExpectMatrix(World(), first);
  GR_3D_Transform_Stack_Push();
  GR_3D_Transform_Stack_Clear();
  EXPECT_TRUE(GR_3D_Transform_Stack_Empty());
}

TEST_F(Graphics3DTest, SetAndAddAgreeAndAddAppliesAfterWhatIsInPlace) {
  GR_3D_Transform_Set_Rotation_Z(90);
  TD3DMatrix set = World();
  GR_3D_Transform_Set_Identity();
  GR_3D_Transform_Add_Rotation_Z(90);
  ExpectMatrix(World(), set);
  // The negated angle: (1, 0, 0) turns to (0, -1, 0); then the translation moves it.
  GR_3D_Transform_Add_Translation(10, 0, 0);
  // Vectors are rows here, so the point (1, 0, 0) lands on row 0 plus row 3: x = 0 + 10 and y = -1
  // + 0. Had the translation been applied before the rotation, the point would end elsewhere.
  TD3DMatrix m = World();
  EXPECT_NEAR(m.m[0][0] + m.m[3][0], 10, 1e-5);
  EXPECT_NEAR(m.m[0][1] + m.m[3][1], -1, 1e-5);
  // Set replaces the whole transform, so the translation is gone, and a turn about the z axis
  // equals the plain z rotation.
  GR_3D_Transform_Set_Rotation_Axis(0, 0, 1, 90);
  ExpectMatrix(World(), set);
}

TEST_F(Graphics3DTest, TheBuilderKeeps32001VerticesAndMarksTheirColours) {
  RDevice& d = Device();
  GR_Draw_Set_Color(0x0000FF);  // red
  GR_3D_Primitive_Begin(kPrim_PointList, -1);
  GR_3D_Vertex(0, 0, 0);
  GR_3D_Vertex_Color(0, 0, 0, 0x0000FF, 1);
  EXPECT_EQ(d.GR_3D_PrimVerts[0].color, 0xFFFF0000u);  // the draw colour, bit 0 clear
  EXPECT_EQ(d.GR_3D_PrimVerts[1].color, 0xFFFF0001u);  // its own colour, bit 0 set
  // Two slots are already taken, so vertex i lands in slot i + 2. The last slot, 32000, holds i =
  // 31998, and the remaining 8001 calls are dropped without moving the count.
  for (int i = 0; i < 40000; i++) GR_3D_Vertex_Normal(i, 0, 0, 0, 0, 1);
  EXPECT_EQ(d.GR_3D_PrimCount, 32001);
  EXPECT_FLOAT_EQ(d.GR_3D_PrimVerts[32000].x, 31998);
}

TEST_F(Graphics3DTest, TheRecorderKeepsEveryPrimitiveAsAList) {
  // Makes a drawing of five vertices with x = 0 to 4, so that a recorded x tells which vertex it
  // was.
  auto five = [](int kind) {
    return [kind] {
      GR_3D_Primitive_Begin(kind, -1);
      for (int i = 0; i < 5; i++) GR_3D_Vertex(i, 0, 0);
      GR_3D_Primitive_End();
    };
  };
  CGraphicsRecorder strip;
  // Five vertices in a strip make 3 triangles, written out as 3 vertices each.
  EXPECT_EQ(Record(five(kPrim_TriangleStrip), &strip).triangle_vertices, 9);
  // The middle triangle is turned back: (v3, v2, v1).
  EXPECT_EQ(strip.m_pTriangleVB[3].x, 3);
  EXPECT_EQ(strip.m_pTriangleVB[4].x, 2);
  EXPECT_EQ(strip.m_pTriangleVB[5].x, 1);
  EXPECT_EQ(Record(five(kPrim_TriangleFan)).triangle_vertices, 9);
  EXPECT_EQ(Record(five(kPrim_TriangleList)).triangle_vertices, 5);  // drawn as one triangle
  // Five points in a strip make 4 segments of 2 vertices each.
  EXPECT_EQ(Record(five(kPrim_LineStrip)).line_vertices, 8);
  EXPECT_EQ(Record(five(kPrim_LineList)).line_vertices, 5);
  EXPECT_EQ(Record(five(kPrim_PointList)).point_vertices, 5);
  // Too few vertices for one line or one triangle, and a kind that does not exist, leave nothing
  // in the recorder.
  RRecorded none = Record([] {
    GR_3D_Primitive_Begin(kPrim_LineStrip, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_Primitive_End();
    GR_3D_Primitive_Begin(kPrim_TriangleStrip, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_Vertex(1, 0, 0);
    GR_3D_Primitive_End();
    GR_3D_Primitive_Begin(7, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_Primitive_End();
  });
  EXPECT_EQ(none.triangle_vertices + none.line_vertices + none.point_vertices, 0);
}

TEST_F(Graphics3DTest, RoundShapesClampTheirSteps) {
  // Both helpers divide the recorded vertices by 3 to give triangles.
  auto cylinder = [](bool closed, int steps) {
    return Record([=] {
             GR_3D_Draw_Cylinder(-1, closed, steps, 0, 0, 0, 10, 10, 10, 1, 1);
           }).triangle_vertices /
           3;
  };
  auto ellipsoid = [](int steps) {
    return Record([=] {
             GR_3D_Draw_Ellipsoid(-1, steps, 0, 0, 0, 10, 10, 10, 1, 1);
           }).triangle_vertices /
           3;
  };
  // A step count of 1 is raised to 3, and each segment of the side is two triangles. The next line
  // shows the upper bound: 500 is held to 128.
  EXPECT_EQ(cylinder(false, 1), 2 * 3);  // 3 segments
  EXPECT_EQ(cylinder(false, 500), 2 * 128);
  EXPECT_EQ(cylinder(true, 8), 2 * 8 + 2 * 8);  // and a fan at each end
  // Each band has two triangles per step, so 3 steps give 2 bands of 6. With 24 steps there are 12
  // bands of 48.
  EXPECT_EQ(ellipsoid(3), 2 * (2 * 3));         // 2 bands
  EXPECT_EQ(ellipsoid(24), 12 * (2 * 24));      // 12 bands
  // A closed cone has a single base: 12 triangles for the side and a fan of 6.
  EXPECT_EQ(
      Record([] { GR_3D_Draw_Cone(-1, true, 6, 0, 0, 0, 10, 10, 10, 1, 1); }).triangle_vertices / 3,
      2 * 6 + 6);
  // Six faces of two triangles.
  EXPECT_EQ(Record([] { GR_3D_Draw_Block(-1, 0, 0, 0, 1, 1, 1, 1, 1); }).triangle_vertices / 3, 12);
}

TEST_F(Graphics3DTest, ShapesRepeatTheirTextureOnlyWhileTheyAreBuilt) {
  uint32_t addressing = 0;
  // Trying both settings shows that the shape puts back the earlier one, and does not simply
  // switch repeating off.
  for (bool kept : {false, true}) {
    GR_D3D_Set_Texture_Repeat(kept);
    GR_3D_Draw_Floor(-1, 0, 0, 0, 10, 10, 0, 2, 2);
    EXPECT_EQ(GR_D3D_Get_Texture_Repeat(), kept);
    Device().GR_D3D_Device->GetTextureStageState(0, kTSS_AddressU, addressing);
    EXPECT_EQ(addressing, kept ? kAddr_Wrap : kAddr_Clamp);
    // A wall whose two points share x and y draws nothing, and leaves the setting as it was.
    EXPECT_EQ(Record([] { GR_3D_Draw_Wall(-1, 5, 5, 0, 5, 5, 10, 1, 1); }).triangle_vertices, 0);
    EXPECT_EQ(GR_D3D_Get_Texture_Repeat(), kept);
  }
}

TEST_F(Graphics3DTest, AFloorRepeatsItsTexture) {
  // Red and green halves; the floor covers 40 x 20 pixels with the texture twice across.
  int t = Texture(2, 1, {0xFFFF0000, 0xFF00FF00});
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Clear(0);
  // The texture is 20 pixels wide on the floor, so each half covers 10: red from 0, green from 10,
  // red again from 20. The samples lie in the middle of each stripe. Without repeating, x = 25
  // would show the edge colour, green. The white draw colour leaves the texture's colours
  // unchanged.
  GR_3D_Draw_Floor(t, 0, 0, 0, 40, 20, 0, 2, 1);
  EXPECT_EQ(Pixel(5, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(15, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(25, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(35, 10), 0xFF00FF00u);
}

}  // namespace
