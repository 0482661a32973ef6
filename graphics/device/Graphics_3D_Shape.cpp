// The ready-made textured shapes, built through the primitive builder (so a recorder takes them
// too). Each repeats its texture while it is built and restores the kept repeat setting after.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"

namespace {

// Ties the repeat setting to a scope, so it is restored on every way out, including the early
// return of GR_3D_Draw_Wall. Copying is deleted because a copy would restore the setting a second
// time.
class RepeatWhileBuilt {
 public:
  // The initializer reads the old setting before the body overwrites it.
  RepeatWhileBuilt() : r_saved(GR_D3D_Get_Texture_Repeat()) { GR_D3D_Set_Texture_Repeat(true); }
  ~RepeatWhileBuilt() { GR_D3D_Set_Texture_Repeat(r_saved); }
  RepeatWhileBuilt(const RepeatWhileBuilt&) = delete;
  RepeatWhileBuilt& operator=(const RepeatWhileBuilt&) = delete;

 private:
  bool r_saved;
};

struct RCorner {
  double x, y, z, u, v;
};

// One fan of four corners sharing a normal.
void Face(int texture, double nx, double ny, double nz, const RCorner (&c)[4]) {
  // The fan makes the triangles 0-1-2 and 0-2-3, so the corners must go round the edge in order;
  // that order also decides which way the face winds.
  GR_3D_Primitive_Begin(kPrim_TriangleFan, texture);
  for (const RCorner& k : c) GR_3D_Vertex_Normal_Texture(k.x, k.y, k.z, nx, ny, nz, k.u, k.v);
  GR_3D_Primitive_End();
}

// The ring of the round shapes: steps clamped to 3..128, i = steps closing the ring.
struct RRing {
  // Holds n + 1 points, the last falling on the first, so that the seam can carry two texture
  // coordinates. The clamp makes 2 steps into 3 and 200 into 128, which also keeps n from being
  // zero in the divisions.
  RRing(int steps, double x1, double y1, double x2, double y2)
      : n(std::clamp(steps, 3, 128)),
        mx((x1 + x2) / 2),
        my((y1 + y2) / 2),
        rx((x2 - x1) / 2),
        ry((y2 - y1) / 2) {
    for (int i = 0; i <= n; i++) {
      c.push_back(std::cos(2 * M_PI * i / n));
      s.push_back(std::sin(2 * M_PI * i / n));
    }
  }
  double X(int i) const { return mx + c[static_cast<size_t>(i)] * rx; }
  double Y(int i) const { return my + s[static_cast<size_t>(i)] * ry; }
  double Cos(int i) const { return c[static_cast<size_t>(i)]; }
  double Sin(int i) const { return s[static_cast<size_t>(i)]; }

  int n;
  double mx, my, rx, ry;
  std::vector<double> c, s;
};

// The top (z, normal up, ring in order) or bottom (normal down, ring reversed) of a round shape.
void Cap(int texture, const RRing& r, double z, bool top, double v) {
  double nz = top ? 1 : -1;
  GR_3D_Primitive_Begin(kPrim_TriangleFan, texture);
  // The centre and n + 1 ring points make n triangles. They all share one texture coordinate, so
  // the cap shows a single point of the texture.
  GR_3D_Vertex_Normal_Texture(r.mx, r.my, z, 0, 0, nz, 0, v);
  for (int k = 0; k <= r.n; k++) {
    // Reversing the ring turns the winding over to match the downward normal: with n = 4 the top
    // goes 0, 1, 2, 3, 4 and the bottom 4, 3, 2, 1, 0.
    int i = top ? k : r.n - k;
    GR_3D_Vertex_Normal_Texture(r.X(i), r.Y(i), z, 0, 0, nz, 0, v);
  }
  GR_3D_Primitive_End();
}

}  // namespace

void GR_3D_Draw_Block(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                      double hr, double vr) {
  RepeatWhileBuilt repeat;
  // The normals are fixed and not worked out from the corners, so they point outwards only when x1
  // < x2, y1 < y2 and z1 < z2. The z1 and z2 faces list their corners in opposite directions so
  // that they wind opposite ways.
  Face(texture, 0, 0, -1,
       {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, vr}, {x2, y2, z1, hr, vr}, {x2, y1, z1, hr, 0}});
  Face(texture, 0, 0, 1,
       {{x1, y1, z2, 0, 0}, {x2, y1, z2, hr, 0}, {x2, y2, z2, hr, vr}, {x1, y2, z2, 0, vr}});
  // The four sides go round the block, each starting at the edge where the last one ended. Every
  // side spans hr repeats along its edge and vr from z1 to z2.
  Face(texture, 0, 1, 0,
       {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, vr}, {x2, y2, z2, hr, vr}, {x2, y2, z1, hr, 0}});
  Face(texture, 1, 0, 0,
       {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, vr}, {x2, y1, z2, hr, vr}, {x2, y1, z1, hr, 0}});
  Face(texture, 0, -1, 0,
       {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, vr}, {x1, y1, z2, hr, vr}, {x1, y1, z1, hr, 0}});
  Face(texture, -1, 0, 0,
       {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, vr}, {x1, y2, z2, hr, vr}, {x1, y2, z1, hr, 0}});
}

