// PNG files through libpng's simplified reader, straight into blue, green, red, alpha bytes.
#include "platform/picture/Picture_Internal.h"

#include <png.h>

bool Picture_DecodePNG(const uint8_t* data, size_t size, TPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (!Picture_SizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  TPicture out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // A bad chunk or truncated data frees the image and returns 0.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return false;
  picture = std::move(out);
  return true;
}
