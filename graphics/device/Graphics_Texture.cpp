/*
 * Keeps the table of textures and draws them as quads of two triangles. Creating finds a free row,
 * asks D3DX which size the device accepts and records both that size and the picture's own, as the
 * picture may fill only part of its texture. Calls that draw by id work out corners, texture
 * coordinates and packed colours, and all of them end in GR_Texture_Draw_Quad_Colors, which fills
 * the shared quad and draws it at once. An id that doesn't exist is skipped, and a freed id can
 * later stand for a new texture.
 */
#include "graphics/device/Graphics_Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_D3DX8.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Support_Round.h"
#include "runner/foundation/Support_Various.h"

namespace {

// The one vertex array of every quad: the file's own, as each quad fills and draws it in one call
// and nothing is kept from one call to the next.
RVertexTex quad[4];

// The most tiles one tiled drawing lays on the target; one that needs more draws none.
constexpr double kMostTiles = 1 << 20;

// The first free row, the table grown by one when there is none.
int FindRow(const char* routine) {
  // The row is returned without being marked as used, so a creation that fails later leaves it
  // free. Growing may move the rows, so the creating functions take their reference after this
  // call.
  RDevice& d = Device();
  Trace_Log(std::string(routine) + " :: Find an empty index");
  for (int i = 0; i < d.GR_Texture_Count; i++)
    if (!d.GR_Texture_List[i].used) return i;
  d.GR_Texture_List.emplace_back();
  return d.GR_Texture_Count++;
}

void ReleaseRow(RTexture& row) {
  if (row.tex) row.tex->Release();
  row.tex = nullptr;
}

// The device must exist; GR_Texture_Draw_Quad_Colors checks that before it fills the quad. A null
// texture draws the vertex colours alone.
void DrawFan(TD3DTexture* texture) {
  RDevice& d = Device();
  // Clamping keeps filtering at a quad's edge from mixing in texels from the opposite side of the
  // texture. The setting stays on the device afterwards.
  d.GR_D3D_Device->SetTextureStageState(0, kTSS_AddressU, kAddr_Clamp);
  d.GR_D3D_Device->SetTextureStageState(0, kTSS_AddressV, kAddr_Clamp);
  d.GR_D3D_Device->SetTexture(0, texture);
  d.GR_D3D_Device->SetVertexShader(kFVF_VertexTex);
  d.GR_D3D_Device->DrawPrimitiveUP(kPrim_TriangleFan, 2, quad, sizeof(RVertexTex));
}

void SetVertex(int k, double x, double y, uint32_t colour, double u, double v) {
  quad[k] = {static_cast<float>(x),
             static_cast<float>(y),
             static_cast<float>(Device().GR_3D_Depth),
             colour,
             static_cast<float>(u),
             static_cast<float>(v)};
}

// Four corner offsets (l, t)-(r, b) from the anchor (x, y), turned by angle, as one quad.
void DrawTurned(const RTexture& t, double x, double y, double l, double top, double r, double b,
                double angle, const uint32_t colours[4], double u1, double v1, double u2,
                double v2) {
  // Angles are in radians. Under 0.001 the corners are used as they are, without sine and cosine,
  // so unturned pictures keep their exact edges.
  if (std::fabs(angle) < 0.001) {
    GR_Texture_Draw_Quad_Colors(t.tex, colours[0], colours[1], colours[2], colours[3], x + l,
                                y + top, x + r, y + top, x + r, y + b, x + l, y + b, u1, v1, u2,
                                v2);
    return;
  }
  double c = std::cos(angle), s = std::sin(angle);
  // y grows downwards, so a positive angle turns anticlockwise on the screen: at a quarter turn
  // the offset (10, 0) becomes (0, -10).
  auto px = [&](double dx, double dy) { return x + dx * c + dy * s; };
  auto py = [&](double dx, double dy) { return y - dx * s + dy * c; };
  GR_Texture_Draw_Quad_Colors(t.tex, colours[0], colours[1], colours[2], colours[3], px(l, top),
                              py(l, top), px(r, top), py(r, top), px(r, b), py(r, b), px(l, b),
                              py(l, b), u1, v1, u2, v2);
}

// The first tile of a row or column: on the grid through the rounded position, the last one that
// starts before the area when tiled (the grid's tile at or below 0 when the area starts lower).
double TileStart(double position, int size, bool tiled, double area_start) {
  double i = Round_Int32(position);
  if (!tiled) return i;
  // Position 70 with size 32 leaves 6, which steps back to -26, so the first tile starts at or
  // before 0.
  i = std::fmod(i, size);
  if (i > 0) i -= size;
  // Whole tiles that end before the area are skipped. From -26 with size 32 and an area starting
  // at 100, three steps lead to 70, whose tile ends at 102.
  if (i + size < area_start) i += std::ceil((area_start - size - i) / size) * size;
  return i;
}

// The tiles from start on, size apart, that begin before end: one at most when not tiled.
double TileCount(double start, int size, bool tiled, double end) {
  // Written as a negated test so that a value that is not a number also gives no tiles.
  if (!(start < end)) return 0;
  // From -26 to 200 with size 32 there are 8 tiles, the last starting at 198. The count stays a
  // double, as a huge area could exceed an int.
  return tiled ? std::ceil((end - start) / size) : 1;
}

}  // namespace

