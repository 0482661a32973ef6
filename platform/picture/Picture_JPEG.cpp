// JPEG files through libjpeg(-turbo); errors jump back out of the library.
#include "platform/picture/Picture_Internal.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  bool truncated;
};

[[noreturn]] void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
// Warnings stay quiet; data ending early (the library pads it with grey) counts as a failure.
void OnMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  if (level < 0 && err->base.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// Everything that longjmp may skip lives outside this function's frame.
bool Decode(jpeg_decompress_struct& info, ErrorManager& err, const uint8_t* data, size_t size,
            TPicture& out, std::vector<uint8_t>& row, RPictureBudget& budget) {
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (!budget.Take(info.image_width, info.image_height)) return false;
  // What the library holds beside the picture (a progressive file's coefficients for the whole
  // picture) comes out of the rest; past it, the library stops with an error (it has no backing
  // store), and 0 would mean no bound at all.
  info.mem->max_memory_to_use = static_cast<long>(std::max<uint64_t>(budget.left * 4, 1));
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  if (w != static_cast<int>(info.image_width) || h != static_cast<int>(info.image_height))
    return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  row.resize(static_cast<size_t>(w) * 4);
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW line = row.data();
    if (jpeg_read_scanlines(&info, &line, 1) != 1) return false;
    uint32_t* dst = out.pixels.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = row.data() + x * 4;
      if (cmyk) {  // stored inverted, as Adobe writes it
        const uint32_t k = p[3];
        dst[x] =
            0xFF000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
      } else {
        dst[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
      }
    }
  }
  if (err.truncated) return false;
  jpeg_finish_decompress(&info);
  return !err.truncated;
}

}  // namespace

bool Picture_DecodeJPEG(const uint8_t* data, size_t size, TPicture& picture,
                        RPictureBudget& budget) {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  TPicture out;
  std::vector<uint8_t> row;
  const bool ok = Decode(info, err, data, size, out, row, budget);
  jpeg_destroy_decompress(&info);
  if (ok) picture = std::move(out);
  return ok;
}
