/*
 * Turns 2D shapes into coloured vertices and hands them to the Direct3D 8 device. A shape call
 * picks its colours, fills the shared shape array through Put and ends in Draw, so one shape must
 * be drawn before the next is filled. Plain calls use the stored draw colour, already in device
 * form; the colour variants pack theirs with the stored draw alpha. Ellipses and rounded
 * rectangles read a cosine and sine table that must match the stored precision. Free primitives
 * work differently: their vertices gather in RDevice between begin and end, and are drawn at the
 * end call.
 */
#include "graphics/device/Graphics_Draw.h"

#include <algorithm>
#include <cmath>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"

namespace {

// The vertices of every shape: the file's own, as each shape fills and draws them in one call and
// nothing is kept from one call to the next.
RVertexColor shape[70];

// Vertex k takes the device's current depth as its z, so a shape lies flat at that depth. k isn't
// checked: callers stay below 70, and the fullest user, a rounded rectangle at 64 segments, ends
// at entry 69.
void Put(int k, double x, double y, uint32_t colour) {
  shape[k] = {static_cast<float>(x), static_cast<float>(y),
              static_cast<float>(Device().GR_3D_Depth), colour};
}

// Draws from shape[0] on. The caller must have filled enough vertices for the count: two per line
// in a list, one more than the lines in a strip, two more than the triangles in a fan.
void Draw(TD3DPrimitive kind, int primitives) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  // Stage 0 is emptied so that a texture left bound by earlier drawing can't mix into the plain
  // colours.
  d.GR_D3D_Device->SetTexture(0, nullptr);
  d.GR_D3D_Device->SetVertexShader(kFVF_VertexColor);
  d.GR_D3D_Device->DrawPrimitiveUP(kind, primitives, shape, sizeof(RVertexColor));
}

uint32_t WithAlpha(uint32_t colour) { return GR_Color_To_D3D(colour, Device().GR_Draw_Alpha); }

// Both ends shift 0.01 right and down, as the point functions do, so a point and a line end with
// the same coordinates land on the same spot.
void Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  Put(0, x1 + 0.01, y1 + 0.01, c1);
  Put(1, x2 + 0.01, y2 + 0.01, c2);
  Draw(kPrim_LineList, 1);
}

void WideLine(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
  double l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  // Equal ends give no direction and would divide by zero below, so nothing is drawn.
  if (l == 0) return;
  // Half the width along the line's direction; swapping the two parts and negating one turns it
  // sideways. From (0, 0) to (10, 0) with w = 4, ox = 2 and oy = 0, which gives the corners (0,
  // 2), (10, 2), (10, -2), (0, -2).
  double ox = w / 2 * (x2 - x1) / l, oy = w / 2 * (y2 - y1) / l;
  Put(0, x1 - oy, y1 + ox, c1);
  Put(1, x2 - oy, y2 + ox, c2);
  Put(2, x2 + oy, y2 - ox, c2);
  Put(3, x1 + oy, y1 - ox, c1);
  Draw(kPrim_TriangleFan, 2);
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
              uint32_t c2, uint32_t c3, bool outline) {
  Put(0, x1, y1, c1);
  Put(1, x2, y2, c2);
  Put(2, x3, y3, c3);
  if (outline) {
    // A strip of three lines needs four vertices, so the first corner is repeated to close the
    // outline.
    shape[3] = shape[0];
    Draw(kPrim_LineStrip, 3);
  } else {
    Draw(kPrim_TriangleList, 1);
  }
}

// Corners sorted; an integer right or bottom edge pushed out by 0.01.
void SortCorners(double& x1, double& y1, double& x2, double& y2) {
  // Each axis is swapped on its own, which keeps the same rectangle: (50, 10)-(20, 40) becomes
  // (20, 10)-(50, 40).
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // 50 becomes 50.01 while 50.5 stays as it is. Direct3D leaves out pixels whose centre lies
  // exactly on a right or bottom edge, so without the push a fill could lose its last column or
  // row.
  if (x2 == std::floor(x2)) x2 += 0.01;
  if (y2 == std::floor(y2)) y2 += 0.01;
}

