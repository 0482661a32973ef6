// Enhanced metafiles: libemf2svg turns the records into a drawing that librsvg draws onto a white
// page. The page is the frame of the header at 96 pixels per inch, and what the records draw in
// the reference device's units lands where that device's frame maps onto it. Edges are drawn
// without smoothing, as the window system plays a metafile. The page is opaque: a metafile has
// no transparency of its own.
#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/picture/Picture_Internal.h"

namespace {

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
  const int ok =
      emf2svg(reinterpret_cast<char*>(const_cast<uint8_t*>(data)), size, &out, &length, &options);
  std::string svg = ok && out ? std::string(out, length) : std::string();
  std::free(out);
  const size_t root = svg.find("<svg ");
  if (root == std::string::npos) return {};
  svg.insert(root + 5, "shape-rendering=\"crispEdges\" ");
  return svg;
}

// Draws the drawing onto the page: the reference device's frame onto the whole page.
bool Draw(const std::string& svg, const RHeader& h, TPicture& page) {
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (handle == nullptr) return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(page.pixels.data()), CAIRO_FORMAT_ARGB32, page.width,
      page.height, page.width * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Device units per hundredth of a millimetre, along each axis.
  const double ux = h.device_w / (h.mm_w * 100), uy = h.device_h / (h.mm_h * 100);
  const double frame_w = double(h.frame.right - h.frame.left) * ux;
  const double frame_h = double(h.frame.bottom - h.frame.top) * uy;
  const double drawn_w = double(h.bounds.right - h.bounds.left);
  const double drawn_h = double(h.bounds.bottom - h.bounds.top);
  bool ok = true;
  // Nothing drawn, or drawn nowhere: the page alone.
  if (frame_w > 0 && frame_h > 0 && drawn_w > 0 && drawn_h > 0) {
    cairo_scale(cr, page.width / frame_w, page.height / frame_h);
    cairo_translate(cr, double(h.bounds.left) - double(h.frame.left) * ux,
                    double(h.bounds.top) - double(h.frame.top) * uy);
    const RsvgRectangle viewport{0, 0, drawn_w, drawn_h};
    ok = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
  }
  ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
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
