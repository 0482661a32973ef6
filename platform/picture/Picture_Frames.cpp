// GIF frames one by one: the file is cut into its blocks, and each frame is decoded alone, as a GIF
// of the header, the colour table, the frame's own control extension and its image.
#include "platform/picture/Picture_Frames.h"

#include "platform/picture/Picture_Internal.h"

bool Picture_DecodeGIFFrames(const uint8_t* data, size_t size, std::vector<TPictureFrame>& frames) {
  // The frames are decoded one by one, each on a budget of its own: the whole of them, kept
  // together, is taken from this one first.
  RGifLayout layout;
  RPictureBudget budget;
  if (!Picture_GIFLayout(data, size, layout, budget) || layout.frames.empty()) return false;
  std::vector<TPictureFrame> out;
  std::vector<uint8_t> one;
  for (const RGifFrameBlocks& blocks : layout.frames) {
    one.assign(data, data + layout.head);
    one.insert(one.end(), data + blocks.control, data + blocks.control + blocks.control_size);
    one.insert(one.end(), data + blocks.start, data + blocks.end);
    one.push_back(0x3B);
    std::vector<TPicture> decoded;
    RPictureBudget own;
    if (!Picture_DecodeGIF(one.data(), one.size(), decoded, own) || decoded.size() != 1)
      return false;
    TPictureFrame frame;
    frame.picture = std::move(decoded[0]);
    if (blocks.control_size >= 4 && data[blocks.control + 2] >= 1)
      frame.disposal = (data[blocks.control + 3] >> 2) & 7;
    out.push_back(std::move(frame));
  }
  frames = std::move(out);
  return true;
}

bool Picture_LoadGIFFrames(const std::string& filename, std::vector<TPictureFrame>& frames) {
  std::vector<uint8_t> data;
  return Picture_ReadFile(filename, data) &&
         Picture_DecodeGIFFrames(data.data(), data.size(), frames);
}