// Releases the textures before the table forgets them. Every id handed out earlier stops existing,
// and numbering starts again at 0.
void GR_Texture_Init() {
  RDevice& d = Device();
  for (RTexture& row : d.GR_Texture_List) ReleaseRow(row);
  d.GR_Texture_List.clear();
  d.GR_Texture_Count = 0;
}

// Wraps the pixels in a TGA image in memory and lets D3DX make the texture from it. pixels must
// hold w * h * 4 bytes, blue first and alpha last, with the top row first.
int GR_Texture_Create_And_Fill(int w, int h, const uint8_t* pixels) {
  RDevice& d = Device();
  // The TGA header stores each side in 16 bits, so a larger one can't be described.
  if (!d.GR_D3D_Device || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return -1;
  int id = FindRow("GR_Texture_Create_And_Fill");
  Trace_Log("GR_Texture_Create_And_Fill :: Found an empty index id=" + std::to_string(id));
  Trace_Log("GR_Texture_Create_And_Fill :: Check Texture Requirements w=" + std::to_string(w) +
            " h=" + std::to_string(h));
  // D3DX may change these to what the device supports: where only powers of two work, 100 by 50
  // becomes 128 by 64.
  uint32_t wt = w, ht = h, levels = 1, format = kFmt_A8R8G8B8;
  if (D3D_Failed(D3DXCheckTextureRequirements(d.GR_D3D_Device, &wt, &ht, &levels, 0, &format,
                                              kPool_Managed)))
    return -1;
  RTexture& row = d.GR_Texture_List[id];
  ReleaseRow(row);
  // An uncompressed true-colour image, first row at the top.
  std::vector<uint8_t> tga(18 + size_t(w) * h * 4, 0);
  tga[2] = 2;
  auto put16 = [&](int at, int v) {
    // Low byte first, as TGA wants: 300 is stored as 0x2C, 0x01.
    tga[at] = v & 0xFF;
    tga[at + 1] = (v >> 8) & 0xFF;
  };
  put16(8, w);
  put16(10, h);
  put16(12, w);
  put16(14, h);
  tga[16] = 32;
  tga[17] = 32;
  std::memcpy(tga.data() + 18, pixels, size_t(w) * h * 4);
  Trace_Log("GR_Texture_Create_And_Fill :: D3DXCreateTextureFromFileInMemoryEx w=" +
            std::to_string(wt) + " h=" + std::to_string(ht));
  TD3DTexture* texture = nullptr;
  TD3DResult r = D3DXCreateTextureFromFileInMemoryEx(
      d.GR_D3D_Device, tga.data(), static_cast<uint32_t>(tga.size()), wt, ht, 1, 0, kFmt_A8R8G8B8,
      kPool_Managed, 1, 1, 0, nullptr, nullptr, &texture);
  if (D3D_Failed(r)) return -1;
  // Filled in only after success; until then the row counts as free.
  row = {texture, w, h, static_cast<int32_t>(wt), static_cast<int32_t>(ht), true};
  return id;
}

int GR_Texture_Create_Empty(int w, int h, bool render_target) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device || w <= 0 || h <= 0) return -1;
  int id = FindRow("GR_Texture_Create_Empty");
  Trace_Log(render_target ? "GR_Texture_Create_Empty :: Render Target"
                          : "GR_Texture_Create_Empty :: Texture");
  Trace_Log("GR_Texture_Create_Empty :: Found an empty index id=" + std::to_string(id));
  Trace_Log("GR_Texture_Create_Empty :: Check Texture Requirements w=" + std::to_string(w) +
            " h=" + std::to_string(h));
  uint32_t usage = render_target ? uint32_t{kUsage_RenderTarget} : 0u;
  // Direct3D allows render targets only in the default pool, whose contents don't survive a device
  // reset, so they must be released before one. Managed textures are restored by Direct3D itself.
  uint32_t pool = render_target ? uint32_t{kPool_Default} : uint32_t{kPool_Managed};
  uint32_t wt = w, ht = h, levels = 1, format = kFmt_A8R8G8B8;
  if (D3D_Failed(
          D3DXCheckTextureRequirements(d.GR_D3D_Device, &wt, &ht, &levels, usage, &format, pool)))
    return -1;
  RTexture& row = d.GR_Texture_List[id];
  ReleaseRow(row);
  Trace_Log("GR_Texture_Create_Empty :: D3DXCreateTexture w=" + std::to_string(wt) +
            " h=" + std::to_string(ht));
  TD3DTexture* texture = nullptr;
  if (D3D_Failed(
          D3DXCreateTexture(d.GR_D3D_Device, wt, ht, 1, usage, kFmt_A8R8G8B8, pool, &texture)))
    return -1;
  row = {texture, w, h, static_cast<int32_t>(wt), static_cast<int32_t>(ht), true};
  Trace_Log("GR_Texture_Create_Empty :: Finished");
  return id;
}

