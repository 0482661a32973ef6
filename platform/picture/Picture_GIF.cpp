// GIF files through giflib's record reader: every frame composed onto the logical screen with
// its disposal and transparent colour. Transparent screen pixels have alpha 0. The blocks are
// walked first: a GIF whose frames would pass the bound is refused before any is decoded.
#include "platform/picture/Picture_Internal.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadBytes(GifFileType* gif, GifByteType* buf, int len) {
  auto* src = static_cast<Source*>(gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max(len, 0)), src->size - src->pos);
  std::copy_n(src->data + src->pos, n, buf);
  src->pos += n;
  return static_cast<int>(n);
}

struct Rect {
  int left, top, right, bottom;  // clipped to the screen, right and bottom exclusive
};

void ClearRect(std::vector<uint32_t>& canvas, int sw, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    std::fill(canvas.begin() + static_cast<size_t>(y) * sw + r.left,
              canvas.begin() + static_cast<size_t>(y) * sw + r.right, 0u);
}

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

// The frames as the layout counted them: the library reads the same blocks, and holds no more
// than the layout took from the budget for them.
bool ReadFrames(GifFileType* gif, const RGifLayout& layout, std::vector<TPicture>& frames) {
  const int sw = gif->SWidth, sh = gif->SHeight;
  if (sw != layout.width || sh != layout.height) return false;
  const uint64_t screen = static_cast<uint64_t>(sw) * sh;
  std::vector<uint32_t> canvas(screen, 0u), saved;
  std::vector<GifPixelType> raster;
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  int lastdisposal = DISPOSAL_UNSPECIFIED;
  Rect lastrect{0, 0, 0, 0};
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr &&
          DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_ERROR)
        return false;
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
      const GifImageDesc& d = gif->Image;
      if (frames.size() == layout.frames.size() || d.Width <= 0 || d.Height <= 0 || d.Left < 0 ||
          d.Top < 0 || static_cast<uint64_t>(d.Width) * d.Height > layout.raster)
        return false;
      raster.resize(static_cast<size_t>(d.Width) * d.Height);
      if (d.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (int y = start[pass]; y < d.Height; y += step[pass])
            if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * d.Width, d.Width) ==
                GIF_ERROR)
              return false;
      } else {
        for (int y = 0; y < d.Height; ++y)
          if (DGifGetLine(gif, raster.data() + static_cast<size_t>(y) * d.Width, d.Width) ==
              GIF_ERROR)
            return false;
      }

      // What the previous frame left behind.
      if (lastdisposal == DISPOSE_BACKGROUND)
        ClearRect(canvas, sw, lastrect);
      else if (lastdisposal == DISPOSE_PREVIOUS && !saved.empty())
        canvas = saved;
      if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
        if (!layout.previous) return false;
        saved = canvas;
      }

      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      const Rect r{std::min(d.Left, sw), std::min(d.Top, sh), std::min(d.Left + d.Width, sw),
                   std::min(d.Top + d.Height, sh)};
      for (int y = r.top; y < r.bottom; ++y) {
        const GifPixelType* src = raster.data() + static_cast<size_t>(y - d.Top) * d.Width;
        uint32_t* dst = canvas.data() + static_cast<size_t>(y) * sw;
        for (int x = r.left; x < r.right; ++x) {
          const int index = src[x - d.Left];
          if (index == gcb.TransparentColor) continue;
          uint32_t c = 0xFF000000u;
          if (map != nullptr && index < map->ColorCount) {
            const GifColorType& e = map->Colors[index];
            c |= (e.Red << 16) | (e.Green << 8) | e.Blue;
          }
          dst[x] = c;
        }
      }
      frames.push_back(TPicture{sw, sh, canvas});
      lastdisposal = gcb.DisposalMode;
      lastrect = r;
      gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
  } while (type != TERMINATE_RECORD_TYPE);
  return !frames.empty();
}

}  // namespace

bool Picture_GIFLayout(const uint8_t* data, size_t size, RGifLayout& layout,
                       RPictureBudget& budget) {
  if (data == nullptr || size < 13 ||
      (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
    return false;
  layout = RGifLayout{};
  layout.width = data[6] | data[7] << 8;
  layout.height = data[8] | data[9] << 8;
  layout.head = 13 + ColorTableSize(data[10]);
  if (layout.head > size) return false;
  RGifFrameBlocks frame;
  size_t pos = layout.head;
  while (pos < size && data[pos] != 0x3B) {
    const size_t start = pos;
    if (data[pos] == 0x21) {
      if (pos + 2 > size) return false;
      pos += 2;
      if (!SkipSubBlocks(data, size, pos)) return false;
      if (data[start + 1] == 0xF9) {
        frame.control = start;
        frame.control_size = pos - start;
      }
    } else if (data[pos] == 0x2C) {
      if (pos + 10 > size) return false;
      const int w = data[pos + 5] | data[pos + 6] << 8, h = data[pos + 7] | data[pos + 8] << 8;
      pos += 10 + ColorTableSize(data[pos + 9]) + 1;  // descriptor, local table, code size
      if (pos > size || !SkipSubBlocks(data, size, pos)) return false;
      layout.raster = std::max(layout.raster, static_cast<uint64_t>(w) * h);
      // A frame that restores what was before it keeps a copy of the screen.
      if (frame.control_size >= 4 && data[frame.control + 2] >= 1 &&
          ((data[frame.control + 3] >> 2) & 7) == DISPOSE_PREVIOUS)
        layout.previous = true;
      frame.start = start;
      frame.end = pos;
      layout.frames.push_back(frame);
      frame = RGifFrameBlocks{};
    } else {
      return false;
    }
  }
  // Every frame composed, the screen they are composed on (and its copy), and the largest
  // frame's own indices.
  const uint64_t screens = layout.frames.size() + 1 + (layout.previous ? 1 : 0);
  return budget.Take(layout.width, layout.height, screens) && budget.TakePixels(layout.raster);
}

bool Picture_DecodeGIF(const uint8_t* data, size_t size, std::vector<TPicture>& frames,
                       RPictureBudget& budget) {
  RGifLayout layout;
  if (!Picture_GIFLayout(data, size, layout, budget)) return false;
  Source src{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, ReadBytes, &error);
  if (gif == nullptr) return false;
  std::vector<TPicture> out;
  const bool ok = ReadFrames(gif, layout, out);
  DGifCloseFile(gif, &error);
  if (ok) frames = std::move(out);
  return ok;
}
