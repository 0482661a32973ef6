// Targa, TIFF, PCX, the portable maps, IFF bitmaps, QOI, WebP, xv thumbnails and SVG through
// SDL_image. The header is read first: a picture larger than the bound, or than its file can
// hold, is refused before SDL_image allocates it. Two of SDL_image's readers are left out: the
// X pixmap one follows a null pointer when a pixel names no colour, and GIMP's takes sizes from
// deep inside the file (names, layers) without a bound.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/picture/Picture_Internal.h"
#include "platform/picture/Picture_Pack.h"

namespace {

struct RPackFormat {
  bool (*header)(const uint8_t* data, size_t size, RPackSize& picture);
  SDL_Surface* (*load)(SDL_RWops* source, const RPackSize& picture);
  bool premultiplied = false;  // the loader gives colours multiplied by their alpha
};

template <SDL_Surface* (*F)(SDL_RWops*)>
SDL_Surface* Plain(SDL_RWops* source, const RPackSize&) {
  return F(source);
}

// A vector picture is drawn at the size its header gives, whatever it says inside.
SDL_Surface* Sized(SDL_RWops* source, const RPackSize& s) {
  return IMG_LoadSizedSVG_RW(source, static_cast<int>(s.width), static_cast<int>(s.height));
}

// In the order they are tried: Targa, which has no signature, last.
const RPackFormat kFormats[] = {
    {Pack_TiffHeader, Plain<IMG_LoadTIF_RW>, true}, {Pack_PcxHeader, Plain<IMG_LoadPCX_RW>},
    {Pack_PnmHeader, Plain<IMG_LoadPNM_RW>},        {Pack_LbmHeader, Plain<IMG_LoadLBM_RW>},
    {Pack_QoiHeader, Plain<IMG_LoadQOI_RW>},        {Pack_WebpHeader, Plain<IMG_LoadWEBP_RW>},
    {Pack_XvHeader, Plain<IMG_LoadXV_RW>},          {Pack_SvgHeader, Sized},
    {Pack_TargaHeader, Plain<IMG_LoadTGA_RW>},
};

// Colours divided by their alpha again.
void Unpremultiply(TPicture& p) {
  for (uint32_t& v : p.pixels) {
    const uint32_t a = v >> 24;
    if (a == 0 || a == 255) continue;
    auto channel = [&](int shift) {
      return std::min<uint32_t>(255, ((v >> shift & 0xFF) * 255 + a / 2) / a) << shift;
    };
    v = a << 24 | channel(16) | channel(8) | channel(0);
  }
}

// The surface's pixels as 0xAARRGGBB, row after row, no larger than the header's size (the IFF
// reader pads the rows of its surfaces to 16 pixels).
bool TakeSurface(SDL_Surface* surface, const RPackSize& size, TPicture& out) {
  if (!Picture_SizeAllowed(surface->w, surface->h)) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  const bool locked = SDL_LockSurface(argb) == 0;
  if (locked) {
    out.width = static_cast<int>(std::min<int64_t>(argb->w, size.width));
    out.height = static_cast<int>(std::min<int64_t>(argb->h, size.height));
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; y++)
      std::memcpy(out.pixels.data() + size_t(y) * out.width,
                  static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
                  size_t(out.width) * 4);
    SDL_UnlockSurface(argb);
  }
  SDL_FreeSurface(argb);
  return locked;
}

}  // namespace

bool Picture_DecodePack(const uint8_t* data, size_t size, TPicture& picture,
                        RPictureBudget& budget) {
  // What libtiff would say about a bad file goes nowhere: the result says it.
  static const bool quiet = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)quiet;
  if (size > INT_MAX) return false;
  for (const RPackFormat& format : kFormats) {
    RPackSize s;
    if (!format.header(data, size, s)) continue;
    // The reader's surface, its copy in our pixel format and the picture, with what the reader
    // holds beside them.
    if (!budget.Take(s.width, s.height, 3) || !budget.TakePixels(s.held) ||
        static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height) > s.most)
      return false;
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!source) return false;
    SDL_Surface* surface = format.load(source, s);
    SDL_RWclose(source);
    if (!surface) return false;
    TPicture out;
    const bool ok = TakeSurface(surface, s, out);
    SDL_FreeSurface(surface);
    if (ok && format.premultiplied) Unpremultiply(out);
    if (ok) picture = std::move(out);
    return ok;
  }
  return false;
}
