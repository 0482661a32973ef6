// Enhanced metafiles: libemf2svg turns the records into a drawing that librsvg draws onto a white
// page. The page is the frame of the header at 96 pixels per inch, and what the records draw in
// the reference device's units lands where that device's frame maps onto it. Edges are drawn
// without smoothing, as the window system plays a metafile. The page is opaque: a metafile has
// no transparency of its own. These libraries (and the many they stand on) are opened the first
// time a metafile is decoded.
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/picture/Picture_Internal.h"
#include "platform/sharedlib/SharedLib.h"

namespace {

struct REmf2Svg {
  CSharedLib lib{"libemf2svg.so.1"};
  SHAREDLIB_FUNCTION(lib, emf2svg);
};
struct RRsvg {
  CSharedLib lib{"librsvg-2.so.2"};
  SHAREDLIB_FUNCTION(lib, rsvg_handle_new_from_data);
  SHAREDLIB_FUNCTION(lib, rsvg_handle_render_document);
};
struct RCairo {
  CSharedLib lib{"libcairo.so.2"};
  SHAREDLIB_FUNCTION(lib, cairo_image_surface_create_for_data);
  SHAREDLIB_FUNCTION(lib, cairo_create);
  SHAREDLIB_FUNCTION(lib, cairo_set_source_rgb);
  SHAREDLIB_FUNCTION(lib, cairo_paint);
  SHAREDLIB_FUNCTION(lib, cairo_scale);
  SHAREDLIB_FUNCTION(lib, cairo_translate);
  SHAREDLIB_FUNCTION(lib, cairo_status);
  SHAREDLIB_FUNCTION(lib, cairo_destroy);
  SHAREDLIB_FUNCTION(lib, cairo_surface_finish);
  SHAREDLIB_FUNCTION(lib, cairo_surface_destroy);
};
struct RGObjectUnref {
  CSharedLib lib{"libgobject-2.0.so.0"};
  SHAREDLIB_FUNCTION(lib, g_object_unref);
};

// Whether all of them opened (on the first call).
bool EmfLibrariesOpen() {
  return SharedLib_Load<REmf2Svg>() && SharedLib_Load<RRsvg>() && SharedLib_Load<RCairo>() &&
         SharedLib_Load<RGObjectUnref>();
}

// One of them, once EmfLibrariesOpen() has said they are there.
template <class T>
const T& Lib() {
  return *SharedLib_Load<T>();
}

constexpr double kPixelsPerInch = 96, kHundredthsPerInch = 2540;
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr size_t kHeader = 88;

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct RRect {
  int64_t left, top, right, bottom;
};
RRect ReadRect(const uint8_t* p) { return {Le32(p), Le32(p + 4), Le32(p + 8), Le32(p + 12)}; }

// What the header says: the drawn extent in device units, the frame in hundredths of a
// millimetre, and the reference device's size in pixels and millimetres.
struct RHeader {
  RRect bounds, frame;
  double device_w, device_h, mm_w, mm_h;
};

bool ReadHeader(const uint8_t* d, size_t n, RHeader& h) {
  if (n < kHeader || Le32(d) != 1 || Le32(d + 4) < static_cast<int32_t>(kHeader) ||
      static_cast<uint32_t>(Le32(d + 40)) != kSignature)
    return false;
  h = {ReadRect(d + 8),      ReadRect(d + 24),     double(Le32(d + 72)),
       double(Le32(d + 76)), double(Le32(d + 80)), double(Le32(d + 84))};
  return h.device_w > 0 && h.device_h > 0 && h.mm_w > 0 && h.mm_h > 0;
}

// Rounds as the window system's multiply-and-divide does: half away from zero.
int64_t Pixels(int64_t hundredths) {
  return static_cast<int64_t>(
      std::llround(double(hundredths) * kPixelsPerInch / kHundredthsPerInch));
}

// The drawing, its edges unsmoothed; empty when the records do not hold together.
std::string Drawing(const uint8_t* data, size_t size) {
  generatorOptions options{};
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  // The converter takes its input as writable but only reads it.
  const int ok = Lib<REmf2Svg>().emf2svg(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), size,
                                         &out, &length, &options);
  std::string svg = ok && out ? std::string(out, length) : std::string();
  std::free(out);
  const size_t root = svg.find("<svg ");
  if (root == std::string::npos) return {};
  svg.insert(root + 5, "shape-rendering=\"crispEdges\" ");
  return svg;
}

// Draws the drawing onto the page: the reference device's frame onto the whole page.
bool Draw(const std::string& svg, const RHeader& h, TPicture& page) {
  const RCairo& c = Lib<RCairo>();
  const RRsvg& rsvg = Lib<RRsvg>();
  RsvgHandle* handle = rsvg.rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                      svg.size(), nullptr);
  if (handle == nullptr) return false;
  cairo_surface_t* surface = c.cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(page.pixels.data()), CAIRO_FORMAT_ARGB32, page.width,
      page.height, page.width * 4);
  cairo_t* cr = c.cairo_create(surface);
  c.cairo_set_source_rgb(cr, 1, 1, 1);
  c.cairo_paint(cr);
  // Device units per hundredth of a millimetre, along each axis.
  const double ux = h.device_w / (h.mm_w * 100), uy = h.device_h / (h.mm_h * 100);
  const double frame_w = double(h.frame.right - h.frame.left) * ux;
  const double frame_h = double(h.frame.bottom - h.frame.top) * uy;
  const double drawn_w = double(h.bounds.right - h.bounds.left);
  const double drawn_h = double(h.bounds.bottom - h.bounds.top);
  bool ok = true;
  // Nothing drawn, or drawn nowhere: the page alone.
  if (frame_w > 0 && frame_h > 0 && drawn_w > 0 && drawn_h > 0) {
    c.cairo_scale(cr, page.width / frame_w, page.height / frame_h);
    c.cairo_translate(cr, double(h.bounds.left) - double(h.frame.left) * ux,
                      double(h.bounds.top) - double(h.frame.top) * uy);
    const RsvgRectangle viewport{0, 0, drawn_w, drawn_h};
    ok = rsvg.rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  }
  ok = ok && c.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  c.cairo_destroy(cr);
  c.cairo_surface_finish(surface);
  c.cairo_surface_destroy(surface);
  Lib<RGObjectUnref>().g_object_unref(handle);
  for (uint32_t& v : page.pixels) v |= 0xFF000000u;
  return ok;
}

}  // namespace

bool Picture_DecodeEMF(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  RHeader h;
  if (!ReadHeader(data, size, h)) return false;
  const int64_t w = Pixels(h.frame.right - h.frame.left);
  const int64_t ht = Pixels(h.frame.bottom - h.frame.top);
  // The page, and the surfaces librsvg draws groups on before it lays them onto the page.
  if (w <= 0 || ht <= 0 || uint64_t(w) * uint64_t(ht) > kPictureMaxDrawnPixels ||
      !budget.Take(w, ht, 2))
    return false;
  if (!EmfLibrariesOpen()) return false;
  const std::string svg = Drawing(data, size);
  if (svg.empty()) return false;
  TPicture page;
  page.width = static_cast<int>(w);
  page.height = static_cast<int>(ht);
  page.pixels.assign(static_cast<size_t>(w * ht), 0u);
  if (!Draw(svg, h, page)) return false;
  picture = std::move(page);
  return true;
}
