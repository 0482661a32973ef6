/*
 * Binds the d3d_ names of scripts to the graphics routines. Most handlers are generated: Add takes
 * a routine as a template argument and registers Call with the count from Arity; when a script
 * calls it, Invoke converts each RValue through Arg by parameter type, runs the routine and stores
 * its answer. Small wrappers step in where the script's argument order differs from the routine's
 * or a value is fixed. The ambient light and the loading and saving of models have handlers of
 * their own, as they need more than a conversion. No state is kept here between calls.
 */
#include "functions/Function_3D.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "code/Code_Function.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_3D_Model.h"
#include "graphics/device/Graphics_D3D.h"
#include "run/Run_Secure.h"

namespace {

using Args = RValue*;

// Each argument as the routine's parameter takes it: integers and colours rounded (halves to
// even), truths from 0.5 on, the rest as reals.
template <typename T>
T Arg(const RValue& v) {
  // T is the parameter type exactly as declared, so bound routines take their arguments by value,
  // and a type not named here must accept a double. Colours pass through int: -1 turns into
  // 0xFFFFFFFF.
  if constexpr (std::is_same_v<T, bool>)
    return Arg_Bool(v);
  else if constexpr (std::is_same_v<T, int>)
    return Arg_Int(v);
  else if constexpr (std::is_same_v<T, uint32_t>)
    return static_cast<uint32_t>(Arg_Int(v));
  else if constexpr (std::is_same_v<T, float>)
    return static_cast<float>(Arg_Real(v));
  else
    return Arg_Real(v);
}

template <typename R, typename... A, size_t... I>
void Invoke(R (*routine)(A...), const RValue* a, RValue& r, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>)
    routine(Arg<A>(a[I])...);
  else if constexpr (std::is_same_v<R, bool>)
    Result_Bool(r, routine(Arg<A>(a[I])...));
  else
    Result_Real(r, routine(Arg<A>(a[I])...));
}

template <typename R, typename... A>
constexpr int32_t Arity(R (*)(A...)) {
  // Only the type of the pointer matters; the routine is not called. constexpr lets Call use the
  // count as a template argument.
  return sizeof...(A);
}

// The handler of a built-in whose arguments are the routine's parameters in order; a truth
// answers 1 or 0, a number itself.
template <auto Routine>
void Call(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The argument count passed in is ignored: a must hold at least Arity(Routine) values, which
  // rests on the count that Add registers.
  Invoke(Routine, a, r, std::make_index_sequence<Arity(Routine)>{});
}

// Registers such a built-in with as many arguments as the routine takes.
template <auto Routine>
void Add(const char* name) {
  // Handler and count derive from the same signature, so a parameter added to a routine also
  // changes how many arguments are registered. Block, for example, registers with 9.
  Code_Function_Add(name, Call<Routine>, Arity(Routine));
}

// ---- routines in the order of the built-ins' arguments ----

bool Start() { return GR_3D_Set_Mode(true); }
bool End() { return GR_3D_Set_Mode(false); }
// Fixes the second argument at -1; d3d_primitive_begin_texture binds the same routine directly and
// lets the script choose it.
void PrimitiveBegin(int kind) { GR_3D_Primitive_Begin(kind, -1); }

