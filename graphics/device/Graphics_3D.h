#pragma once
// 3D mode: the depth of 2D drawing, camera and projection, the world transform and its stack,
// lights and the material, free primitives and the ready-made shapes; and the colour conversions
// every drawing module shares. Angles are in degrees; colours are colour values 0x00BBGGRR.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>

#include "platform/d3d8/D3D8.h"

class CGraphicsRecorder;

// 36 bytes, vertex format 0x152. Bit 0 of color: 0 the draw colour, 1 the vertex's own colour.
struct RVertex3D {
  float x, y, z, nx, ny, nz;
  uint32_t color;
  float u, v;
};
constexpr uint32_t kFVF_Vertex3D = 0x152;

constexpr int32_t GR_3D_StackSize = 1001;
constexpr int32_t GR_3D_PrimVertsSize = 32001;

// ---- mode and depth ----

// Entering or leaving 3D mode turns perspective and hidden-surface removal on or off with it.
bool GR_3D_Set_Mode(bool on);
// Only in 3D mode: the depth buffer alone is cleared.
void GR_3D_Clear_Depth();
// In 3D mode GR_3D_Depth := z clamped to -16000..16000; outside 3D mode 0 whatever z is.
void GR_3D_Set_Depth(double z);
// Only in 3D mode: depth writing on for values above 0.5.
void GR_3D_Set_Zwrite_Enable(double v);

// ---- camera and projection (nothing without a device) ----

void GR_3D_Set_Projection(double xfrom, double yfrom, double zfrom, double xto, double yto,
                          double zto, double xup, double yup, double zup);
void GR_3D_Set_Projection_Ext(double xfrom, double yfrom, double zfrom, double xto, double yto,
                              double zto, double xup, double yup, double zup, double angle,
                              double aspect, double znear, double zfar);
// The room rectangle shown as 2D drawing shows it, or in perspective, whatever the mode.
void GR_3D_Set_Projection_Ortho(double x, double y, double w, double h, double angle);
void GR_3D_Set_Projection_Perspective(double x, double y, double w, double h, double angle);

// ---- the world transform: Set replaces it, Add applies the new one after it ----

void GR_3D_Transform_Set_Identity();
void GR_3D_Transform_Set_Translation(double x, double y, double z);
void GR_3D_Transform_Set_Scaling(double x, double y, double z);
void GR_3D_Transform_Set_Rotation_X(double angle);
void GR_3D_Transform_Set_Rotation_Y(double angle);
void GR_3D_Transform_Set_Rotation_Z(double angle);
void GR_3D_Transform_Set_Rotation_Axis(double xa, double ya, double za, double angle);
void GR_3D_Transform_Add_Translation(double x, double y, double z);
void GR_3D_Transform_Add_Scaling(double x, double y, double z);
void GR_3D_Transform_Add_Rotation_X(double angle);
void GR_3D_Transform_Add_Rotation_Y(double angle);
void GR_3D_Transform_Add_Rotation_Z(double angle);
void GR_3D_Transform_Add_Rotation_Axis(double xa, double ya, double za, double angle);

// The stack of saved world transforms; false at its bounds.
void GR_3D_Transform_Stack_Clear();
bool GR_3D_Transform_Stack_Empty();
bool GR_3D_Transform_Stack_Push();
bool GR_3D_Transform_Stack_Pop();
bool GR_3D_Transform_Stack_Top();
bool GR_3D_Transform_Stack_Discard();

// ---- lights: an index outside the device's limit is ignored ----

// Sets the one material (white) and the ambient light.
void GR_3D_Light_Define_Ambient(uint32_t colour);
void GR_3D_Light_Define_Direction(int index, double dx, double dy, double dz, uint32_t colour);
// A point light lights nothing beyond its range.
void GR_3D_Light_Define_Point(int index, double x, double y, double z, double range,
                              uint32_t colour);
void GR_3D_Light_Enable(int index, bool on);

// ---- the primitive builder: kinds 1 point list .. 6 triangle fan; texture -1 none ----

void GR_3D_Primitive_Begin(int kind, int texture);
void GR_3D_Vertex(double x, double y, double z);
void GR_3D_Vertex_Color(double x, double y, double z, uint32_t colour, double alpha);
void GR_3D_Vertex_Texture(double x, double y, double z, double u, double v);
void GR_3D_Vertex_Texture_Color(double x, double y, double z, double u, double v, uint32_t colour,
                                double alpha);
void GR_3D_Vertex_Normal(double x, double y, double z, double nx, double ny, double nz);
void GR_3D_Vertex_Normal_Color(double x, double y, double z, double nx, double ny, double nz,
                               uint32_t colour, double alpha);
void GR_3D_Vertex_Normal_Texture(double x, double y, double z, double nx, double ny, double nz,
                                 double u, double v);
void GR_3D_Vertex_Normal_Texture_Color(double x, double y, double z, double nx, double ny,
                                       double nz, double u, double v, uint32_t colour,
                                       double alpha);
// Draws the vertices as built, or hands them to the recorder when one is set.
void GR_3D_Primitive_End();

// ---- shapes: the texture repeats hrepeat times across and vrepeat times along ----

void GR_3D_Draw_Block(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                      double hrepeat, double vrepeat);
void GR_3D_Draw_Cylinder(int texture, bool closed, int steps, double x1, double y1, double z1,
                         double x2, double y2, double z2, double hrepeat, double vrepeat);
void GR_3D_Draw_Cone(int texture, bool closed, int steps, double x1, double y1, double z1,
                     double x2, double y2, double z2, double hrepeat, double vrepeat);
void GR_3D_Draw_Ellipsoid(int texture, int steps, double x1, double y1, double z1, double x2,
                          double y2, double z2, double hrepeat, double vrepeat);
void GR_3D_Draw_Wall(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hrepeat, double vrepeat);
void GR_3D_Draw_Floor(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                      double hrepeat, double vrepeat);

// ---- colours: colour values 0x00BBGGRR, device colours 0xAARRGGBB; alphas 0..1 ----

uint32_t GR_Color_To_D3D(uint32_t colour, double alpha);
uint32_t GR_Color_Set_Alpha(uint32_t d3dcolour, double alpha);
uint32_t GR_Color_Swap_RB(uint32_t d3dcolour);
uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, double t);
