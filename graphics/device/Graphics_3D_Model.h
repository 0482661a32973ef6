#pragma once
// 3D models: lists of drawing entries that a game builds, saves to and loads from a text file,
// and draws through a recording made at the first draw; and the table of models by index.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/device/GraphicsRecorder.h"

// One entry: kind 0 begin, 1 end, 2..9 the vertex kinds of the builder, 10 block, 11 cylinder,
// 12 cone, 13 ellipsoid, 14 wall, 15 floor; arguments in the order of the builder's routines
// (colours as their numbers, closed as 1 or 0, steps as a number), the rest 0.
struct REntry {
  int32_t kind = 0;
  double arg[10] = {};
};

class C3D_Model {
 public:
  C3D_Model() = default;  // empty
  void Clear();           // no entries, no recording
  // The text form: "100", the entry count, then per line the kind and its ten arguments.
  // Numbers are written and read with a point as the decimal separator whatever the locale.
  bool LoadFromFile(const std::string& fname);
  // The text form from a stream; size is the number of bytes it holds, -1 when that is not known
  // (a device or a pipe).
  bool LoadFromText(std::istream& in, int64_t size);
  // Through a temporary file: an old file stays whole when the write fails.
  bool SaveToFile(const std::string& fname) const;
  void AddEntry(int32_t kind, const double (&args)[10]);
  // Records the entries at the first draw (in the draw colour), then draws the recording.
  void Draw(double x, double y, double z, int texture);
  int32_t Size() const { return i_numb; }
  const REntry& Entry(int32_t i) const { return i_val[static_cast<size_t>(i)]; }

 private:
  int32_t i_numb = 0;
  std::vector<REntry> i_val;  // at least i_numb long
  std::unique_ptr<CGraphicsRecorder> m_pMesh;
};

// The model at an index, or none for an index outside the table or an empty slot.
C3D_Model* GR_Model_Get(int index);

// Every routine below ignores an index without a model (load and save then answer false).
int GR_Model_Create();  // the first empty slot, or a new one
void GR_Model_Destroy(int index);
void GR_Model_Clear(int index);
bool GR_Model_Load(int index, const std::string& fname);
bool GR_Model_Save(int index, const std::string& fname);
void GR_Model_Draw(int index, double x, double y, double z, int texture);

void GR_Model_Primitive_Begin(int index, int kind);
void GR_Model_Primitive_End(int index);
void GR_Model_Vertex(int index, double x, double y, double z);
void GR_Model_Vertex_Color(int index, double x, double y, double z, int colour, double alpha);
void GR_Model_Vertex_Texture(int index, double x, double y, double z, double u, double v);
void GR_Model_Vertex_Texture_Color(int index, double x, double y, double z, double u, double v,
                                   int colour, double alpha);
void GR_Model_Vertex_Normal(int index, double x, double y, double z, double nx, double ny,
                            double nz);
void GR_Model_Vertex_Normal_Color(int index, double x, double y, double z, double nx, double ny,
                                  double nz, int colour, double alpha);
void GR_Model_Vertex_Normal_Texture(int index, double x, double y, double z, double nx, double ny,
                                    double nz, double u, double v);
void GR_Model_Vertex_Normal_Texture_Color(int index, double x, double y, double z, double nx,
                                          double ny, double nz, double u, double v, int colour,
                                          double alpha);
void GR_Model_Block(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                    double hrepeat, double vrepeat);
void GR_Model_Cylinder(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                       double hrepeat, double vrepeat, bool closed, int steps);
void GR_Model_Cone(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                   double hrepeat, double vrepeat, bool closed, int steps);
void GR_Model_Ellipsoid(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                        double hrepeat, double vrepeat, int steps);
void GR_Model_Wall(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                   double hrepeat, double vrepeat);
void GR_Model_Floor(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                    double hrepeat, double vrepeat);