void GR_3D_Draw_Cylinder(int texture, bool closed, int steps, double x1, double y1, double z1,
                         double x2, double y2, double z2, double hrepeat, double vrepeat) {
  RepeatWhileBuilt repeat;
  RRing r(steps, x1, y1, x2, y2);
  // The caps take the texture row of the edge they meet, vrepeat at z2 and 0 at z1.
  if (closed) Cap(texture, r, z2, true, vrepeat);
  GR_3D_Primitive_Begin(kPrim_TriangleStrip, texture);
  for (int i = 0; i <= r.n; i++) {
    // Spreads hrepeat evenly round the side: 2 repeats over 4 steps give 0, 0.5, 1, 1.5, 2. The
    // closing point gets the full hrepeat although it lies on the first, so the texture does not
    // run backwards across the seam.
    double u = i * hrepeat / r.n;
    GR_3D_Vertex_Normal_Texture(r.X(i), r.Y(i), z2, r.Cos(i), r.Sin(i), 0, u, vrepeat);
    GR_3D_Vertex_Normal_Texture(r.X(i), r.Y(i), z1, r.Cos(i), r.Sin(i), 0, u, 0);
  }
  GR_3D_Primitive_End();
  if (closed) Cap(texture, r, z1, false, 0);
}

void GR_3D_Draw_Cone(int texture, bool closed, int steps, double x1, double y1, double z1,
                     double x2, double y2, double z2, double hrepeat, double vrepeat) {
  RepeatWhileBuilt repeat;
  RRing r(steps, x1, y1, x2, y2);
  GR_3D_Primitive_Begin(kPrim_TriangleStrip, texture);
  for (int i = 0; i <= r.n; i++) {
    double u = i * hrepeat / r.n;
    // The tip is emitted again at each step to carry that step's own u. Of the 2n triangles in the
    // strip, the n that hold the tip twice have no area, and the others form the side.
    GR_3D_Vertex_Normal_Texture(r.mx, r.my, z2, 0, 0, 1, u, vrepeat);
    GR_3D_Vertex_Normal_Texture(r.X(i), r.Y(i), z1, r.Cos(i), r.Sin(i), 0, u, 0);
  }
  GR_3D_Primitive_End();
  if (closed) Cap(texture, r, z1, false, 0);
}

void GR_3D_Draw_Ellipsoid(int texture, int steps, double x1, double y1, double z1, double x2,
                          double y2, double z2, double hrepeat, double vrepeat) {
  RepeatWhileBuilt repeat;
  RRing r(steps, -1, -1, 1, 1);  // the unit circle
  const double m[3] = {(x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2};
  const double radius[3] = {(x2 - x1) / 2, (y2 - y1) / 2, (z2 - z1) / 2};
  // Half as many bands as steps, rounded up: 8 steps give 4 bands and 5 give 3. With n at least 3
  // there are at least 2, so the divisions below are sound.
  const int bands = (r.n + 1) / 2;
  auto vertex = [&](int i, int j) {
    // The angle runs from 0 at the z2 pole to pi at the z1 pole, so v grows downwards, the reverse
    // of the cylinder. The array n is the point on the unit sphere, which serves as the normal
    // and, scaled by the radii, as the position.
    double a = j * M_PI / bands;
    double n[3] = {std::sin(a) * r.X(i), std::sin(a) * r.Y(i), std::cos(a)};
    GR_3D_Vertex_Normal_Texture(m[0] + radius[0] * n[0], m[1] + radius[1] * n[1],
                                m[2] + radius[2] * n[2], n[0], n[1], n[2], i * hrepeat / r.n,
                                j * vrepeat / bands);
  };
  // One strip per band, joining ring j to ring j + 1; at both poles the ring shrinks to a single
  // point.
  for (int j = 0; j < bands; j++) {
    GR_3D_Primitive_Begin(kPrim_TriangleStrip, texture);
    for (int i = 0; i <= r.n; i++) {
      vertex(i, j);
      vertex(i, j + 1);
    }
    GR_3D_Primitive_End();
  }
}

void GR_3D_Draw_Wall(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                     double hr, double vr) {
  RepeatWhileBuilt repeat;
  double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  // The length is measured in x and y only, and without it there is no direction for the normal
  // and the next line would divide by zero.
  if (len == 0) return;
  // The normal is the wall's direction turned a quarter: from (0, 0) to (3, 4) the length is 5 and
  // the normal (0.8, -0.6).
  Face(texture, (y2 - y1) / len, -(x2 - x1) / len, 0,
       {{x1, y1, z1, 0, 0}, {x2, y2, z1, hr, 0}, {x2, y2, z2, hr, vr}, {x1, y1, z2, 0, vr}});
}

void GR_3D_Draw_Floor(int texture, double x1, double y1, double z1, double x2, double y2, double z2,
                      double hr, double vr) {
  RepeatWhileBuilt repeat;
  // The x1 edge lies at z1 and the x2 edge at z2, so the floor slopes along x when they differ;
  // the normal stays straight up even then.
  Face(texture, 0, 0, 1,
       {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, vr}, {x2, y2, z2, hr, vr}, {x2, y1, z2, hr, 0}});
}