int GR_Texture_Create_From_Bitmap(const TBitmap32* bitmap) {
  // A missing bitmap gives -1, like the other failures.
  if (!bitmap) return -1;
  return GR_Texture_Create_And_Fill(bitmap->Width(), bitmap->Height(),
                                    reinterpret_cast<const uint8_t*>(bitmap->Data()));
}

int GR_Texture_Create_From_Alpha(int w, int h, const uint8_t* alpha) {
  if (w <= 0 || h <= 0) return -1;
  // Every pixel starts as opaque white; only its fourth byte, the alpha, is then replaced from the
  // input, which holds one byte per pixel without padding.
  std::vector<uint8_t> pixels(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < size_t(w) * h; i++) pixels[i * 4 + 3] = alpha[i];
  return GR_Texture_Create_And_Fill(w, h, pixels.data());
}

void GR_Texture_Free(int id) {
  RDevice& d = Device();
  Trace_Log("GR_Texture_Free :: " + std::to_string(id));
  if (!GR_Texture_Exists(id)) return;
  ReleaseRow(d.GR_Texture_List[id]);
  d.GR_Texture_List[id].used = false;
  Trace_Log("GR_Texture_Free :: Finished");
}

bool GR_Texture_Exists(int id) {
  RDevice& d = Device();
  return id >= 0 && id < d.GR_Texture_Count && d.GR_Texture_List[id].used;
}

// The part of the texture's width that the picture fills, which is the u of its right edge, not a
// number of pixels: 100 in a texture of 128 gives 0.78125.
double GR_Texture_Get_Width(int id) {
  RDevice& d = Device();
  if (!GR_Texture_Exists(id)) return 1.0;
  return static_cast<double>(d.GR_Texture_List[id].w) / d.GR_Texture_List[id].wt;
}

double GR_Texture_Get_Height(int id) {
  RDevice& d = Device();
  if (!GR_Texture_Exists(id)) return 1.0;
  return static_cast<double>(d.GR_Texture_List[id].h) / d.GR_Texture_List[id].ht;
}

void GR_Texture_Preload(int id) {
  if (GR_Texture_Exists(id)) Device().GR_Texture_List[id].tex->PreLoad();
}

void GR_Texture_Set_Priority(int id, uint32_t priority) {
  if (GR_Texture_Exists(id)) Device().GR_Texture_List[id].tex->SetPriority(priority);
}

// An id that doesn't exist unbinds the texture, so callers pass -1 to clear the stage.
void GR_Texture_Set_Current(int id) {
  RDevice& d = Device();
  if (d.GR_D3D_Device)
    d.GR_D3D_Device->SetTexture(0, GR_Texture_Exists(id) ? d.GR_Texture_List[id].tex : nullptr);
}

