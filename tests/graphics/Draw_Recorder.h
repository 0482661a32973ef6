#pragma once
// The textured quads the engine hands the device, read back as corners, colours and textures.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/device/Graphics_Texture.h"
#include "platform/d3d8/D3D8_Testing.h"

struct RRecordedQuad {
  const TD3DTexture* texture;
  RVertexTex v[4];
  // The corners' bounding box, with the half pixel the quads are drawn off by put back.
  double Left() const { return Min(&RVertexTex::x) + 0.5; }
  double Top() const { return Min(&RVertexTex::y) + 0.5; }
  double Right() const { return Max(&RVertexTex::x) + 0.5; }
  double Bottom() const { return Max(&RVertexTex::y) + 0.5; }
  uint32_t Alpha() const { return v[0].color >> 24; }

 private:
  double Min(float RVertexTex::*f) const { return std::min({v[0].*f, v[1].*f, v[2].*f, v[3].*f}); }
  double Max(float RVertexTex::*f) const { return std::max({v[0].*f, v[1].*f, v[2].*f, v[3].*f}); }
};

// Records while it lives.
class DrawRecorder {
 public:
  DrawRecorder() {
    D3D8_Test_RecordDraws([this](const TD3DTestDraw& d) {
      if (d.kind != kPrim_TriangleFan || d.count != 2 || d.fvf != kFVF_VertexTex) return;
      RRecordedQuad q{d.texture, {}};
      std::memcpy(q.v, d.vertices.data(), sizeof q.v);
      quads.push_back(q);
    });
  }
  ~DrawRecorder() { D3D8_Test_RecordDraws(nullptr); }
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  std::vector<RRecordedQuad> quads;
};