// The shapes take the texture seventh, after the two corners.
void Block(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
           double hrepeat, double vrepeat) {
  // Numbers convert silently into each other, so swapped arguments would still compile; check any
  // change of order against the declaration of GR_3D_Draw_Block.
  GR_3D_Draw_Block(texture, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}
void Cylinder(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
              double hrepeat, double vrepeat, bool closed, int steps) {
  // closed and steps come last in the script's call but second and third in the routine's, so they
  // move along with the texture.
  GR_3D_Draw_Cylinder(texture, closed, steps, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}
void Cone(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
          double hrepeat, double vrepeat, bool closed, int steps) {
  GR_3D_Draw_Cone(texture, closed, steps, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}
void Ellipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
               double hrepeat, double vrepeat, int steps) {
  // There is no closed here: steps follows the texture directly.
  GR_3D_Draw_Ellipsoid(texture, steps, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}
void Wall(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
          double hrepeat, double vrepeat) {
  GR_3D_Draw_Wall(texture, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}
void Floor(double x1, double y1, double z1, double x2, double y2, double z2, int texture,
           double hrepeat, double vrepeat) {
  GR_3D_Draw_Floor(texture, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat);
}

// ---- handlers of their own ----

// The colour is truncated toward zero; a text changes nothing.
void LightDefineAmbient(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (a[0].kind != vkReal) return;
  // The reason this row is not made by Add: Arg would round 255.9 up to 256, where truncation
  // gives 255.
  GR_3D_Light_Define_Ambient(static_cast<uint32_t>(Trunc_Int32(a[0].val)));
}

void ModelLoad(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The name goes through File_GamePath as in ModelSave, so both turn the same name into a path in
  // the same way.
  Result_Bool(r, GR_Model_Load(Arg_Int(a[0]), File_GamePath(Arg_Text(a[1]))));
}

// In secure mode only a plain name in the game's folder is written.
void ModelSave(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[1]);
  // The test sees the name as the script gave it, ahead of File_GamePath and of any writing. The
  // message is put together on every call, refused or not. After a refusal this handler sets no
  // result itself; r was handed to File_SecureRefuses.
  if (File_SecureRefuses(r, Run_SecureWriteRefused(name),
                         "In secure mode you cannot save model to file " + name))
    return;
  Result_Bool(r, GR_Model_Save(Arg_Int(a[0]), File_GamePath(name)));
}

}  // namespace

void Function_3D_Register() {
  // Mode and render settings.
  Add<Start>("d3d_start");
  Add<End>("d3d_end");
  Add<GR_D3D_Set_Perspective>("d3d_set_perspective");
  Add<GR_D3D_Set_Hidden>("d3d_set_hidden");
  Add<GR_3D_Set_Depth>("d3d_set_depth");
  Add<GR_3D_Set_Zwrite_Enable>("d3d_set_zwriteenable");
  Add<GR_D3D_Set_Lighting>("d3d_set_lighting");
  Add<GR_D3D_Set_Shading>("d3d_set_shading");
  Add<GR_D3D_Set_Fog>("d3d_set_fog");
  Add<GR_D3D_Set_Culling>("d3d_set_culling");
  // Free primitives.
  Add<PrimitiveBegin>("d3d_primitive_begin");
  Add<GR_3D_Primitive_Begin>("d3d_primitive_begin_texture");
  Add<GR_3D_Primitive_End>("d3d_primitive_end");
  Add<GR_3D_Vertex>("d3d_vertex");
  Add<GR_3D_Vertex_Color>("d3d_vertex_color");
  Add<GR_3D_Vertex_Texture>("d3d_vertex_texture");
  Add<GR_3D_Vertex_Texture_Color>("d3d_vertex_texture_color");
  Add<GR_3D_Vertex_Normal>("d3d_vertex_normal");
  Add<GR_3D_Vertex_Normal_Color>("d3d_vertex_normal_color");
  Add<GR_3D_Vertex_Normal_Texture>("d3d_vertex_normal_texture");
  Add<GR_3D_Vertex_Normal_Texture_Color>("d3d_vertex_normal_texture_color");
  // Shapes.
  Add<Block>("d3d_draw_block");
  Add<Cylinder>("d3d_draw_cylinder");
  Add<Cone>("d3d_draw_cone");
  Add<Ellipsoid>("d3d_draw_ellipsoid");
  Add<Wall>("d3d_draw_wall");
  Add<Floor>("d3d_draw_floor");
  // Camera and projection.
  Add<GR_3D_Set_Projection>("d3d_set_projection");
  Add<GR_3D_Set_Projection_Ext>("d3d_set_projection_ext");
  Add<GR_3D_Set_Projection_Ortho>("d3d_set_projection_ortho");
  Add<GR_3D_Set_Projection_Perspective>("d3d_set_projection_perspective");
  // The world transform and its stack.
  Add<GR_3D_Transform_Set_Identity>("d3d_transform_set_identity");
  Add<GR_3D_Transform_Set_Translation>("d3d_transform_set_translation");
  Add<GR_3D_Transform_Set_Scaling>("d3d_transform_set_scaling");
  Add<GR_3D_Transform_Set_Rotation_X>("d3d_transform_set_rotation_x");
  Add<GR_3D_Transform_Set_Rotation_Y>("d3d_transform_set_rotation_y");
  Add<GR_3D_Transform_Set_Rotation_Z>("d3d_transform_set_rotation_z");
  Add<GR_3D_Transform_Set_Rotation_Axis>("d3d_transform_set_rotation_axis");
  Add<GR_3D_Transform_Add_Translation>("d3d_transform_add_translation");
  Add<GR_3D_Transform_Add_Scaling>("d3d_transform_add_scaling");
  Add<GR_3D_Transform_Add_Rotation_X>("d3d_transform_add_rotation_x");
  Add<GR_3D_Transform_Add_Rotation_Y>("d3d_transform_add_rotation_y");
  Add<GR_3D_Transform_Add_Rotation_Z>("d3d_transform_add_rotation_z");
  Add<GR_3D_Transform_Add_Rotation_Axis>("d3d_transform_add_rotation_axis");
  // Whether a stack call answers the script depends on its routine's return type: bool gives 1 or
  // 0, another number itself, void nothing.
  Add<GR_3D_Transform_Stack_Clear>("d3d_transform_stack_clear");
  Add<GR_3D_Transform_Stack_Empty>("d3d_transform_stack_empty");
  Add<GR_3D_Transform_Stack_Push>("d3d_transform_stack_push");
  Add<GR_3D_Transform_Stack_Pop>("d3d_transform_stack_pop");
  Add<GR_3D_Transform_Stack_Top>("d3d_transform_stack_top");
  Add<GR_3D_Transform_Stack_Discard>("d3d_transform_stack_discard");
  // Lights.
  Code_Function_Add("d3d_light_define_ambient", LightDefineAmbient, 1);
  Add<GR_3D_Light_Define_Direction>("d3d_light_define_direction");
  Add<GR_3D_Light_Define_Point>("d3d_light_define_point");
  Add<GR_3D_Light_Enable>("d3d_light_enable");
  // Models.
  Add<GR_Model_Create>("d3d_model_create");
  Add<GR_Model_Destroy>("d3d_model_destroy");
  Add<GR_Model_Clear>("d3d_model_clear");
  // A handler of its own states its count by hand; it must cover the highest argument the handler
  // reads, here a[1].
  Code_Function_Add("d3d_model_load", ModelLoad, 2);
  Code_Function_Add("d3d_model_save", ModelSave, 2);
  Add<GR_Model_Draw>("d3d_model_draw");
  Add<GR_Model_Primitive_Begin>("d3d_model_primitive_begin");
  Add<GR_Model_Primitive_End>("d3d_model_primitive_end");
  Add<GR_Model_Vertex>("d3d_model_vertex");
  Add<GR_Model_Vertex_Color>("d3d_model_vertex_color");
  Add<GR_Model_Vertex_Texture>("d3d_model_vertex_texture");
  Add<GR_Model_Vertex_Texture_Color>("d3d_model_vertex_texture_color");
  Add<GR_Model_Vertex_Normal>("d3d_model_vertex_normal");
  Add<GR_Model_Vertex_Normal_Color>("d3d_model_vertex_normal_color");
  Add<GR_Model_Vertex_Normal_Texture>("d3d_model_vertex_normal_texture");
  Add<GR_Model_Vertex_Normal_Texture_Color>("d3d_model_vertex_normal_texture_color");
  // The model shapes are bound without wrappers, so the parameter order of these routines is the
  // order scripts must use.
  Add<GR_Model_Block>("d3d_model_block");
  Add<GR_Model_Cylinder>("d3d_model_cylinder");
  Add<GR_Model_Cone>("d3d_model_cone");
  Add<GR_Model_Ellipsoid>("d3d_model_ellipsoid");
  Add<GR_Model_Wall>("d3d_model_wall");
  Add<GR_Model_Floor>("d3d_model_floor");
}
