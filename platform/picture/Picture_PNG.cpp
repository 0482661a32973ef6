// PNG files through libpng's reader. Every colour type is expanded to red, green, blue and alpha
// (palette, small grey depths and the transparency chunk included, interlacing undone by the
// library): at 8 bits straight into the pixels, at 16 bits into samples that are reduced to 8
// bits here. Colours are brought from the file's gamma to sRGB. Errors jump back out of the
// library.
#include "platform/picture/Picture_Internal.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "data ends early");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

constexpr size_t kSampleBytes = 8;  // a 16-bit pixel: red, green, blue, alpha, high byte first

uint32_t Reduce(const png_byte* p) { return ((p[0] << 8 | p[1]) * 255u + 32767u) / 65535u; }

void ReduceRow(const png_byte* p, uint32_t* out, png_uint_32 w) {
  for (png_uint_32 x = 0; x < w; ++x, p += kSampleBytes)
    out[x] = Reduce(p + 6) << 24 | Reduce(p) << 16 | Reduce(p + 2) << 8 | Reduce(p + 4);
}

// Everything that longjmp may skip lives outside this function's frame.
bool Decode(png_structp png, png_infop info, std::vector<png_byte>& raw,
            std::vector<png_bytep>& rows, TPicture& out, RPictureBudget& budget) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The library refuses a larger header itself, before it makes room for rows.
  png_set_user_limits(png, static_cast<png_uint_32>(budget.side),
                      static_cast<png_uint_32>(budget.side));
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const bool wide = png_get_bit_depth(png, info) == 16;
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // The picture, and at 16 bits of an interlaced one its samples: 8 bytes, two pixels' worth.
  if (!budget.Take(w, h, wide && interlaced ? 3 : 1)) return false;
  png_set_expand(png);
  if (!wide) png_set_bgr(png);  // blue, green, red, alpha: a pixel's bytes in memory
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = static_cast<size_t>(w) * (wide ? kSampleBytes : 4);
  if (png_get_rowbytes(png, info) != stride) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.pixels.resize(static_cast<size_t>(w) * h);
  if (!wide) {
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
      rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + y * w);
    png_read_image(png, rows.data());
    return true;
  }
  // 16 bits row by row, unless the passes of an interlaced picture each add to every row.
  raw.resize(passes > 1 ? stride * h : stride);
  if (passes > 1) {
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = raw.data() + y * stride;
    png_read_image(png, rows.data());
  }
  for (png_uint_32 y = 0; y < h; ++y) {
    if (passes == 1) png_read_row(png, raw.data(), nullptr);
    ReduceRow(raw.data() + (passes > 1 ? y * stride : 0),
              out.pixels.data() + static_cast<size_t>(y) * w, w);
  }
  return true;
}

}  // namespace

bool Picture_DecodePNG(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source src{data, size, 0};
  png_set_read_fn(png, &src, ReadBytes);
  std::vector<png_byte> raw;
  std::vector<png_bytep> rows;
  TPicture out;
  const bool ok = Decode(png, info, raw, rows, out, budget);
  png_destroy_read_struct(&png, &info, nullptr);
  if (ok) picture = std::move(out);
  return ok;
}
