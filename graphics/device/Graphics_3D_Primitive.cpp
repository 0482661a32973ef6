// The builder of free 3D primitives: vertices with normals, texture coordinates and colours.
#include "graphics/device/Device_Context.h"
#include "graphics/device/GraphicsRecorder.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"

namespace {

// Vertices without a colour of their own carry the draw colour with bit 0 clear.
uint32_t DrawColour() { return GR_Draw_Get_Color_D3D() & ~1u; }
// Bit 0 set marks a colour that belongs to the vertex, at the cost of at most one step in the
// lowest channel: 0xFF0000FE becomes 0xFF0000FF.
uint32_t OwnColour(uint32_t colour, double alpha) { return GR_Color_To_D3D(colour, alpha) | 1u; }

void Add(double x, double y, double z, double nx, double ny, double nz, double u, double v,
         uint32_t colour) {
  RDevice& d = Device();
  // Vertices past the limit are dropped without notice; the primitive ends with those it already
  // has.
  if (d.GR_3D_PrimCount >= GR_3D_PrimVertsSize) return;
  auto f = [](double a) { return static_cast<float>(a); };
  const size_t n = static_cast<size_t>(d.GR_3D_PrimCount++);
  // The vector grows only when a primitive is longer than any before it. Begin resets the count
  // and not the vector, so the storage is reused.
  if (n == d.GR_3D_PrimVerts.size()) d.GR_3D_PrimVerts.emplace_back();
  // The colour goes between the normal and the texture coordinates, as the vertex layout needs,
  // and not last as in the parameters.
  d.GR_3D_PrimVerts[n] = {f(x), f(y), f(z), f(nx), f(ny), f(nz), colour, f(u), f(v)};
}

// The kind when it is one of the device's 1..6, else 0.
uint32_t PrimitiveKind(int kind) {
  return kind >= 1 && kind <= 6 ? static_cast<uint32_t>(kind) : 0;
}

// Primitives of a kind made of n vertices; 0 for a kind outside 1..6.
uint32_t PrimitiveCount(int kind, int n) {
  // Vertices that do not complete a primitive are not counted: 7 in a triangle list make 2
  // triangles, and 5 in a strip make 3. The n > 1 and n > 2 tests keep short runs from going
  // negative and wrapping to a huge unsigned count.
  switch (PrimitiveKind(kind)) {
    case kPrim_PointList: return static_cast<uint32_t>(n);
    case kPrim_LineList: return static_cast<uint32_t>(n / 2);
    case kPrim_LineStrip: return n > 1 ? static_cast<uint32_t>(n - 1) : 0;
    case kPrim_TriangleList: return static_cast<uint32_t>(n / 3);
    case kPrim_TriangleStrip:
    case kPrim_TriangleFan: return n > 2 ? static_cast<uint32_t>(n - 2) : 0;
    default: return 0;
  }
}

}  // namespace

void GR_3D_Primitive_Begin(int kind, int texture) {
  RDevice& d = Device();
  // Only Begin resets the count, End does not, so each primitive must start here or its vertices
  // join the previous ones. The kind is stored unchecked and tested in End.
  d.GR_3D_PrimCount = 0;
  d.GR_3D_PrimKind = kind;
  d.GR_3D_PrimTexture = texture;
}

void GR_3D_Vertex(double x, double y, double z) { Add(x, y, z, 0, 0, 0, 0, 0, DrawColour()); }

void GR_3D_Vertex_Color(double x, double y, double z, uint32_t colour, double alpha) {
  Add(x, y, z, 0, 0, 0, 0, 0, OwnColour(colour, alpha));
}

void GR_3D_Vertex_Texture(double x, double y, double z, double u, double v) {
  Add(x, y, z, 0, 0, 0, u, v, DrawColour());
}

void GR_3D_Vertex_Texture_Color(double x, double y, double z, double u, double v, uint32_t colour,
                                double alpha) {
  Add(x, y, z, 0, 0, 0, u, v, OwnColour(colour, alpha));
}

void GR_3D_Vertex_Normal(double x, double y, double z, double nx, double ny, double nz) {
  Add(x, y, z, nx, ny, nz, 0, 0, DrawColour());
}

void GR_3D_Vertex_Normal_Color(double x, double y, double z, double nx, double ny, double nz,
                               uint32_t colour, double alpha) {
  Add(x, y, z, nx, ny, nz, 0, 0, OwnColour(colour, alpha));
}

void GR_3D_Vertex_Normal_Texture(double x, double y, double z, double nx, double ny, double nz,
                                 double u, double v) {
  Add(x, y, z, nx, ny, nz, u, v, DrawColour());
}

void GR_3D_Vertex_Normal_Texture_Color(double x, double y, double z, double nx, double ny,
                                       double nz, double u, double v, uint32_t colour,
                                       double alpha) {
  Add(x, y, z, nx, ny, nz, u, v, OwnColour(colour, alpha));
}

void GR_3D_Primitive_End() {
  RDevice& d = Device();
  if (PrimitiveKind(d.GR_3D_PrimKind) == 0) return;
  // The recorder comes before the count and device tests, so a model can be recorded with no
  // device. The texture is not passed on; C3D_Model::Draw supplies it when the recording is drawn.
  if (d.GR_3D_Recorder) {
    d.GR_3D_Recorder->AddPrims(d.GR_3D_PrimKind, d.GR_3D_PrimCount, d.GR_3D_PrimVerts.data());
    return;
  }
  uint32_t count = PrimitiveCount(d.GR_3D_PrimKind, d.GR_3D_PrimCount);
  if (count == 0 || !d.GR_D3D_Device) return;
  // The texture is current only for this one call; the -1 afterwards takes it off again.
  GR_Texture_Set_Current(d.GR_3D_PrimTexture);
  d.GR_D3D_Device->SetVertexShader(kFVF_Vertex3D);
  d.GR_D3D_Device->DrawPrimitiveUP(static_cast<TD3DPrimitive>(d.GR_3D_PrimKind), count,
                                   d.GR_3D_PrimVerts.data(), sizeof(RVertex3D));
  GR_Texture_Set_Current(-1);
}
