/*
 * Declares immediate drawing calls that share a colour and an alpha: set those first, then draw.
 * Calls without colour parameters use the stored colour; those with them combine the given colours
 * with the stored alpha, except clearing and free vertices, which don't use it. A free primitive
 * is a begin, its vertices in order, then an end that draws it.
 */
#pragma once
// The 2D primitives: points, lines, triangles, rectangles, ellipses, rounded rectangles, arrows,
// buttons, health bars, clearing and free primitives, with the draw colour and alpha.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>

#include "graphics/device/Graphics_Texture.h"

// 16 bytes, vertex format 0x42.
struct RVertexColor {
  // The device reads these fields straight from memory by the format code below, so their order,
  // their types and the code must change together.
  float x, y, z;
  uint32_t color;
};
constexpr uint32_t kFVF_VertexColor = 0x42;

void GR_Draw_Set_Color(uint32_t colour);
// Held to 0..1; it also changes the alpha of the colour already set.
void GR_Draw_Set_Alpha(double alpha);
uint32_t GR_Draw_Get_Color();
double GR_Draw_Get_Alpha();
// The colour as the device takes it, alpha included, where GR_Draw_Get_Color swaps red and blue
// back.
uint32_t GR_Draw_Get_Color_D3D();

void GR_Draw_Clear(uint32_t colour);
void GR_Draw_Clear_Alpha(uint32_t colour, double alpha);

void GR_Draw_Point(double x, double y);
void GR_Draw_Point_Color(double x, double y, uint32_t colour);
void GR_Draw_Line(double x1, double y1, double x2, double y2);
void GR_Draw_Line_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
void GR_Draw_Line_Width(double x1, double y1, double x2, double y2, double w);
void GR_Draw_Line_Width_Color(double x1, double y1, double x2, double y2, double w, uint32_t c1,
                              uint32_t c2);
void GR_Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3,
                      bool outline);
void GR_Draw_Triangle_Color(double x1, double y1, double x2, double y2, double x3, double y3,
                            uint32_t c1, uint32_t c2, uint32_t c3, bool outline);
void GR_Draw_Rectangle(double x1, double y1, double x2, double y2, bool outline);
void GR_Draw_Rectangle_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, bool outline);
// Applies to later circles, ellipses and rounded rectangles; n ends up as a multiple of 4 from 4
// to 64.
void GR_Draw_Set_Circle_Precision(int n);
// The cosines and sines of the n + 1 points of a circle of n segments.
void GR_Draw_Circle_Points(int n, double (&cosines)[65], double (&sines)[65]);
// Device colours for the centre and the edge.
void GR_Draw_Ellipse_Primitive(double x1, double y1, double x2, double y2, uint32_t centre,
                               uint32_t edge, bool outline);
void GR_Draw_Circle(double x, double y, double r, bool outline);
void GR_Draw_Circle_Color(double x, double y, double r, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Ellipse(double x1, double y1, double x2, double y2, bool outline);
void GR_Draw_Ellipse_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                           bool outline);
// Takes device colours, and leaves the corners as given, without the 0.01 push of the two calls
// below.
void GR_Draw_Roundrect_Primitive(double x1, double y1, double x2, double y2, double cw, double ch,
                                 uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Roundrect(double x1, double y1, double x2, double y2, double cw, double ch,
                       bool outline);
void GR_Draw_Roundrect_Color(double x1, double y1, double x2, double y2, double cw, double ch,
                             uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Arrow(double x1, double y1, double x2, double y2, double size);
void GR_Draw_Button(double x1, double y1, double x2, double y2, bool up);
// amount is a percentage, clamped to 0..100. The back's border appears only when the back is shown
// too.
void GR_Draw_Healthbar(double x1, double y1, double x2, double y2, double amount,
                       uint32_t back_colour, uint32_t min_colour, uint32_t mid_colour,
                       uint32_t max_colour, int direction, bool show_back, bool show_border);

// Starts afresh, dropping vertices gathered before; kind is 1 to 6, and a texture id that doesn't
// exist draws untextured.
void GR_Draw_Primitive_Begin(int kind, int texture);
void GR_Draw_Vertex(double x, double y);
// alpha is this vertex's own and isn't multiplied by the draw alpha.
void GR_Draw_Vertex_Color(double x, double y, uint32_t colour, double alpha);
void GR_Draw_Vertex_Texture(double x, double y, double u, double v);
void GR_Draw_Vertex_Texture_Color(double x, double y, double u, double v, uint32_t colour,
                                  double alpha);
void GR_Draw_Primitive_End();
