// The drawing actions. Coordinates are offsets from self's position while the action is
// relative; shapes take the drawing colour and alpha unless they name colours.
#include <cmath>
#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Action_Score.h"
#include "functions/Function_Action_Support.h"
#include "functions/Function_Drawing.h"
#include "functions/Function_File_Name.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Graphics_Text.h"
#include "graphics/world/Particle_Effect.h"
#include "platform/filename/GamePath.h"
#include "run/Room_Class.h"
#include "run/Run_Screenshot.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

using Args = RValue*;

constexpr uint32_t kWhite = 0xFFFFFF;

// The corners (x1, y1, x2, y2) of a two-corner shape at a[0..3], both offset while relative.
struct RCorners {
  double x1, y1, x2, y2;
};
RCorners Corners(const CInstance* self, Args a) {
  return {Action_X(self, a[0]), Action_Y(self, a[1]), Action_X(self, a[2]), Action_Y(self, a[3])};
}

// (sprite, x, y, subimage): a negative subimage is self's image index.
void DrawSprite(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  const CSprite* sprite = World().Sprite_List.Get(Arg_Int(a[0]));
  if (!sprite) return Function_Error(r, "Trying to draw a non-existing sprite.");
  double sub = Arg_Real(a[3]);
  if (sub < 0) sub = self->i_imageindex;
  sprite->Draw(Trunc_Int32(std::floor(sub)), Action_X(self, a[1]), Action_Y(self, a[2]), 1, 1, 0,
               kWhite, 1);
}
// (back, x, y, tiled): over the room's area, repeated both ways when tiled.
void DrawBackground(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  const CBackground* back = World().Background_List.Get(Arg_Int(a[0]));
  if (!back) return Function_Error(r, "Trying to draw a non-existing background.");
  const CRoom* room = World().Run_CurrentRoom;
  const bool tiled = Action_Check(a[3]);
  back->DrawTiled(Action_X(self, a[1]), Action_Y(self, a[2]), 1, 1, tiled, tiled, 0, 0,
                  room ? room->r_width : 0, room ? room->r_height : 0, kWhite, 1);
}
// (text, x, y)
void DrawText(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  GR_Text_Draw(Function_Drawing_Text(a[0]), -1, -1, Action_X(self, a[1]), Action_Y(self, a[2]));
}
// (text, x, y, xscale, yscale, angle)
void DrawTextTransformed(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  GR_Text_Draw_Transformed(Function_Drawing_Text(a[0]), -1, -1, Action_X(self, a[1]),
                           Action_Y(self, a[2]), Arg_Real(a[3]), Arg_Real(a[4]), Arg_Real(a[5]));
}
// (x1, y1, x2, y2, filled): the menu's second choice (1) is the outline.
void DrawRectangle(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  GR_Draw_Rectangle(c.x1, c.y1, c.x2, c.y2, Action_Check(a[4]));
}
// (x1, y1, x2, y2, color1, color2): color1 on the left (horizontal) or at the top.
template <bool horizontal>
void DrawGradient(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  const uint32_t c1 = Arg_Color(a[4]), c2 = Arg_Color(a[5]);
  // Corners top-left, top-right, bottom-right, bottom-left.
  if (horizontal)
    GR_Draw_Rectangle_Color(c.x1, c.y1, c.x2, c.y2, c1, c2, c2, c1, false);
  else
    GR_Draw_Rectangle_Color(c.x1, c.y1, c.x2, c.y2, c1, c1, c2, c2, false);
}
void DrawEllipse(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  GR_Draw_Ellipse(c.x1, c.y1, c.x2, c.y2, Action_Check(a[4]));
}
// (x1, y1, x2, y2, color1, color2): color1 at the centre, color2 at the edge.
void DrawEllipseGradient(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  GR_Draw_Ellipse_Color(c.x1, c.y1, c.x2, c.y2, Arg_Color(a[4]), Arg_Color(a[5]), false);
}
void DrawLine(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  GR_Draw_Line(c.x1, c.y1, c.x2, c.y2);
}
void DrawArrow(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RCorners c = Corners(self, a);
  GR_Draw_Arrow(c.x1, c.y1, c.x2, c.y2, Arg_Real(a[4]));
}

void SetColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Set_Color(Arg_Color(a[0]));
}
void SetFont(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Text_Set_Font(Arg_Int(a[0]));
  GR_Text_Set_HAlign(Arg_Int(a[1]));
}
// 1 windowed, 2 full screen, any other switches.
void Fullscreen(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  switch (Action_Menu(a[0])) {
    case 1: return GR_Window_Set_Fullscreen(false);
    case 2: return GR_Window_Set_Fullscreen(true);
    default: return GR_Window_Set_Fullscreen(!GR_Window_Get_Fullscreen());
  }
}
// In secure mode only a plain file name is written.
void Snapshot(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  if (File_SecureRefuses(r, Run_SecureWriteRefused(name),
                         "In secure mode you cannot save screen to file " + name))
    return;
  Screen_SaveSnapshot(name.empty() ? name : File_GamePath(name));
}
// (kind, x, y, size, color, where): below the instances when where is below 0.5.
void Effect(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  Effect_Create(Arg_Real(a[5]) < 0.5, Arg_Int(a[0]), Arg_Int(a[3]), Arg_Int(a[4]),
                Action_X(self, a[1]), Action_Y(self, a[2]));
}

}  // namespace

void Register_ActionFunctions_Draw() {
  Code_Function_Add("action_draw_sprite", DrawSprite, 4);
  Code_Function_Add("action_draw_background", DrawBackground, 4);
  Code_Function_Add("action_draw_text", DrawText, 3);
  Code_Function_Add("action_draw_text_transformed", DrawTextTransformed, 6);
  Code_Function_Add("action_draw_rectangle", DrawRectangle, 5);
  Code_Function_Add("action_draw_gradient_hor", DrawGradient<true>, 6);
  Code_Function_Add("action_draw_gradient_vert", DrawGradient<false>, 6);
  Code_Function_Add("action_draw_ellipse", DrawEllipse, 5);
  Code_Function_Add("action_draw_ellipse_gradient", DrawEllipseGradient, 6);
  Code_Function_Add("action_draw_line", DrawLine, 4);
  Code_Function_Add("action_draw_arrow", DrawArrow, 5);
  Code_Function_Add("action_color", SetColor, 1);
  Code_Function_Add("action_font", SetFont, 2);
  Code_Function_Add("action_fullscreen", Fullscreen, 1);
  Code_Function_Add("action_snapshot", Snapshot, 1);
  Code_Function_Add("action_effect", Effect, 6);
}