// The colours run clockwise from the top left and belong to the sorted corners: c[0] lands at the
// top left even when the caller gave the corners the other way round.
void Rectangle(double x1, double y1, double x2, double y2, const uint32_t c[4], bool outline) {
  SortCorners(x1, y1, x2, y2);
  Put(0, x1, y1, c[0]);
  Put(1, x2, y1, c[1]);
  Put(2, x2, y2, c[2]);
  Put(3, x1, y2, c[3]);
  if (outline) {
    shape[4] = shape[0];
    Draw(kPrim_LineStrip, 4);
  } else {
    Draw(kPrim_TriangleFan, 2);
  }
}

// The colour must already be in device form, with its alpha packed in. Despite the name, outline =
// true draws only the border.
void FilledRectangle(double x1, double y1, double x2, double y2, uint32_t colour, bool outline) {
  const uint32_t c[4] = {colour, colour, colour, colour};
  Rectangle(x1, y1, x2, y2, c, outline);
}

void AddVertex(double x, double y, uint32_t colour, double u, double v) {
  RDevice& d = Device();
  // Vertices past the 1001st are dropped silently, and the primitive is later drawn from those
  // that fitted.
  if (d.GR_Draw_PrimCount >= 1001) return;
  d.GR_Draw_PrimVerts[d.GR_Draw_PrimCount++] = {
      static_cast<float>(x), static_cast<float>(y), static_cast<float>(d.GR_3D_Depth), colour,
      static_cast<float>(u), static_cast<float>(v)};
}

}  // namespace

// ---- draw state ----

void GR_Draw_Set_Color(uint32_t colour) {
  RDevice& d = Device();
  d.GR_Draw_Color = GR_Color_To_D3D(colour, d.GR_Draw_Alpha);
}

// The stored colour holds its alpha inside it, so it is repacked here too. That makes the order of
// setting colour and alpha unimportant.
void GR_Draw_Set_Alpha(double alpha) {
  RDevice& d = Device();
  if (alpha < 0) alpha = 0;
  if (!(alpha <= 1)) alpha = 1;  // also not a number
  d.GR_Draw_Alpha = alpha;
  d.GR_Draw_Color = GR_Color_Set_Alpha(d.GR_Draw_Color, alpha);
}

uint32_t GR_Draw_Get_Color() { return GR_Color_Swap_RB(Device().GR_Draw_Color); }
double GR_Draw_Get_Alpha() { return Device().GR_Draw_Alpha; }
uint32_t GR_Draw_Get_Color_D3D() { return Device().GR_Draw_Color; }

void GR_Draw_Clear(uint32_t colour) { GR_Draw_Clear_Alpha(colour, 1.0); }

// The alpha is the one passed in, not the draw alpha. Depth goes back to 1.0, the far end of the
// range, so that nothing drawn earlier hides what follows.
void GR_Draw_Clear_Alpha(uint32_t colour, double alpha) {
  RDevice& d = Device();
  if (d.GR_D3D_Device)
    d.GR_D3D_Device->Clear(0, nullptr, kClear_Target | kClear_ZBuffer,
                           GR_Color_To_D3D(colour, alpha), 1.0f, 0);
}

// ---- shapes ----

void GR_Draw_Point(double x, double y) {
  Put(0, x + 0.01, y + 0.01, Device().GR_Draw_Color);
  Draw(kPrim_PointList, 1);
}

void GR_Draw_Point_Color(double x, double y, uint32_t colour) {
  Put(0, x + 0.01, y + 0.01, WithAlpha(colour));
  Draw(kPrim_PointList, 1);
}

void GR_Draw_Line(double x1, double y1, double x2, double y2) {
  RDevice& d = Device();
  Line(x1, y1, x2, y2, d.GR_Draw_Color, d.GR_Draw_Color);
}

void GR_Draw_Line_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  Line(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2));
}

void GR_Draw_Line_Width(double x1, double y1, double x2, double y2, double w) {
  RDevice& d = Device();
  WideLine(x1, y1, x2, y2, w, d.GR_Draw_Color, d.GR_Draw_Color);
}

