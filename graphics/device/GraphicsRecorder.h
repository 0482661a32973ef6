#pragma once
// The recorder of 3D primitives: every primitive kept as a point, line or triangle list in memory,
// and drawn from device vertex buffers made at its first draw and reused after.
#include <cstdint>
#include <memory>

#include "graphics/device/Graphics_3D.h"

// One link of a chain of vertex buffers; the link releases its buffer, not the rest of the chain.
class CVBufferList {
 public:
  CVBufferList() = default;
  ~CVBufferList();
  CVBufferList(const CVBufferList&) = delete;
  CVBufferList& operator=(const CVBufferList&) = delete;

  CVBufferList* m_pNext = nullptr;
  int32_t m_pPrimCount = 0;  // vertices in this buffer
  TD3DVertexBuffer* m_pVBuffer = nullptr;
};

// Frees every link of a chain; the chain becomes none.
void GR_Recorder_Free_Buffer_List(CVBufferList*& chain);

class CGraphicsRecorder {
 public:
  CGraphicsRecorder() = default;  // nothing recorded, the recorded colour 0xFFFFFFFE
  ~CGraphicsRecorder();
  CGraphicsRecorder(const CGraphicsRecorder&) = delete;
  CGraphicsRecorder& operator=(const CGraphicsRecorder&) = delete;

  // Appends the n vertices of a primitive of kind 1..6 as a list; other kinds add nothing.
  void AddPrims(int kind, int n, const RVertex3D* vertices);
  void SetColour(uint32_t colour);  // bit 0 cleared
  uint32_t GetColour() const { return m_GlobalColour; }
  // Gives the vertices that carry the recorded colour another one (the buffers are made again).
  void ChangeColour(uint32_t colour);
  // Draws the recording moved by (x, y, z) before the world transform, with the texture (-1 none).
  void Draw(int texture, float x, float y, float z);

  std::unique_ptr<RVertex3D[]> m_pTriangleVB;
  int32_t m_ActTriSpace = 0, m_NumTriVerts = 0;
  std::unique_ptr<RVertex3D[]> m_pLineVB;
  int32_t m_ActLineSpace = 0, m_NumLineVerts = 0;
  std::unique_ptr<RVertex3D[]> m_pPointVB;
  int32_t m_ActPointSpace = 0, m_NumPointVerts = 0;
  // The device colour (bit 0 clear) of the vertices without a colour of their own, or 1 for a
  // recording that has none.
  uint32_t m_GlobalColour = 0xFFFFFFFE;
  CVBufferList* m_pTriangleVBuffer = nullptr;
  CVBufferList* m_pLineVBuffer = nullptr;
  CVBufferList* m_pPointVBuffer = nullptr;
};

// Grows an array by k vertices (its capacity doubled until they fit); the first new one.
RVertex3D* GR_Recorder_Grow_Array(std::unique_ptr<RVertex3D[]>& array, int32_t& space,
                                  int32_t& count, int32_t k);
// The vertices in a chain of vertex buffers, each of whole primitives of per vertices; none when
// a buffer cannot be made or filled.
CVBufferList* GR_Recorder_Build_Buffers(const RVertex3D* array, int32_t count, int32_t per);
