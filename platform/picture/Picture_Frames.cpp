// GIF frames one by one: the file is cut into its blocks, and each frame is decoded alone, as a GIF
// of the header, the colour table, the frame's own control extension and its image.
#include "platform/picture/Picture_Frames.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/picture/Picture_Internal.h"

namespace {

// Moves pos past a run of data sub-blocks and their terminator; false when the data ends first.
bool SkipSubBlocks(const uint8_t* data, size_t size, size_t& pos) {
  while (pos < size) {
    const size_t n = data[pos++];
    if (n == 0) return true;
    pos += n;
  }
  return false;
}

size_t ColorTableSize(uint8_t packed) { return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0; }

}  // namespace

bool Picture_DecodeGIFFrames(const uint8_t* data, size_t size, std::vector<TPictureFrame>& frames) {
  if (data == nullptr || size < 13 ||
      (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
    return false;
  const int sw = data[6] | data[7] << 8, sh = data[8] | data[9] << 8;
  if (!Picture_SizeAllowed(sw, sh)) return false;
  const size_t head = 13 + ColorTableSize(data[10]);
  if (head > size) return false;

  std::vector<TPictureFrame> out;
  std::vector<uint8_t> one;
  size_t control = 0, control_size = 0;  // the last graphic control extension, 0 when none
  size_t pos = head;
  while (pos < size && data[pos] != 0x3B) {
    const size_t start = pos;
    if (data[pos] == 0x21) {
      if (pos + 2 > size) return false;
      pos += 2;
      if (!SkipSubBlocks(data, size, pos)) return false;
      if (data[start + 1] == 0xF9) {
        control = start;
        control_size = pos - start;
      }
    } else if (data[pos] == 0x2C) {
      if (pos + 10 > size) return false;
      pos += 10 + ColorTableSize(data[pos + 9]) + 1;  // descriptor, local table, code size
      if (pos > size || !SkipSubBlocks(data, size, pos)) return false;
      if ((out.size() + 1) * static_cast<uint64_t>(sw) * sh > kPictureMaxPixels) return false;
      one.assign(data, data + head);
      if (control_size > 0) one.insert(one.end(), data + control, data + control + control_size);
      one.insert(one.end(), data + start, data + pos);
      one.push_back(0x3B);
      std::vector<TPicture> decoded;
      if (!Picture_DecodeGIF(one.data(), one.size(), decoded) || decoded.size() != 1) return false;
      TPictureFrame frame;
      frame.picture = std::move(decoded[0]);
      if (control_size >= 4 && data[control + 2] >= 1) frame.disposal = (data[control + 3] >> 2) & 7;
      out.push_back(std::move(frame));
      control = control_size = 0;
    } else {
      return false;
    }
  }
  if (out.empty()) return false;
  frames = std::move(out);
  return true;
}

bool Picture_LoadGIFFrames(const std::string& filename, std::vector<TPictureFrame>& frames) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return false;
  return Picture_DecodeGIFFrames(data.data(), data.size(), frames);
}
