/*
 * Turns 3D primitives into flat point, line and triangle lists in memory and draws them from
 * vertex buffers. AddPrims unrolls strips and fans into the arrays, and Draw makes a chain of
 * buffers for a list that has none, then reuses it. ChangeColour rewrites the arrays and drops the
 * chains, so the next Draw uploads the new colours. Recording has to be complete before the first
 * Draw, because AddPrims leaves existing chains as they are.
 */
#include "graphics/device/GraphicsRecorder.h"

#include <algorithm>
#include <cstring>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_D3DX8.h"
#include "graphics/device/Graphics_Texture.h"

CVBufferList::~CVBufferList() {
  if (m_pVBuffer) m_pVBuffer->Release();
}

// The caller's pointer ends up null, which DrawList takes as the sign to build the chain again. A
// second call on it does nothing.
void GR_Recorder_Free_Buffer_List(CVBufferList*& chain) {
  while (chain) {
    CVBufferList* next = chain->m_pNext;
    delete chain;
    chain = next;
  }
}

RVertex3D* GR_Recorder_Grow_Array(std::unique_ptr<RVertex3D[]>& array, int32_t& space,
                                  int32_t& count, int32_t k) {
  if (space < count + k) {
    // The first growth takes exactly k and later ones double: three triangles added one by one
    // give capacities of 3, 6 and 12.
    int64_t capacity = space == 0 ? k : space;
    while (capacity < count + k) capacity *= 2;
    // The new memory is uninitialised, so the caller must write all k vertices. The pointer it
    // gets holds only until the next growth replaces the array.
    auto grown = std::make_unique_for_overwrite<RVertex3D[]>(static_cast<size_t>(capacity));
    if (count > 0) std::memcpy(grown.get(), array.get(), sizeof(RVertex3D) * size_t(count));
    array = std::move(grown);
    space = static_cast<int32_t>(capacity);
  }
  RVertex3D* first = array.get() + count;
  count += k;
  return first;
}

CVBufferList* GR_Recorder_Build_Buffers(const RVertex3D* array, int32_t count, int32_t per) {
  RDevice& d = Device();
  // At most the device's primitives in a buffer, and never part of a primitive.
  int64_t limit = 3 * int64_t{std::max(d.GR_D3D_MaxPrimitives, 1)};
  // With a device maximum of 5, the 15 vertices drop to 14 for lines, so no line is split between
  // two buffers. The limit starts at 3 or more, so it stays positive for per 1 to 3 and the loop
  // advances.
  limit -= limit % per;
  CVBufferList* chain = nullptr;
  CVBufferList** tail = &chain;
  for (int32_t done = 0; done < count;) {
    auto b = static_cast<int32_t>(std::min<int64_t>(count - done, limit));
    // Joined to the chain before its buffer exists, so the failure path frees this link together
    // with the finished ones.
    auto* link = new CVBufferList;
    link->m_pPrimCount = b;
    *tail = link;
    tail = &link->m_pNext;
    uint8_t* data = nullptr;
    uint32_t bytes = static_cast<uint32_t>(b) * sizeof(RVertex3D);
    if (!d.GR_D3D_Device ||
        D3D_Failed(d.GR_D3D_Device->CreateVertexBuffer(bytes, kUsage_WriteOnly, kFVF_Vertex3D,
                                                       kPool_Managed, &link->m_pVBuffer)) ||
        !link->m_pVBuffer || D3D_Failed(link->m_pVBuffer->Lock(0, bytes, &data, kLock_Discard))) {
      // One failed buffer gives up the whole chain. DrawList then draws from memory and tries to
      // build again at the next draw.
      GR_Recorder_Free_Buffer_List(chain);
      return nullptr;
    }
    std::memcpy(data, array + done, bytes);
    link->m_pVBuffer->Unlock();
    done += b;
  }
  return chain;
}

CGraphicsRecorder::~CGraphicsRecorder() {
  GR_Recorder_Free_Buffer_List(m_pTriangleVBuffer);
  GR_Recorder_Free_Buffer_List(m_pLineVBuffer);
  GR_Recorder_Free_Buffer_List(m_pPointVBuffer);
}

