// Each of the device's drawing functions behind one that counts what it would touch, in device
// pixels, from the page's units: a shape's box (at most the page), its outline times the pen's
// stamp, a text's glyphs, a bitmap's pixels and where they go.
#include "platform/picture/Picture_WMF_Work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <libwmf/defs.h>

namespace {

RMetafileWork& Work(wmfAPI* api) { return *static_cast<RMetafileWork*>(api->user_data); }

// Whether the device may go on to touch these pixels, counted.
bool Allow(wmfAPI* api, double pixels) {
  RMetafileWork& work = Work(api);
  if (!work.over && !(pixels <= static_cast<double>(work.left))) work.over = true;
  if (work.over) return false;
  work.left -= static_cast<uint64_t>(pixels);
  return true;
}

double Side(double units, double scale) { return std::abs(units) * scale + 1; }

// The pixels of a's and b's box, at most the page's.
double Box(const RMetafileWork& work, const wmfD_Coord& a, const wmfD_Coord& b) {
  const double pixels = Side(b.x - a.x, work.scale_x) * Side(b.y - a.y, work.scale_y);
  return std::min(pixels, static_cast<double>(work.page));
}

double Around(const RMetafileWork& work, const wmfD_Coord& a, const wmfD_Coord& b) {
  return 2 * (Side(b.x - a.x, work.scale_x) + Side(b.y - a.y, work.scale_y));
}

double Length(const RMetafileWork& work, const wmfD_Coord& a, const wmfD_Coord& b) {
  return std::hypot((b.x - a.x) * work.scale_x, (b.y - a.y) * work.scale_y) + 1;
}

// The pixels the pen stamps at each pixel of an outline; none for the null pen.
double Stamp(const RMetafileWork& work, const wmfDC* dc) {
  const wmfPen* pen = dc->pen;
  if (pen == nullptr || (pen->lopnStyle & PS_STYLE_MASK) == PS_NULL) return 0;
  return std::max(1.0, std::abs(pen->width) * work.scale_x) *
         std::max(1.0, std::abs(pen->height) * work.scale_y);
}

// An outline through the points (closed back to the first one or not), and the fill of a closed
// one: its box, and a crossing of each scan line with each edge.
double Path(const RMetafileWork& work, const wmfDC* dc, const wmfD_Coord* pt, size_t count,
            bool closed) {
  if (count == 0) return 0;
  double length = 0;
  wmfD_Coord low = pt[0], high = pt[0];
  for (size_t i = 0; i < count; i++) {
    if (i + 1 < count || closed) length += Length(work, pt[i], pt[(i + 1) % count]);
    low = {std::min(low.x, pt[i].x), std::min(low.y, pt[i].y)};
    high = {std::max(high.x, pt[i].x), std::max(high.y, pt[i].y)};
  }
  double fill = 0;
  if (closed) fill = Box(work, low, high) + count * Side(high.y - low.y, work.scale_y);
  return length * Stamp(work, dc) + fill;
}

// An ellipse's box, filled or not, with an outline no longer than the box's and the two lines of
// a pie or a chord.
double Arc(const RMetafileWork& work, const wmfDrawArc_t* arc, bool filled) {
  const double outline = Around(work, arc->TL, arc->BR) * 1.5;
  return outline * Stamp(work, arc->dc) + (filled ? Box(work, arc->TL, arc->BR) : 0);
}

void FloodInterior(wmfAPI* api, wmfFlood_t* flood) {
  if (Allow(api, Work(api).page)) Work(api).device.flood_interior(api, flood);
}
void FloodExterior(wmfAPI* api, wmfFlood_t* flood) {
  if (Allow(api, Work(api).page)) Work(api).device.flood_exterior(api, flood);
}
void DrawPixel(wmfAPI* api, wmfDrawPixel_t* pixel) {
  if (Allow(api, 1)) Work(api).device.draw_pixel(api, pixel);
}
void DrawPie(wmfAPI* api, wmfDrawArc_t* arc) {
  if (Allow(api, Arc(Work(api), arc, true))) Work(api).device.draw_pie(api, arc);
}
void DrawChord(wmfAPI* api, wmfDrawArc_t* arc) {
  if (Allow(api, Arc(Work(api), arc, true))) Work(api).device.draw_chord(api, arc);
}
void DrawArc(wmfAPI* api, wmfDrawArc_t* arc) {
  if (Allow(api, Arc(Work(api), arc, false))) Work(api).device.draw_arc(api, arc);
}
void DrawEllipse(wmfAPI* api, wmfDrawArc_t* arc) {
  if (Allow(api, Arc(Work(api), arc, true))) Work(api).device.draw_ellipse(api, arc);
}
void DrawLine(wmfAPI* api, wmfDrawLine_t* line) {
  const RMetafileWork& work = Work(api);
  if (Allow(api, Length(work, line->from, line->to) * Stamp(work, line->dc)))
    work.device.draw_line(api, line);
}
void PolyLine(wmfAPI* api, wmfPolyLine_t* poly) {
  if (Allow(api, Path(Work(api), poly->dc, poly->pt, poly->count, false)))
    Work(api).device.poly_line(api, poly);
}
void DrawPolygon(wmfAPI* api, wmfPolyLine_t* poly) {
  if (Allow(api, Path(Work(api), poly->dc, poly->pt, poly->count, true)))
    Work(api).device.draw_polygon(api, poly);
}
void DrawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly) {
  double pixels = 0;
  for (size_t i = 0; i < poly->npoly; i++)
    pixels += Path(Work(api), poly->dc, poly->pt[i], poly->count[i], true);
  if (Allow(api, pixels)) Work(api).device.draw_polypolygon(api, poly);
}
void DrawRectangle(wmfAPI* api, wmfDrawRectangle_t* rect) {
  const RMetafileWork& work = Work(api);
  const double pixels =
      Around(work, rect->TL, rect->BR) * Stamp(work, rect->dc) + Box(work, rect->TL, rect->BR);
  if (Allow(api, pixels)) work.device.draw_rectangle(api, rect);
}
void RopDraw(wmfAPI* api, wmfROP_Draw_t* rop) {
  if (Allow(api, Box(Work(api), rop->TL, rop->BR))) Work(api).device.rop_draw(api, rop);
}
void BmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
  const RMetafileWork& work = Work(api);
  const wmfD_Coord to = {static_cast<float>(draw->pt.x + draw->crop.w * draw->pixel_width),
                         static_cast<float>(draw->pt.y + draw->crop.h * draw->pixel_height)};
  if (draw->bmp.data != nullptr && Allow(api, Box(work, draw->pt, to)))
    work.device.bmp_draw(api, draw);
}
void BmpFree(wmfAPI* api, wmfBMP* bmp) {
  if (bmp->data != nullptr) Work(api).device.bmp_free(api, bmp);
}
// A bitmap is read when it is drawn and let go after: it is held with the page, within what the
// budget has left, and its reading counts its pixels. One whose header gives no pixels is not read
// (nor would the device read it).
void BmpRead(wmfAPI* api, wmfBMP_Read_t* read) {
  const RMetafileWork& work = Work(api);
  int64_t width = 0, height = 0;
  if (read->length < 0 ||
      !Picture_DibSize(read->buffer, static_cast<size_t>(read->length), width, height))
    return;
  RPictureBudget held = *work.budget;
  if (!held.Take(width, height)) {
    Work(api).over = true;
    return;
  }
  if (Allow(api, static_cast<double>(width) * static_cast<double>(height)))
    work.device.bmp_read(api, read);
}
void DrawText(wmfAPI* api, wmfDrawText_t* text) {
  const RMetafileWork& work = Work(api);
  const double height = Side(text->font_height, work.scale_y);
  const double glyph = height * Side(text->font_height * text->font_ratio, work.scale_x);
  if (Allow(api, glyph * (text->str ? std::strlen(text->str) : 0)))
    work.device.draw_text(api, text);
}
void RegionFrame(wmfAPI* api, wmfPolyRectangle_t* region) {
  const RMetafileWork& work = Work(api);
  const wmfD_Coord border = {region->width, region->height};
  double pixels = 0;
  for (size_t i = 0; i < region->count; i++) {
    const wmfD_Coord a = {region->TL[i].x - border.x, region->TL[i].y - border.y};
    const wmfD_Coord b = {region->BR[i].x + border.x, region->BR[i].y + border.y};
    pixels += Box(work, a, b);
  }
  if (Allow(api, pixels)) work.device.region_frame(api, region);
}
void RegionPaint(wmfAPI* api, wmfPolyRectangle_t* region) {
  double pixels = 0;
  for (size_t i = 0; i < region->count; i++) pixels += Box(Work(api), region->TL[i], region->BR[i]);
  if (Allow(api, pixels)) Work(api).device.region_paint(api, region);
}

}  // namespace

void Picture_CountMetafileWork(wmfAPI* api, RMetafileWork& work) {
  auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
  work.device = *functions;
  api->user_data = &work;
  functions->flood_interior = FloodInterior;
  functions->flood_exterior = FloodExterior;
  functions->draw_pixel = DrawPixel;
  functions->draw_pie = DrawPie;
  functions->draw_chord = DrawChord;
  functions->draw_arc = DrawArc;
  functions->draw_ellipse = DrawEllipse;
  functions->draw_line = DrawLine;
  functions->poly_line = PolyLine;
  functions->draw_polygon = DrawPolygon;
  functions->draw_polypolygon = DrawPolyPolygon;
  functions->draw_rectangle = DrawRectangle;
  functions->rop_draw = RopDraw;
  functions->bmp_draw = BmpDraw;
  functions->bmp_read = BmpRead;
  functions->bmp_free = BmpFree;
  functions->draw_text = DrawText;
  functions->region_frame = RegionFrame;
  functions->region_paint = RegionPaint;
}