void GR_Draw_Line_Width_Color(double x1, double y1, double x2, double y2, double w, uint32_t c1,
                              uint32_t c2) {
  WideLine(x1, y1, x2, y2, w, WithAlpha(c1), WithAlpha(c2));
}

void GR_Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3,
                      bool outline) {
  RDevice& d = Device();
  Triangle(x1, y1, x2, y2, x3, y3, d.GR_Draw_Color, d.GR_Draw_Color, d.GR_Draw_Color, outline);
}

void GR_Draw_Triangle_Color(double x1, double y1, double x2, double y2, double x3, double y3,
                            uint32_t c1, uint32_t c2, uint32_t c3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), outline);
}

void GR_Draw_Rectangle(double x1, double y1, double x2, double y2, bool outline) {
  FilledRectangle(x1, y1, x2, y2, Device().GR_Draw_Color, outline);
}

void GR_Draw_Rectangle_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, bool outline) {
  const uint32_t c[4] = {WithAlpha(c1), WithAlpha(c2), WithAlpha(c3), WithAlpha(c4)};
  Rectangle(x1, y1, x2, y2, c, outline);
}

// Point n repeats the angle of point 0, so n + 1 entries are written and n may be at most 64. With
// y downwards the points run right, bottom, left, top: for n = 4 the cosines are about 1, 0, -1,
// 0, 1.
void GR_Draw_Circle_Points(int n, double (&cosines)[65], double (&sines)[65]) {
  for (int i = 0; i <= n; i++) {
    cosines[i] = std::cos(2 * M_PI * i / n);
    sines[i] = std::sin(2 * M_PI * i / n);
  }
}

void GR_Draw_Set_Circle_Precision(int n) {
  RDevice& d = Device();
  // Clamped first, then cut to a multiple of 4: 30 gives 28, 2 gives 4 and 100 gives 64. Rounded
  // rectangles need the multiple of 4 to split the circle into equal quarters, and the upper limit
  // keeps to the 65-entry tables.
  d.GR_Draw_CirclePrecision = std::clamp(n, 4, 64) / 4 * 4;
  GR_Draw_Circle_Points(d.GR_Draw_CirclePrecision, d.GR_Draw_CircleCos, d.GR_Draw_CircleSin);
}

// Entry 0 is the centre and entries 1 to n + 1 are the edge, the last closing the circle, which
// suits a fan of n triangles. The corners may come in either order, since the radii use absolute
// differences.
void GR_Draw_Ellipse_Primitive(double x1, double y1, double x2, double y2, uint32_t centre,
                               uint32_t edge, bool outline) {
  RDevice& d = Device();
  int n = d.GR_Draw_CirclePrecision;
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  double rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
  Put(0, cx, cy, centre);
  for (int i = 0; i <= n; i++)
    Put(i + 1, cx + rx * d.GR_Draw_CircleCos[i], cy + ry * d.GR_Draw_CircleSin[i], edge);
  if (outline) {
    // The centre isn't part of an outline, so its entry becomes the last distinct edge point, n -
    // 1. The strip then runs from there to point 0 and round again, n lines in all.
    shape[0] = shape[n];
    Draw(kPrim_LineStrip, n);
  } else {
    Draw(kPrim_TriangleFan, n);
  }
}

void GR_Draw_Circle(double x, double y, double r, bool outline) {
  RDevice& d = Device();
  GR_Draw_Ellipse_Primitive(x - r, y - r, x + r, y + r, d.GR_Draw_Color, d.GR_Draw_Color, outline);
}

