// Drawing a room: per view the room colour, background layers, tiles and instances
// merged by depth, foreground layers and the cursor; then the caption.
#include "graphics/world/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Particle_Main.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

// Larger depths lie further back. Tiles, instances and particles are capped at kDepthMost, so even
// a depth of 50000 stays in front of the background layers.
constexpr double kDepthBackgrounds = 12000, kDepthMost = 11000, kDepthForegrounds = -12000,
                 kDepthCursor = -13000;
// Must stay above Particle_NoDepth, or the loop in DrawByDepth would not end once the systems run
// out.
constexpr double kParticlesNone = -1e8;  // particle depths at or below it are not drawn

// Rounds down rather than towards zero: -0.5 gives -1, not 0.
int32_t FloorIndex(double v) { return Trunc_Int32(std::floor(v)); }

void DrawLayers(const CRoom& room, bool foreground, int64_t left, int64_t top, int64_t right,
                int64_t bottom) {
  // Runs twice per view, for the background layers before everything else and for the foreground
  // layers after it. Layers are drawn in array order.
  for (const CBack& b : room.r_background) {
    if (!b.visible || b.foreground != foreground) continue;
    const CBackground* back = World().Background_List.Get(b.index);
    if (!back) continue;
    back->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, left, top, right - left,
                    bottom - top, static_cast<uint32_t>(b.blend), b.alpha);
  }
}

void DrawTile(const RTile& t, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  GR_3D_Set_Depth(std::min(t.depth, kDepthMost));
  // A negative scale extends the tile to the left or upwards: x = 100, w = 32, xscale = -2 covers
  // 36 to 100. Ordering the ends keeps the visibility test below right.
  const double x1 = std::min(t.x, t.x + t.w * t.xscale), x2 = std::max(t.x, t.x + t.w * t.xscale);
  const double y1 = std::min(t.y, t.y + t.h * t.yscale), y2 = std::max(t.y, t.y + t.h * t.yscale);
  if (right < x1 || bottom < y1 || left > x2 || top > y2) return;
  const CBackground* back = World().Background_List.Get(t.index);
  if (back)
    back->DrawPart(t.xo, t.yo, t.w, t.h, t.x, t.y, t.xscale, t.yscale,
                   static_cast<uint32_t>(t.blend), t.alpha);
}

void DrawInstance(CInstance& inst) {
  GR_3D_Set_Depth(std::min(inst.depth(), kDepthMost));
  CObject* obj = inst.obj();
  // A draw event replaces the default drawing, so such an instance shows its sprite only if the
  // event draws it. It runs even when the instance has no valid sprite.
  if (obj && obj->HasEventRecursive(etDraw)) {
    Event_Perform(&inst, &inst, etDraw, 0);
    return;
  }
  const CSprite* spr = World().Sprite_List.Get(inst.spriteindex());
  if (!spr) return;
  const int32_t image = FloorIndex(inst.i_imageindex);
  // The plain call is used only when scale, angle, blend and alpha would all change nothing.
  if (inst.imagescalex() == 1 && inst.imagescaley() == 1 && inst.imageangle() == 0 &&
      inst.i_imageblend == 0xFFFFFF && inst.i_imagealpha == 1) {
    spr->DrawSimple(image, inst.x(), inst.y());
  } else {
    spr->Draw(image, inst.x(), inst.y(), inst.imagescalex(), inst.imagescaley(), inst.imageangle(),
              inst.i_imageblend, inst.i_imagealpha);
  }
}

// Tiles, instances and particle systems in decreasing depth; at equal depths the particle
// systems first, then the instance, then the tile.
void DrawByDepth(CRoom& room, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // A three-way merge: t and n walk the tiles and instances, p holds the next particle depth. It
  // relies on both lists having been sorted by GR_Screen_Redraw. Each pass either skips entries or
  // draws from one source.
  int32_t t = 0, n = 0;
  double p = Particle_System_Max_Depth();
  while (t < room.TileNumber() || n < room.Number() || p > kParticlesNone) {
    if (n < room.Number()) {
      n = room.Slot_Find(n, room.Number(), Instance_ActsVisible);  // past the hidden ones
      // No visible instance is left; going round again lets the loop condition decide whether
      // tiles or particles remain.
      if (n == room.Number()) continue;
    }
    CInstance* inst = n < room.Number() ? room.GetInstance(n) : nullptr;
    if (n < room.Number() && (!inst || inst->marked())) {
      n++;
      continue;
    }
    RTile tile;
    const bool has_tile = room.GetTile(t, tile);
    if (has_tile && !tile.visible) {
      t++;
      continue;
    }
    // With all three at depth 10, this draws the particles first; the next pass fails the strict
    // tile comparison below and draws the instance, and the tile comes last.
    if (p > kParticlesNone && (!inst || p >= inst->depth()) && (!has_tile || p >= tile.depth)) {
      GR_3D_Set_Depth(std::min(p, kDepthMost));
      Particle_System_Draw_At_Depth(p);
      // Moves strictly below p, which keeps the same systems from being drawn again.
      p = Particle_System_Next_Depth(p);
      continue;
    }
    // The else branch needs an instance: a tile alone is taken here, and particles alone were
    // handled above.
    if (has_tile && (!inst || tile.depth > inst->depth())) {
      DrawTile(tile, left, top, right, bottom);
      t++;
    } else {
      DrawInstance(*inst);
      n++;
    }
  }
}

