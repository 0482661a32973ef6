/*
 * Keeps models as lists of numbered drawing entries and replays them through the 3D primitive
 * builder. The GR_Model_* routines look a model up in the device's table and append entries
 * through Add; nothing reaches the builder until the model is drawn. The first Draw plays the
 * entries while the device's recorder pointer is set, so the builder's output lands in the model's
 * recording, and later draws use that recording alone. The argument order in the adding routines,
 * in Play and in saved files must agree, since an entry is just a kind and ten numbers.
 */
#include "graphics/device/Graphics_3D_Model.h"

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Draw.h"
#include "runner/foundation/Support_Round.h"

// Dropping the recording along with the entries makes the next Draw build a new one; the loaders
// call this first for the same reason.
void C3D_Model::Clear() {
  i_numb = 0;
  i_val.clear();
  m_pMesh.reset();
}

// i_val may be longer than i_numb, and the spare slots are filled before it grows by 32. The
// recording is left alone, so an entry added after the first draw shows only once the recording
// has been dropped and built again.
void C3D_Model::AddEntry(int32_t kind, const double (&args)[10]) {
  if (static_cast<size_t>(i_numb) == i_val.size()) i_val.resize(size_t(i_numb) + 32);
  REntry& e = i_val[static_cast<size_t>(i_numb++)];
  e.kind = kind;
  for (int i = 0; i < 10; i++) e.arg[i] = args[i];
}