void CGraphicsRecorder::AddPrims(int kind, int n, const RVertex3D* v) {
  auto append = [](std::unique_ptr<RVertex3D[]>& array, int32_t& space, int32_t& count,
                   const RVertex3D* from, int32_t k) {
    // The source must not lie in the array being grown, which may be replaced before the copy.
    RVertex3D* to = GR_Recorder_Grow_Array(array, space, count, k);
    std::memcpy(to, from, sizeof(RVertex3D) * size_t(k));
  };
  auto triangle = [&](const RVertex3D& a, const RVertex3D& b, const RVertex3D& c) {
    RVertex3D* t = GR_Recorder_Grow_Array(m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, 3);
    t[0] = a;
    t[1] = b;
    t[2] = c;
  };
  if (n <= 0) return;
  switch (kind) {
    case kPrim_PointList: append(m_pPointVB, m_ActPointSpace, m_NumPointVerts, v, n); break;
    case kPrim_LineList: append(m_pLineVB, m_ActLineSpace, m_NumLineVerts, v, n); break;
    case kPrim_LineStrip:
      // Inner points are stored twice: 4 points become 3 lines, or 6 vertices.
      for (int i = 0; i + 1 < n; i++) append(m_pLineVB, m_ActLineSpace, m_NumLineVerts, v + i, 2);
      break;
    case kPrim_TriangleList: append(m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, v, n); break;
    case kPrim_TriangleStrip:
      // Every other triangle turned back, so that all keep one winding.
      for (int i = 0; i + 2 < n; i++) {
        // A strip of 4 gives the triangles 0, 1, 2 and 3, 2, 1.
        if (i % 2 == 0)
          triangle(v[i], v[i + 1], v[i + 2]);
        else
          triangle(v[i + 2], v[i + 1], v[i]);
      }
      break;
    case kPrim_TriangleFan:
      // The first vertex is shared: a fan of 5 gives 0, 1, 2, then 0, 2, 3, then 0, 3, 4.
      for (int i = 1; i + 1 < n; i++) triangle(v[0], v[i], v[i + 1]);
      break;
    default: break;
  }
}

// The cleared bit keeps the recorded colour from ever being 1, the value that marks a recording
// without one.
void CGraphicsRecorder::SetColour(uint32_t colour) { m_GlobalColour = colour & ~1u; }

void CGraphicsRecorder::ChangeColour(uint32_t colour) {
  if (m_GlobalColour == 1) return;
  // Vertices with their own colour have bit 0 set, so they cannot equal the even recorded colour:
  // 0xFF0000FF is kept when 0xFF0000FE is replaced.
  uint32_t c = colour & ~1u;
  for (auto [array, count] :
       {std::pair{m_pTriangleVB.get(), m_NumTriVerts}, std::pair{m_pLineVB.get(), m_NumLineVerts},
        std::pair{m_pPointVB.get(), m_NumPointVerts}})
    for (int32_t i = 0; i < count; i++)
      if (array[i].color == m_GlobalColour) array[i].color = c;
  GR_Recorder_Free_Buffer_List(m_pTriangleVBuffer);
  GR_Recorder_Free_Buffer_List(m_pLineVBuffer);
  GR_Recorder_Free_Buffer_List(m_pPointVBuffer);
  m_GlobalColour = c;
}

namespace {

// Draws one list: from its chain of buffers, made first when there is none (the array shrunk to
// its vertices), or from memory when no buffer could be made.
void DrawList(TD3DPrimitive kind, int32_t per, std::unique_ptr<RVertex3D[]>& array, int32_t& space,
              int32_t count, CVBufferList*& chain) {
  RDevice& d = Device();
  // An array exists once something was recorded, so count is above zero from here on.
  if (!array) return;
  if (!chain) {
    if (space > count) {
      auto shrunk = std::make_unique_for_overwrite<RVertex3D[]>(static_cast<size_t>(count));
      std::memcpy(shrunk.get(), array.get(), sizeof(RVertex3D) * size_t(count));
      array = std::move(shrunk);
      space = count;
    }
    chain = GR_Recorder_Build_Buffers(array.get(), count, per);
  }
  if (chain) {
    for (CVBufferList* link = chain; link; link = link->m_pNext) {
      d.GR_D3D_Device->SetStreamSource(0, link->m_pVBuffer, sizeof(RVertex3D));
      // The division drops an incomplete primitive at the end: 7 vertices of a triangle list draw
      // 2 triangles.
      d.GR_D3D_Device->DrawPrimitive(kind, 0, static_cast<uint32_t>(link->m_pPrimCount / per));
    }
    // No buffer of the chain stays bound, since ChangeColour or the destructor may free it before
    // the next draw.
    d.GR_D3D_Device->SetStreamSource(0, nullptr, 0);
    return;
  }
  if (count >= per)
    d.GR_D3D_Device->DrawPrimitiveUP(kind, static_cast<uint32_t>(count / per), array.get(),
                                     sizeof(RVertex3D));
}

}  // namespace

void CGraphicsRecorder::Draw(int texture, float x, float y, float z) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  TD3DMatrix world, moved, translation;
  d.GR_D3D_Device->GetTransform(kTS_World, world);
  D3DXMatrixTranslation(&translation, x, y, z);
  // The translation comes first, so the offset is in the recording's own space: under a world
  // scale of 2, x = 10 moves it by 20.
  D3DXMatrixMultiply(&moved, &translation, &world);
  d.GR_D3D_Device->SetTransform(kTS_World, moved);
  GR_Texture_Set_Current(texture);
  d.GR_D3D_Device->SetVertexShader(kFVF_Vertex3D);
  DrawList(kPrim_TriangleList, 3, m_pTriangleVB, m_ActTriSpace, m_NumTriVerts, m_pTriangleVBuffer);
  DrawList(kPrim_LineList, 2, m_pLineVB, m_ActLineSpace, m_NumLineVerts, m_pLineVBuffer);
  DrawList(kPrim_PointList, 1, m_pPointVB, m_ActPointSpace, m_NumPointVerts, m_pPointVBuffer);
  // Puts back the caller's world transform, or offsets would add up from one Draw to the next.
  d.GR_D3D_Device->SetTransform(kTS_World, world);
}