// The surface comes with a reference of its own, which the caller must release.
TD3DSurface* GR_Texture_Get_Surface(int id) {
  if (!GR_Texture_Exists(id)) return nullptr;
  TD3DSurface* surface = nullptr;
  if (D3D_Failed(Device().GR_Texture_List[id].tex->GetSurfaceLevel(0, &surface))) return nullptr;
  return surface;
}

// ---- quads on device textures ----

void GR_Texture_Draw_Quad(TD3DTexture* texture, uint32_t colour, double x1, double y1, double x2,
                          double y2, double u1, double v1, double u2, double v2) {
  GR_Texture_Draw_Quad_Colors(texture, colour, colour, colour, colour, x1, y1, x2, y1, x2, y2, x1,
                              y2, u1, v1, u2, v2);
}

void GR_Texture_Draw_Quad_Points(TD3DTexture* texture, uint32_t colour, double x1, double y1,
                                 double x2, double y2, double x3, double y3, double x4, double y4,
                                 double u1, double v1, double u2, double v2) {
  GR_Texture_Draw_Quad_Colors(texture, colour, colour, colour, colour, x1, y1, x2, y2, x3, y3, x4,
                              y4, u1, v1, u2, v2);
}

// Corners run clockwise from the top left when unturned, and the texture coordinates are handed
// out in that order. Positions are used as given: the half-pixel shift belongs to the callers.
void GR_Texture_Draw_Quad_Colors(TD3DTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, double x1, double y1, double x2, double y2, double x3,
                                 double y3, double x4, double y4, double u1, double v1, double u2,
                                 double v2) {
  if (!Device().GR_D3D_Device) return;
  SetVertex(0, x1, y1, c1, u1, v1);
  SetVertex(1, x2, y2, c2, u2, v1);
  SetVertex(2, x3, y3, c3, u2, v2);
  SetVertex(3, x4, y4, c4, u1, v2);
  DrawFan(texture);
}

// ---- drawing by id ----

void GR_Texture_Draw_Simple(int id, double x, double y) {
  if (!GR_Texture_Exists(id)) return;
  const RTexture& t = Device().GR_Texture_List[id];
  // Direct3D 8 puts pixel centres on whole coordinates, so the shift by 0.5 lines texels up with
  // pixels. Without it, filtering would blur an unscaled picture.
  GR_Texture_Draw_Quad(t.tex, 0xFFFFFFFF, x - 0.5, y - 0.5, x + t.w - 0.5, y + t.h - 0.5, 0, 0,
                       static_cast<double>(t.w) / t.wt, static_cast<double>(t.h) / t.ht);
}

void GR_Texture_Draw(int id, double xorig, double yorig, double x, double y, double xscale,
                     double yscale, double angle, uint32_t colour, double alpha) {
  if (!GR_Texture_Exists(id)) return;
  const RTexture& t = Device().GR_Texture_List[id];
  // Offsets from the anchor to the edges, with the origin scaled along. A picture 64 wide with
  // origin 32 and scale 2 runs from -64.5 to 63.5; a negative scale swaps the sides and mirrors
  // it.
  double l = -xscale * xorig - 0.5, top = -yscale * yorig - 0.5;
  double r = t.w * xscale + l, b = t.h * yscale + top;
  uint32_t c = GR_Color_To_D3D(colour, alpha);
  const uint32_t colours[4] = {c, c, c, c};
  DrawTurned(t, x, y, l, top, r, b, angle, colours, 0, 0, static_cast<double>(t.w) / t.wt,
             static_cast<double>(t.h) / t.ht);
}

void GR_Texture_Draw_General(int id, double left, double top, double width, double height, double x,
                             double y, double xscale, double yscale, double angle, uint32_t c1,
                             uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
  if (!GR_Texture_Exists(id)) return;
  const RTexture& t = Device().GR_Texture_List[id];
  const uint32_t colours[4] = {GR_Color_To_D3D(c1, alpha), GR_Color_To_D3D(c2, alpha),
                               GR_Color_To_D3D(c3, alpha), GR_Color_To_D3D(c4, alpha)};
  // The part's top-left corner sits on (x, y) and is the point it turns about. Its texel position
  // is divided by the texture's real size: left 32 and width 16 in a texture 128 wide give u from
  // 0.25 to 0.375.
  DrawTurned(t, x, y, -0.5, -0.5, xscale * width - 0.5, yscale * height - 0.5, angle, colours,
             left / t.wt, top / t.ht, (left + width) / t.wt, (top + height) / t.ht);
}

