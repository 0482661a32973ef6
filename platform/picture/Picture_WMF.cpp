// Windows metafiles through libwmf's raster device, played onto a white page at 96 pixels per
// inch. A placeable metafile's page is the frame of its header; a plain one's is what it draws.
// The device hands its page over as a PNG file (the picture it would hand over directly it never
// frees), read back by the PNG decoder. The page is opaque: a metafile has no transparency of its
// own.
#include "platform/picture/Picture_WMF_Work.h"

#include <cstdlib>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace {

int Append(void* context, char* buffer, int length) {
  auto* png = static_cast<std::vector<uint8_t>*>(context);
  png->insert(png->end(), buffer, buffer + length);
  return length;
}

constexpr double kPixelsPerInch = 96, kPointsPerInch = 72;

int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
int Signed16(const uint8_t* p) { return static_cast<int16_t>(Le16(p)); }

uint32_t Le32(const uint8_t* p) { return Le16(p) | uint32_t(Le16(p + 2)) << 16; }

// The metafile header of the n bytes at p: its type (in memory or on disk), its size in words and
// its version; its longest record (in words), for which libwmf makes room, lies inside the file.
bool MetaHeader(const uint8_t* p, size_t n) {
  return (Le16(p) == 1 || Le16(p) == 2) && Le16(p + 2) == 9 &&
         (Le16(p + 4) == 0x0100 || Le16(p + 4) == 0x0300) && uint64_t(Le32(p + 12)) * 2 <= n;
}

struct RFrame {
  bool placeable = false;
  double width = 0, height = 0;  // in inches
};

bool Recognise(const uint8_t* d, size_t n, RFrame& frame) {
  constexpr size_t kPlaceable = 22, kHeader = 18;
  if (n >= kPlaceable + kHeader && d[0] == 0xD7 && d[1] == 0xCD && d[2] == 0xC6 && d[3] == 0x9A) {
    const int inch = Le16(d + 14);
    const int w = Signed16(d + 10) - Signed16(d + 6), h = Signed16(d + 12) - Signed16(d + 8);
    if (inch <= 0 || !MetaHeader(d + kPlaceable, n - kPlaceable)) return false;
    frame = {true, std::abs(w) / double(inch), std::abs(h) / double(inch)};
    return true;
  }
  return n >= kHeader && MetaHeader(d, n);
}

bool Play(wmfAPI* api, const RFrame& frame, TPicture& out, RMetafileWork& work) {
  RPictureBudget& budget = *work.budget;
  wmfD_Rect page;
  if (wmf_scan(api, 0, &page) != wmf_E_None) return false;
  double w = 0, h = 0;
  if (frame.placeable) {
    // Page coordinates are points from the frame's top-left corner.
    page.TL.x = page.TL.y = 0;
    page.BR.x = static_cast<float>(frame.width * kPointsPerInch);
    page.BR.y = static_cast<float>(frame.height * kPointsPerInch);
    w = frame.width * kPixelsPerInch;
    h = frame.height * kPixelsPerInch;
  } else {
    w = (page.BR.x - page.TL.x) * kPixelsPerInch / kPointsPerInch;
    h = (page.BR.y - page.TL.y) * kPixelsPerInch / kPointsPerInch;
  }
  if (!(w >= 0.5 && h >= 0.5 && w < 1e9 && h < 1e9)) return false;
  const int64_t pw = static_cast<int64_t>(w + 0.5), ph = static_cast<int64_t>(h + 0.5);
  // The device's page, then the picture read back from it.
  if (static_cast<uint64_t>(pw * ph) > kPictureMaxDrawnPixels || !budget.Take(pw, ph)) return false;
  std::vector<uint8_t> png;
  wmf_gd_t* device = WMF_GD_GetData(api);
  device->type = wmf_gd_png;
  device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
  device->sink.context = &png;
  device->sink.function = Append;
  device->bbox = page;
  device->width = static_cast<unsigned int>(pw);
  device->height = static_cast<unsigned int>(ph);
  work.scale_x = pw / (page.BR.x - page.TL.x);
  work.scale_y = ph / (page.BR.y - page.TL.y);
  work.page = static_cast<uint64_t>(pw * ph);
  if (wmf_play(api, 0, &page) != wmf_E_None || work.over) return false;
  TPicture decoded;
  if (!Picture_DecodePNG(png.data(), png.size(), decoded, budget) || decoded.width != pw ||
      decoded.height != ph)
    return false;
  for (uint32_t& v : decoded.pixels) v |= 0xFF000000u;
  out = std::move(decoded);
  return true;
}

}  // namespace

bool Picture_DecodeWMF(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  RFrame frame;
  if (size > 0x7FFFFFFF || !Recognise(data, size, frame)) return false;
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return false;
  }
  RMetafileWork work;
  work.budget = &budget;
  Picture_CountMetafileWork(api, work);
  TPicture out;
  bool ok = false;
  if (wmf_mem_open(api, const_cast<unsigned char*>(data), static_cast<long>(size)) == wmf_E_None) {
    ok = Play(api, frame, out, work);
    wmf_mem_close(api);
  }
  wmf_api_destroy(api);
  if (ok) picture = std::move(out);
  return ok;
}
