// Batches stream through buffers that grow and start again when full, frame after frame.
#include "tests/d3d8/D3D8_Fixture.h"

namespace {

// A colour of its own for every pixel and frame.
uint32_t ColourOf(int pixel, int frame) {
  return 0xFF000000u | ((static_cast<uint32_t>(pixel) * 2654435761u + frame * 40503u) >> 8);
}

TEST_F(D3D8Test, BatchesLargerThanTheStreamAndAfterItStartsAgainDrawEveryQuad) {
  constexpr int kW = 320, kQuads = 60000;  // one batch of more bytes than the stream first holds
  for (int frame = 0; frame < 3; frame++) {
    device->Clear(0, nullptr, kClear_Target, 0xFF000000, 1.0f, 0);
    for (int i = 0; i < kQuads; i++)
      Quad(i % kW, i / kW, i % kW + 1, i / kW + 1, ColourOf(i, frame));
    // Small batches behind it, each cut off from the last by a change of state.
    for (int i = kQuads; i < kQuads + 8; i++) {
      device->SetRenderState(kRS_ShadeMode, i % 2 ? kShade_Flat : kShade_Gouraud);
      Quad(i % kW, i / kW, i % kW + 1, i / kW + 1, ColourOf(i, frame));
    }
    device->EndScene();
    const std::vector<uint32_t> pixels = ReadBack(0, 0, kW, (kQuads + 8) / kW + 1);
    for (int i = 0; i < kQuads + 8; i++)
      ASSERT_EQ(pixels[size_t(i)], ColourOf(i, frame)) << "pixel " << i << " of frame " << frame;
    device->Present(nullptr, nullptr, nullptr, nullptr);
    device->BeginScene();
  }
}

}  // namespace