void DrawCursor() {
  RWorld& w = World();
  const CSprite* spr = w.Sprite_List.Get(w.Run_CursorSprite);
  if (!spr) return;
  GR_3D_Set_Depth(kDepthCursor);
  // The step count serves as the image index, so the cursor's image follows the steps.
  spr->Draw(w.Run_StepCount, GR_Window_Views_Mouse_Get_X(), GR_Window_Views_Mouse_Get_Y(), 1, 1, 0,
            0xFFFFFF, 1);
}

std::string Caption(const CRoom& room) {
  RWorld& w = World();
  std::string caption = room.r_caption;
  // A score of 0 stays out of the caption until Run_ShowScoreSet is on.
  if (w.Run_ShowScore && (w.Run_ShowScoreSet || w.Run_Score > 0))
    caption += " " + w.Run_CaptionScore + std::to_string(w.Run_Score);
  if (w.Run_ShowLives) caption += " " + w.Run_CaptionLives + std::to_string(w.Run_Lives);
  if (w.Run_ShowHealth)
    caption += " " + w.Run_CaptionHealth + std::to_string(Round_Int64(w.Run_Health));
  return caption;
}

void DrawViews(CRoom& room) {
  if (room.r_clearViewBackground) GR_Draw_Clear(GR_Window_Get_Color());
  for (int i = 0; i < Room_ViewCount; i++) {
    // Set before drawing, so code run by draw events sees the index of the view being drawn.
    World().Run_ViewCurrent = i;
    const CView& v = room.r_view[static_cast<size_t>(i)];
    if (!v.visible) continue;
    GR_D3D_Set_Viewport(v.xport, v.yport, v.wport, v.hport);
    GR_D3D_Set_View_Projection(v.xview, v.yview, v.wview, v.hview, v.angle);
    const int64_t x = v.xview, y = v.yview, w = v.wview, h = v.hview;  // sums that cannot overflow
    // For a turned view of 640 by 480 the region grows by 240 at left and right and by 320 at top
    // and bottom, giving 1120 by 1120, more than the diagonal of 800.
    if (std::fabs(v.angle) < 0.01) {
      GR_Screen_Draw_View(room, x, y, x + w, y + h);
    } else {
      // Wide enough that a turned view shows no gaps at its corners.
      GR_Screen_Draw_View(room, x - h / 2, y - w / 2, x + w + h / 2, y + h + w / 2);
    }
  }
  // Returns to the whole window region, so that later drawing is not confined to the last view.
  const int w = GR_Window_Get_Region_Width(), h = GR_Window_Get_Region_Height();
  GR_D3D_Set_Viewport(0, 0, w, h);
  GR_D3D_Set_View_Projection(0, 0, w, h, 0);
}

}  // namespace

void GR_Screen_Draw_View(CRoom& room, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  // Each view starts with a fresh depth buffer; otherwise depths left by an earlier view could
  // hide parts of this one.
  GR_3D_Clear_Depth();
  if (room.r_showcolor) GR_Draw_Clear(static_cast<uint32_t>(room.r_color));
  GR_3D_Set_Depth(kDepthBackgrounds);
  DrawLayers(room, false, left, top, right, bottom);
  DrawByDepth(room, left, top, right, bottom);
  GR_3D_Set_Depth(kDepthForegrounds);
  DrawLayers(room, true, left, top, right, bottom);
  DrawCursor();
}

void GR_Screen_Redraw(CRoom& room) {
  RWorld& w = World();
  GR_Screen_Update_Views(room);
  // Sorted once per redraw, ahead of all views, because DrawByDepth merges the lists without
  // ordering them.
  room.SortInstances();
  room.SortTiles();
  if (room.r_enableviews) {
    DrawViews(room);
  } else {
    // Without views the whole room is drawn unscaled as view 0.
    w.Run_ViewCurrent = 0;
    GR_D3D_Set_Viewport(0, 0, room.r_width, room.r_height);
    GR_D3D_Set_View_Projection(0, 0, room.r_width, room.r_height, 0);
    GR_Screen_Draw_View(room, 0, 0, room.r_width, room.r_height);
  }
  GR_Window_Set_Caption(Caption(room));
  // DrawViews leaves this at the last view index, so it is put back to 0.
  w.Run_ViewCurrent = 0;
}
