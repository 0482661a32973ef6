/*
 * Calls the 3D built-ins by name through the function table, so that the conversion of script
 * arguments is tested along with the drawing code behind it. What a call did is read back from its
 * result, from the device's render states, from fields of the device context, from a drawn pixel
 * or from the model itself. The calls within a test build on each other: a primitive must be
 * begun, given its vertices and ended before its pixels can be read, and a light is defined before
 * it is enabled.
 */
#include "functions/Function_3D.h"

#include <string>
#include <utility>
#include <vector>

#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D_Model.h"
#include "tests/code/Function_Table_Check.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

// The d3d_ built-ins called as the interpreter calls them.
class Functions3D : public GraphicsTest {
 protected:
  // The table is emptied before registering, so it holds just what Function_3D_Register puts there
  // and the check of names and order compares nothing else.
  void SetUp() override {
    GraphicsTest::SetUp();
    Code_Function_Clear();
    Function_3D_Register();
  }
  void TearDown() override {
    Code_Function_Clear();
    GraphicsTest::TearDown();
  }

  double Call(const std::string& name, std::vector<RValue> args = {}) {
    // An unknown name leaves id at -1. The test is then marked as failed and gets -12345, a result
    // no check here expects, instead of a row from outside the table.
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, id)) << name;
    if (id < 0) return -12345;
    const RFunction& row = Script().Code_Function_Table[static_cast<size_t>(id)];
    // A wrong number of arguments fails the test but does not stop the call.
    EXPECT_EQ(row.f_argnumb, static_cast<int32_t>(args.size())) << name;
    RValue result = Code_Real(0);
    // The first two parameters are null, so only routines that do without them can be called this
    // way. The result starts as the real 0, which is what a routine that sets nothing gives back.
    row.f_routine(nullptr, nullptr, static_cast<int32_t>(args.size()), args.data(), result);
    return result.val;
  }
  static std::vector<RValue> Reals(std::initializer_list<double> values) {
    std::vector<RValue> out;
    for (double v : values) out.push_back(Code_Real(v));
    return out;
  }
  static uint32_t RS(TD3DRenderState s) {
    uint32_t v = 0;
    Device().GR_D3D_Device->GetRenderState(s, v);
    return v;
  }
};

TEST_F(Functions3D, AllSeventySixInTheirTableOrder) {
  // Each row is a name and its argument count, and the rows stand in the order of registration.
  // The model form of a primitive or vertex call takes one argument more than the drawing form, as
  // 4 against 3 for d3d_vertex; the shapes take the same number in both, as 9 for the two blocks.
  const RRegistered table[] = {{"d3d_start", 0},
                               {"d3d_end", 0},
                               {"d3d_set_perspective", 1},
                               {"d3d_set_hidden", 1},
                               {"d3d_set_depth", 1},
                               {"d3d_set_zwriteenable", 1},
                               {"d3d_set_lighting", 1},
                               {"d3d_set_shading", 1},
                               {"d3d_set_fog", 4},
                               {"d3d_set_culling", 1},
                               {"d3d_primitive_begin", 1},
                               {"d3d_primitive_begin_texture", 2},
                               {"d3d_primitive_end", 0},
                               {"d3d_vertex", 3},
                               {"d3d_vertex_color", 5},
                               {"d3d_vertex_texture", 5},
                               {"d3d_vertex_texture_color", 7},
                               {"d3d_vertex_normal", 6},
                               {"d3d_vertex_normal_color", 8},
                               {"d3d_vertex_normal_texture", 8},
                               {"d3d_vertex_normal_texture_color", 10},
                               {"d3d_draw_block", 9},
                               {"d3d_draw_cylinder", 11},
                               {"d3d_draw_cone", 11},
                               {"d3d_draw_ellipsoid", 10},
                               {"d3d_draw_wall", 9},
                               {"d3d_draw_floor", 9},
                               {"d3d_set_projection", 9},
                               {"d3d_set_projection_ext", 13},
                               {"d3d_set_projection_ortho", 5},
                               {"d3d_set_projection_perspective", 5},
                               {"d3d_transform_set_identity", 0},
                               {"d3d_transform_set_translation", 3},
                               {"d3d_transform_set_scaling", 3},
                               {"d3d_transform_set_rotation_x", 1},
                               {"d3d_transform_set_rotation_y", 1},
                               {"d3d_transform_set_rotation_z", 1},
                               {"d3d_transform_set_rotation_axis", 4},
                               {"d3d_transform_add_translation", 3},
                               {"d3d_transform_add_scaling", 3},
                               {"d3d_transform_add_rotation_x", 1},
                               {"d3d_transform_add_rotation_y", 1},
                               {"d3d_transform_add_rotation_z", 1},
                               {"d3d_transform_add_rotation_axis", 4},
                               {"d3d_transform_stack_clear", 0},
                               {"d3d_transform_stack_empty", 0},
                               {"d3d_transform_stack_push", 0},
                               {"d3d_transform_stack_pop", 0},
                               {"d3d_transform_stack_top", 0},
                               {"d3d_transform_stack_discard", 0},
                               {"d3d_light_define_ambient", 1},
                               {"d3d_light_define_direction", 5},
                               {"d3d_light_define_point", 6},
                               {"d3d_light_enable", 2},
                               {"d3d_model_create", 0},
                               {"d3d_model_destroy", 1},
                               {"d3d_model_clear", 1},
                               {"d3d_model_load", 2},
                               {"d3d_model_save", 2},
                               {"d3d_model_draw", 5},
                               {"d3d_model_primitive_begin", 2},
                               {"d3d_model_primitive_end", 1},
                               {"d3d_model_vertex", 4},
                               {"d3d_model_vertex_color", 6},
                               {"d3d_model_vertex_texture", 6},
                               {"d3d_model_vertex_texture_color", 8},
                               {"d3d_model_vertex_normal", 7},
                               {"d3d_model_vertex_normal_color", 9},
                               {"d3d_model_vertex_normal_texture", 9},
                               {"d3d_model_vertex_normal_texture_color", 11},
                               {"d3d_model_block", 9},
                               {"d3d_model_cylinder", 11},
                               {"d3d_model_cone", 11},
                               {"d3d_model_ellipsoid", 10},
                               {"d3d_model_wall", 9},
                               {"d3d_model_floor", 9}};
  ExpectRegisteredAll(table);
}

