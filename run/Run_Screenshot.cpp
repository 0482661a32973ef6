/*
 * Turns a picture into an image file, its format chosen by the name given. The snapshot entry
 * point grabs the screen and hands ownership of the picture to the save function, which frees it
 * on return.
 */
#include "run/Run_Screenshot.h"

#include <cctype>
#include <string_view>

#include "code/Code_Error.h"
#include "graphics/device/Graphics_D3D.h"
#include "platform/filename/FileWrite.h"
#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_PNG.h"

namespace {

bool HasPngExtension(const std::string& fname) {
  if (fname.size() < 4) return false;
  std::string ext = fname.substr(fname.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // signed char holds for bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png";
}

}  // namespace

void Screen_SaveImage(const std::string& fname, const std::string& path,
                      std::unique_ptr<TPicture> shot, bool keep_alpha) {
  if (!shot) return;
  if (HasPngExtension(fname)) {
    // Sets the top byte of each pixel, so 0x00123456 becomes 0xFF123456 and the colour bits stay.
    if (!keep_alpha)
      for (uint32_t& pixel : shot->pixels) pixel |= 0xFF000000u;
    BM32_PNG_SaveToFile(path, shot->pixels.data(), shot->width, shot->height);
    return;
  }
  std::vector<uint8_t> bmp = Picture_EncodeBMP(*shot);
  if (bmp.empty()) return;
  File_WriteWhole(path, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
}

void Screen_SaveSnapshot(const std::string& fname) {
  if (fname.empty()) {
    Code_Error_Runtime("Trying to save screen to empty image file name.", false);
    return;
  }
  Screen_SaveImage(fname, fname, GR_D3D_Grab_Screen());
}