void GR_Texture_Draw_Part(int id, double left, double top, double width, double height, double x,
                          double y, double xscale, double yscale, double angle, uint32_t colour,
                          double alpha) {
  GR_Texture_Draw_General(id, left, top, width, height, x, y, xscale, yscale, angle, colour, colour,
                          colour, colour, alpha);
}

void GR_Texture_Draw_Pos(int id, double x1, double y1, double x2, double y2, double x3, double y3,
                         double x4, double y4, double alpha) {
  if (!GR_Texture_Exists(id)) return;
  const RTexture& t = Device().GR_Texture_List[id];
  // The corners may form any four-sided shape. The quad is two flat triangles, so the picture
  // bends along their shared diagonal when the shape isn't a parallelogram.
  GR_Texture_Draw_Quad_Points(t.tex, GR_Color_To_D3D(0xFFFFFF, alpha), x1 - 0.5, y1 - 0.5, x2 - 0.5,
                              y2 - 0.5, x3 - 0.5, y3 - 0.5, x4 - 0.5, y4 - 0.5, 0, 0,
                              static_cast<double>(t.w) / t.wt, static_cast<double>(t.h) / t.ht);
}

void GR_Texture_Draw_Tiled(int id, bool htiled, bool vtiled, double xorig, double yorig, double x,
                           double y, double xscale, double yscale, double area_left,
                           double area_top, double area_width, double area_height, uint32_t colour,
                           double alpha) {
  if (!GR_Texture_Exists(id)) return;
  RDevice& d = Device();
  const RTexture& t = d.GR_Texture_List[id];
  // Tiles are placed a whole number of pixels apart but drawn at their exact scaled size: 10 wide
  // at scale 1.26 steps by 13 and draws 12.6.
  int tw = Round_Int32(t.w * xscale), th = Round_Int32(t.h * yscale);
  // A step of 0 would divide by zero in the tile sums, and negative scales end here too.
  if (tw <= 0 || th <= 0) return;
  uint32_t c = GR_Color_To_D3D(colour, alpha);
  double l = -xscale * xorig - 0.5, top = -yscale * yorig - 0.5;
  double r = t.w * xscale + l, b = t.h * yscale + top;
  double u2 = static_cast<double>(t.w) / t.wt, v2 = static_cast<double>(t.h) / t.ht;
  // Only tiles that can land on the target are drawn: the area is cut to the anchors whose tile
  // meets the part of the plane the transforms show.
  double area_right = area_left + area_width, area_bottom = area_top + area_height;
  if (double sl, st, sr, sb; GR_D3D_Get_Shown_Rect(d.GR_3D_Depth, sl, st, sr, sb)) {
    // A tile anchored at i covers i + l to i + r, so it can show only if i lies between sl - r and
    // sr - l. The extra 1 on each side leaves room for rounding. If no shown rectangle is
    // available, the area stays uncut.
    area_left = std::max(area_left, sl - r - 1);
    area_top = std::max(area_top, st - b - 1);
    area_right = std::min(area_right, sr - l + 1);
    area_bottom = std::min(area_bottom, sb - top + 1);
  }
  const double i0 = TileStart(x, tw, htiled, area_left), j0 = TileStart(y, th, vtiled, area_top);
  const double columns = TileCount(i0, tw, htiled, area_right),
               rows = TileCount(j0, th, vtiled, area_bottom);
  // The limit is on the product, so 1024 by 1024 tiles still draw.
  if (columns * rows > kMostTiles) return;
  // Up to a million tiles: a signal that stops the game ends the drawing.
  for (double ci = 0; ci < columns; ci++) {
    // Checked once per column, so the column in progress is finished first.
    if (Signal_Stopping()) return;
    for (double cj = 0; cj < rows; cj++) {
      // Worked out from the start each time, not added up; i and j are whole numbers, so
      // neighbouring tiles keep exactly the same spacing.
      const double i = i0 + ci * tw, j = j0 + cj * th;
      GR_Texture_Draw_Quad(t.tex, c, i + l, j + top, i + r, j + b, 0, 0, u2, v2);
    }
  }
}