TEST_F(Functions3D, ArgumentsAreRoundedTruncatedOrTakenAsTheyAre) {
  RDevice& d = Device();
  EXPECT_EQ(Call("d3d_start"), 1);
  Call("d3d_set_zwriteenable", Reals({0.5}));  // the real itself: off
  EXPECT_EQ(RS(kRS_ZWriteEnable), 0u);
  Call("d3d_set_hidden", Reals({0.5}));  // a truth: on
  EXPECT_EQ(RS(kRS_ZEnable), 1u);
  // The colour is truncated, not rounded: 255.9 becomes 255, which is full red in the script's
  // colours, where red is the low byte. The device keeps red in the third byte, hence 0xFF0000.
  // Rounding would have given 256, a faint green.
  Call("d3d_light_define_ambient", Reals({255.9}));
  EXPECT_EQ(RS(kRS_Ambient), 0xFF0000u);
  // A string is not taken as a number here: the state keeps the red from the call before, where
  // the number 0 would have made it black.
  Call("d3d_light_define_ambient", {Code_String("0")});
  EXPECT_EQ(RS(kRS_Ambient), 0xFF0000u);
  // Halves go to the even neighbour: 2.5 becomes 2, a line list, and below 3.5 becomes 4, a
  // triangle list, and texture 1.5 becomes 2. Rounding halves up would turn 2.5 into 3, and
  // truncating would turn 3.5 into 3.
  Call("d3d_primitive_begin", Reals({2.5}));
  EXPECT_EQ(d.GR_3D_PrimKind, kPrim_LineList);
  Call("d3d_primitive_begin_texture", Reals({3.5, 1.5}));
  EXPECT_EQ(d.GR_3D_PrimKind, kPrim_TriangleList);
  EXPECT_EQ(d.GR_3D_PrimTexture, 2);
  // Nothing has been pushed yet, so the pop reports 0 and the stack says it is empty; the push
  // after them succeeds.
  EXPECT_EQ(Call("d3d_transform_stack_pop"), 0);
  EXPECT_EQ(Call("d3d_transform_stack_empty"), 1);
  EXPECT_EQ(Call("d3d_transform_stack_push"), 1);
  EXPECT_EQ(Call("d3d_end"), 1);
  EXPECT_FALSE(d.GR_3D_Mode);
}

TEST_F(Functions3D, LightsBeyondTheDevicesLimitAreIgnored) {
  // Lights count from 0, so the last usable index is limit - 1. The loop below tries the nearest
  // index outside on either side, -1 and limit.
  const double limit = Device().GR_D3D_Caps.max_active_lights;
  // With no ambient light and lighting on, a surface is black unless one of the lights reaches it.
  Call("d3d_light_define_ambient", Reals({0}));
  Call("d3d_set_lighting", Reals({1}));
  for (double index : {-1.0, limit}) {
    Call("d3d_light_define_direction", Reals({index, 0, 0, 1, 0xFFFFFF}));
    Call("d3d_light_enable", Reals({index, 1}));
  }
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  Call("d3d_primitive_begin", Reals({kPrim_TriangleFan}));
  // The four corners make a square around the pixel that is read. Its normal (0, 0, -1) points
  // straight against the light's direction (0, 0, 1), so a working light would show at full
  // strength.
  for (auto [x, y] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}})
    Call("d3d_vertex_normal", Reals({double(x), double(y), 0, 0, 0, -1}));
  Call("d3d_primitive_end");
  // The cleared background is black as well, so this alone does not show that the square was
  // drawn. The second round does: the same vertices under a light with a valid index turn the same
  // pixel white.
  EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
  Call("d3d_light_define_direction", Reals({limit - 1, 0, 0, 1, 0xFFFFFF}));
  Call("d3d_light_enable", Reals({limit - 1, 1}));
  Call("d3d_primitive_begin", Reals({kPrim_TriangleFan}));
  for (auto [x, y] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}})
    Call("d3d_vertex_normal", Reals({double(x), double(y), 0, 0, 0, -1}));
  Call("d3d_primitive_end");
  EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFEu);  // white, with the draw colour's mark bit clear
  Call("d3d_set_lighting", Reals({0}));
}

TEST_F(Functions3D, AModelThatDoesNotLoadIsEmpty) {
  double m = Call("d3d_model_create");
  // The block gives the model content before the load, so that the size of 0 below can only come
  // from the failed load: it reports 0 and the old content is gone.
  Call("d3d_model_block", Reals({m, 0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Call("d3d_model_load", {Code_Real(m), Code_String("no such model.d3d")}), 0);
  // The model made above is the first of this test, hence index 0.
  EXPECT_EQ(GR_Model_Get(0)->Size(), 0);
  // No model has the number m + 1, and saving it reports 0.
  EXPECT_EQ(Call("d3d_model_save", {Code_Real(m + 1), Code_String("never.d3d")}), 0);
}

}  // namespace