namespace {

int Int(double v) { return Round_Int32(v); }  // halves to even
// Goes through a signed integer, so a colour stored as -1 comes back as 0xFFFFFFFF.
uint32_t Colour(double v) { return static_cast<uint32_t>(Round_Int32(v)); }

// Plays one entry through the builder; true when its vertices take the draw colour.
bool Play(const REntry& e, int texture) {
  // The arguments are read by position, in the order the GR_Model_* routines below store them. The
  // shapes of kinds 10 to 15 answer true because they emit their vertices through
  // GR_3D_Vertex_Normal_Texture, which uses the draw colour.
  const double* a = e.arg;
  switch (e.kind) {
    case 0: GR_3D_Primitive_Begin(Int(a[0]), texture); return false;
    case 1: GR_3D_Primitive_End(); return false;
    case 2: GR_3D_Vertex(a[0], a[1], a[2]); return true;
    case 3: GR_3D_Vertex_Color(a[0], a[1], a[2], Colour(a[3]), a[4]); return false;
    case 4: GR_3D_Vertex_Texture(a[0], a[1], a[2], a[3], a[4]); return true;
    case 5:
      GR_3D_Vertex_Texture_Color(a[0], a[1], a[2], a[3], a[4], Colour(a[5]), a[6]);
      return false;
    case 6: GR_3D_Vertex_Normal(a[0], a[1], a[2], a[3], a[4], a[5]); return true;
    case 7:
      GR_3D_Vertex_Normal_Color(a[0], a[1], a[2], a[3], a[4], a[5], Colour(a[6]), a[7]);
      return false;
    case 8:
      GR_3D_Vertex_Normal_Texture(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      return true;
    case 9:
      GR_3D_Vertex_Normal_Texture_Color(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                        Colour(a[8]), a[9]);
      return false;
    case 10: GR_3D_Draw_Block(texture, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); return true;
    case 11:
      // The flag and the steps come first in the builder's call but are stored last, in arguments
      // 8 and 9. The flag is compared with 0.5 because an entry holds only doubles, and a loaded
      // one may hold any number.
      GR_3D_Draw_Cylinder(texture, a[8] >= 0.5, Int(a[9]), a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                          a[7]);
      return true;
    case 12:
      GR_3D_Draw_Cone(texture, a[8] >= 0.5, Int(a[9]), a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                      a[7]);
      return true;
    case 13:
      GR_3D_Draw_Ellipsoid(texture, Int(a[8]), a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      return true;
    case 14: GR_3D_Draw_Wall(texture, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); return true;
    case 15: GR_3D_Draw_Floor(texture, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); return true;
    default: return false;  // a kind this runner does not know is skipped
  }
}

}  // namespace

void C3D_Model::Draw(double x, double y, double z, int texture) {
  RDevice& d = Device();
  uint32_t colour = GR_Draw_Get_Color_D3D();
  if (!m_pMesh) {
    m_pMesh = std::make_unique<CGraphicsRecorder>();
    // While this pointer is set, GR_3D_Primitive_End hands its vertices to the recorder instead of
    // drawing them. It must be cleared after the loop, or primitives drawn later would join this
    // model's recording.
    d.GR_3D_Recorder = m_pMesh.get();
    m_pMesh->SetColour(colour);
    bool takes_draw_colour = false;
    // The |= calls Play for every entry; a short-circuiting || would stop playing them after the
    // first that takes the draw colour.
    for (int32_t i = 0; i < i_numb; i++)
      takes_draw_colour |= Play(i_val[static_cast<size_t>(i)], texture);
    d.GR_3D_Recorder = nullptr;
    // No vertex follows the draw colour, so the recording is marked with 1. A draw colour with bit
    // 0 clear can never equal that value.
    if (!takes_draw_colour) m_pMesh->m_GlobalColour = 1;
  } else if (m_pMesh->GetColour() != 1 && m_pMesh->GetColour() != (colour & ~1u)) {
    // Reached only when the draw colour differs from the recorded one, compared with bit 0 clear
    // as the builder stores it: 0xFF336699 counts as 0xFF336698.
    m_pMesh->ChangeColour(colour);
  }
  m_pMesh->Draw(texture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// ---- the table ----

C3D_Model* GR_Model_Get(int index) {
  RDevice& d = Device();
  // GR_Model_Count is the number of slots ever handed out, while the list may be longer; a
  // destroyed model leaves a null slot within the count.
  if (index < 0 || index >= d.GR_Model_Count) return nullptr;
  return d.GR_Model_List[static_cast<size_t>(index)].get();
}

int GR_Model_Create() {
  RDevice& d = Device();
  int index = 0;
  while (index < d.GR_Model_Count && d.GR_Model_List[static_cast<size_t>(index)]) index++;
  // No empty slot was found, so the table gains one, growing by 16 when full. With three slots in
  // use and slot 1 destroyed, the loop stops at 1 and the count stays 3. Growth moves only the
  // owning pointers, so the models stay where they are.
  if (index == d.GR_Model_Count) {
    if (static_cast<size_t>(d.GR_Model_Count) == d.GR_Model_List.size())
      d.GR_Model_List.resize(d.GR_Model_List.size() + 16);
    d.GR_Model_Count++;
  }
  d.GR_Model_List[static_cast<size_t>(index)] = std::make_unique<C3D_Model>();
  return index;
}

void GR_Model_Destroy(int index) {
  // The slot stays in the table and the next Create may reuse it, so an old index can later name a
  // different model.
  if (GR_Model_Get(index)) Device().GR_Model_List[static_cast<size_t>(index)].reset();
}

void GR_Model_Clear(int index) {
  if (C3D_Model* m = GR_Model_Get(index)) m->Clear();
}

bool GR_Model_Load(int index, const std::string& fname) {
  C3D_Model* m = GR_Model_Get(index);
  // The old entries are gone even when this answers false. A text that breaks off among its
  // entries can still leave the full count, with the unread arguments zero.
  return m && m->LoadFromFile(fname);
}

bool GR_Model_Save(int index, const std::string& fname) {
  C3D_Model* m = GR_Model_Get(index);
  // Ordinary numbers are written with four decimals, so a coordinate of 0.00001 comes back as 0.
  return m && m->SaveToFile(fname);
}

void GR_Model_Draw(int index, double x, double y, double z, int texture) {
  if (C3D_Model* m = GR_Model_Get(index)) m->Draw(x, y, z, texture);
}

namespace {

// The reference to an array of ten lets callers pass a shorter braced list; the language fills the
// rest with zeros, so {x, y, z} leaves arguments 3 to 9 at 0.
void Add(int index, int32_t kind, const double (&args)[10]) {
  if (C3D_Model* m = GR_Model_Get(index)) m->AddEntry(kind, args);
}

}  // namespace

void GR_Model_Primitive_Begin(int index, int kind) { Add(index, 0, {double(kind)}); }
void GR_Model_Primitive_End(int index) { Add(index, 1, {}); }
void GR_Model_Vertex(int index, double x, double y, double z) { Add(index, 2, {x, y, z}); }
void GR_Model_Vertex_Color(int index, double x, double y, double z, int colour, double alpha) {
  Add(index, 3, {x, y, z, double(colour), alpha});
}
void GR_Model_Vertex_Texture(int index, double x, double y, double z, double u, double v) {
  Add(index, 4, {x, y, z, u, v});
}
void GR_Model_Vertex_Texture_Color(int index, double x, double y, double z, double u, double v,
                                   int colour, double alpha) {
  Add(index, 5, {x, y, z, u, v, double(colour), alpha});
}
void GR_Model_Vertex_Normal(int index, double x, double y, double z, double nx, double ny,
                            double nz) {
  Add(index, 6, {x, y, z, nx, ny, nz});
}
void GR_Model_Vertex_Normal_Color(int index, double x, double y, double z, double nx, double ny,
                                  double nz, int colour, double alpha) {
  Add(index, 7, {x, y, z, nx, ny, nz, double(colour), alpha});
}
void GR_Model_Vertex_Normal_Texture(int index, double x, double y, double z, double nx, double ny,
                                    double nz, double u, double v) {
  Add(index, 8, {x, y, z, nx, ny, nz, u, v});
}
void GR_Model_Vertex_Normal_Texture_Color(int index, double x, double y, double z, double nx,
                                          double ny, double nz, double u, double v, int colour,
                                          double alpha) {
  Add(index, 9, {x, y, z, nx, ny, nz, u, v, double(colour), alpha});
}
void GR_Model_Block(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                    double hrepeat, double vrepeat) {
  Add(index, 10, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
void GR_Model_Cylinder(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                       double hrepeat, double vrepeat, bool closed, int steps) {
  Add(index, 11, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed ? 1.0 : 0.0, double(steps)});
}
void GR_Model_Cone(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                   double hrepeat, double vrepeat, bool closed, int steps) {
  Add(index, 12, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed ? 1.0 : 0.0, double(steps)});
}
void GR_Model_Ellipsoid(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                        double hrepeat, double vrepeat, int steps) {
  // Without a closed flag the steps move up to argument 8, where Play reads them for kind 13.
  Add(index, 13, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, double(steps)});
}
void GR_Model_Wall(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                   double hrepeat, double vrepeat) {
  Add(index, 14, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
void GR_Model_Floor(int index, double x1, double y1, double z1, double x2, double y2, double z2,
                    double hrepeat, double vrepeat) {
  Add(index, 15, {x1, y1, z1, x2, y2, z2, hrepeat, vrepeat});
}