void GR_Draw_Circle_Color(double x, double y, double r, uint32_t c1, uint32_t c2, bool outline) {
  GR_Draw_Ellipse_Primitive(x - r, y - r, x + r, y + r, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Ellipse(double x1, double y1, double x2, double y2, bool outline) {
  RDevice& d = Device();
  GR_Draw_Ellipse_Primitive(x1, y1, x2, y2, d.GR_Draw_Color, d.GR_Draw_Color, outline);
}

void GR_Draw_Ellipse_Color(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                           bool outline) {
  GR_Draw_Ellipse_Primitive(x1, y1, x2, y2, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Roundrect_Primitive(double x1, double y1, double x2, double y2, double cw, double ch,
                                 uint32_t centre, uint32_t edge, bool outline) {
  RDevice& d = Device();
  int n = d.GR_Draw_CirclePrecision;
  // cw and ch are the full width and height of the corner ellipses. Capped at the rectangle's
  // size, the corners can at most meet in the middle, and the offsets below never go negative.
  cw = std::min(cw, std::fabs(x2 - x1));
  ch = std::min(ch, std::fabs(y2 - y1));
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // The distance from the middle to the centre of a corner ellipse. At 100 wide with cw = 20, ox
  // is 40, and the ellipse's radius of 10 reaches the side at 50.
  double ox = std::fabs(x2 - x1) / 2 - cw / 2, oy = std::fabs(y2 - y1) / 2 - ch / 2;
  Put(0, cx, cy, centre);
  // Four quarter ellipses: bottom-right, bottom-left, top-left, top-right.
  const double sx[4] = {ox, -ox, -ox, ox}, sy[4] = {oy, oy, -oy, -oy};
  int k = 1;
  // Neighbouring quarters both include the angle they share, as each places it around its own
  // centre; the straight sides join those pairs. With n = 24 a quarter has 7 points, so 28 edge
  // points fill entries 1 to 28.
  for (int q = 0; q < 4; q++)
    for (int i = q * n / 4; i <= (q + 1) * n / 4; i++)
      Put(k++, cx + sx[q] + cw * d.GR_Draw_CircleCos[i] / 2,
          cy + sy[q] + ch * d.GR_Draw_CircleSin[i] / 2, edge);
  shape[n + 5] = shape[1];
  if (outline) {
    // For an outline the centre is overwritten with the first edge point, so the strip opens with
    // a line of no length and then goes once round the edge.
    shape[0] = shape[n + 5];
    Draw(kPrim_LineStrip, n + 5);
  } else {
    Draw(kPrim_TriangleFan, n + 4);
  }
}

void GR_Draw_Roundrect(double x1, double y1, double x2, double y2, double cw, double ch,
                       bool outline) {
  RDevice& d = Device();
  SortCorners(x1, y1, x2, y2);
  GR_Draw_Roundrect_Primitive(x1, y1, x2, y2, cw, ch, d.GR_Draw_Color, d.GR_Draw_Color, outline);
}

void GR_Draw_Roundrect_Color(double x1, double y1, double x2, double y2, double cw, double ch,
                             uint32_t c1, uint32_t c2, bool outline) {
  SortCorners(x1, y1, x2, y2);
  GR_Draw_Roundrect_Primitive(x1, y1, x2, y2, cw, ch, WithAlpha(c1), WithAlpha(c2), outline);
}

void GR_Draw_Arrow(double x1, double y1, double x2, double y2, double size) {
  double l = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (l == 0) return;
  // The head is never longer than the line itself.
  double s = std::min(size, l);
  double dx = (x2 - x1) * s / l, dy = (y2 - y1) * s / l;
  GR_Draw_Line(x1, y1, x2, y2);
  // The head's base lies s back from the tip and reaches s / 3 to either side. From (0, 0) to (30,
  // 0) with size 9, the corners are (21, 3), (30, 0) and (21, -3).
  GR_Draw_Triangle(x2 - dx - dy / 3, y2 - dy + dx / 3, x2, y2, x2 - dx + dy / 3, y2 - dy - dx / 3,
                   false);
}

void GR_Draw_Button(double x1, double y1, double x2, double y2, bool up) {
  uint32_t white = WithAlpha(0xFFFFFF), grey = WithAlpha(0x808080);
  uint32_t first = up ? white : grey, second = up ? grey : white;
  // The two triangles share the diagonal from bottom left to top right, one lighting the top and
  // left, the other shading the bottom and right. The rectangle drawn last covers all but a rim 2
  // wide, so the order matters.
  Triangle(x1, y1, x2, y1, x1, y2, first, first, first, false);
  Triangle(x1, y2, x2, y1, x2, y2, second, second, second, false);
  GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void GR_Draw_Healthbar(double x1, double y1, double x2, double y2, double amount,
                       uint32_t back_colour, uint32_t min_colour, uint32_t mid_colour,
                       uint32_t max_colour, int direction, bool show_back, bool show_border) {
  if (show_back) {
    FilledRectangle(x1, y1, x2, y2, WithAlpha(back_colour), false);
    if (show_border) FilledRectangle(x1, y1, x2, y2, WithAlpha(0), true);
  }
  amount = std::clamp(amount, 0.0, 100.0);
  double f = amount / 100;
  double bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
  // The fill grows from the left by default, from the right for 1, from the top for 2 and from the
  // bottom for 3. With x from 10 to 110, direction 1 and amount 25, it covers 85 to 110.
  switch (direction) {
    case 1: bx1 = x2 - (x2 - x1) * f; break;
    case 2: by2 = y1 + (y2 - y1) * f; break;
    case 3: by1 = y2 - (y2 - y1) * f; break;
    default: bx2 = x1 + (x2 - x1) * f; break;
  }
  // Two blends that meet at mid_colour when amount is 50: 25 lies halfway from min to mid, 75
  // halfway from mid to max.
  uint32_t colour = amount > 50 ? GR_Color_Lerp(mid_colour, max_colour, (amount - 50) / 50)
                                : GR_Color_Lerp(min_colour, mid_colour, amount / 50);
  FilledRectangle(bx1, by1, bx2, by2, WithAlpha(colour), false);
  if (show_border) FilledRectangle(bx1, by1, bx2, by2, WithAlpha(0), true);
}

// ---- free primitives ----

void GR_Draw_Primitive_Begin(int kind, int texture) {
  RDevice& d = Device();
  d.GR_Draw_PrimKind = kind;
  d.GR_Draw_PrimTexture = texture;
  d.GR_Draw_PrimCount = 0;
}

// The draw colour and depth are taken now, so they can change between the vertices of one
// primitive.
void GR_Draw_Vertex(double x, double y) { AddVertex(x, y, Device().GR_Draw_Color, 0, 0); }

void GR_Draw_Vertex_Color(double x, double y, uint32_t colour, double alpha) {
  AddVertex(x, y, GR_Color_To_D3D(colour, alpha), 0, 0);
}

void GR_Draw_Vertex_Texture(double x, double y, double u, double v) {
  AddVertex(x, y, Device().GR_Draw_Color, u, v);
}

void GR_Draw_Vertex_Texture_Color(double x, double y, double u, double v, uint32_t colour,
                                  double alpha) {
  AddVertex(x, y, GR_Color_To_D3D(colour, alpha), u, v);
}

void GR_Draw_Primitive_End() {
  RDevice& d = Device();
  int n = d.GR_Draw_PrimCount, count;
  // The kind is also the device's own primitive number, as the cast below shows. Seven vertices
  // make 6 strip lines, 2 separate triangles with one vertex left over, or 5 triangles in a strip
  // or fan. Another kind draws nothing.
  switch (d.GR_Draw_PrimKind) {
    case 1: count = n; break;
    case 2: count = n / 2; break;
    case 3: count = n - 1; break;
    case 4: count = n / 3; break;
    case 5:
    case 6: count = n - 2; break;
    default: return;
  }
  // Too few vertices give zero or a negative count, such as -2 for an empty fan.
  if (count <= 0 || !d.GR_D3D_Device) return;
  GR_Texture_Set_Current(d.GR_Draw_PrimTexture);
  d.GR_D3D_Device->SetVertexShader(kFVF_VertexTex);
  d.GR_D3D_Device->DrawPrimitiveUP(static_cast<TD3DPrimitive>(d.GR_Draw_PrimKind), count,
                                   d.GR_Draw_PrimVerts, sizeof(RVertexTex));
  // No texture has the id -1, so this unbinds the one just used.
  GR_Texture_Set_Current(-1);
}
