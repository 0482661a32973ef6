// Score, lives and health: setting them (relative adds), asking about them, drawing them, the
// high-score table and what the window caption shows.
#include "functions/Function_Action_Score.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Action_Support.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/world/Graphics_Text.h"
#include "run/Event_Action.h"
#include "run/Event_Main.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Sprite_Main.h"
#include "windows/Run_Score.h"
#include "windows/Windows_Context.h"

namespace {

using Args = RValue*;

constexpr int32_t kNoMoreLives = 6, kNoMoreHealth = 9;
constexpr uint32_t kWhite = 0xFFFFFF;

// A whole count: rounded, added (wrapping in 32 bits) while the action is relative.
int32_t CountValue(const RValue& v, int32_t current) {
  const int32_t n = Arg_Int(v);
  if (!World().Action_Relative) return n;
  return static_cast<int32_t>(static_cast<uint32_t>(current) + static_cast<uint32_t>(n));
}

// The comparison menu of the if_ actions: 1 less than, 2 greater than, any other equal to.
bool Compare(double current, const RValue& value, const RValue& operation) {
  const double v = Arg_Real(value);
  switch (Action_Menu(operation)) {
    case 1: return current < v;
    case 2: return current > v;
    default: return current == v;
  }
}

// The other event of every instance when a counter falls from above 0 to 0 or below.
void CheckRunOut(double old, double now, int32_t event) {
  if (old > 0 && !(now > 0) && World().Run_CurrentRoom)
    Event_PerformAll(*World().Run_CurrentRoom, etOther, event);
}

// A caption followed by a number, at (x, y) (relative: offsets).
void DrawCaption(CInstance* self, Args a, int64_t number) {
  GR_Text_Draw(Arg_Text(a[2]) + std::to_string(number), -1, -1, Action_X(self, a[0]),
               Action_Y(self, a[1]));
}

// ---- score ----

void SetScore(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  World().Run_Score = CountValue(a[0], World().Run_Score);
}
void IfScore(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Compare(World().Run_Score, a[0], a[1]));
}
void DrawScore(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  DrawCaption(self, a, World().Run_Score);
}

// The font is the comma text "name,size,colour,bold,italic,underline,strikeout"; a text that is
// not one keeps the table's font and is reported, and the table is still shown.
void HighscoreShow(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  RWindows& w = Windows();
  w.Highscore_Background = Arg_Int(a[0]);
  w.Highscore_Border = Arg_Int(a[1]) == 1;
  w.Highscore_NewColor = static_cast<uint32_t>(Arg_Int(a[2]));
  w.Highscore_OtherColor = static_cast<uint32_t>(Arg_Int(a[3]));
  try {
    const TFontDesc font = Text_FontFromCommaText(Arg_Text(a[4]));
    w.Highscore_FontName = font.name;
    w.Highscore_FontSize = font.size;
    w.Highscore_FontStyle = static_cast<uint8_t>((font.bold ? 1 : 0) | (font.italic ? 2 : 0));
  } catch (const std::invalid_argument&) {
    Function_Error(r, "Wrong font description in action_highscore_show().");
  }
  Score_Show(World().Run_Score);
  IO_Clear();
}
void HighscoreClear(CInstance*, CInstance*, int32_t, Args, RValue&) { Score_Clear(); }

// ---- lives ----

void SetLife(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWorld& w = World();
  const int32_t old = w.Run_Lives;
  w.Run_Lives = CountValue(a[0], old);
  CheckRunOut(old, w.Run_Lives, kNoMoreLives);
}
void IfLife(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Compare(World().Run_Lives, a[0], a[1]));
}
void DrawLife(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  DrawCaption(self, a, World().Run_Lives);
}
// Sub-image 0 once per life, side by side from (x, y).
void DrawLifeImages(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const CSprite* sprite = World().Sprite_List.Get(Arg_Int(a[2]));
  if (!sprite) return;
  const double x = Action_X(self, a[0]), y = Action_Y(self, a[1]), w = sprite->Width();
  for (int32_t k = 0; k < World().Run_Lives; k++) sprite->Draw(0, x + k * w, y, 1, 1, 0, kWhite, 1);
}

// ---- health ----

void SetHealth(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWorld& w = World();
  const double old = w.Run_Health;
  w.Run_Health = Action_Value(a[0], old);
  CheckRunOut(old, w.Run_Health, kNoMoreHealth);
}
void IfHealth(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Compare(World().Run_Health, a[0], a[1]));
}

// The colour menus of the health bar: the back colour (index 0 draws no back), and the bar's
// colours at 0, 50 and 100 %.
struct RHealthColors {
  uint32_t back, low, middle, high;
};
constexpr RHealthColors kHealthColors[] = {
    {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00}, {0x000000, 0x000000, 0x808080, 0xFFFFFF},
    {0x808080, 0x000000, 0x000000, 0x000000}, {0xC0C0C0, 0x808080, 0x808080, 0x808080},
    {0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, {0x000080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
    {0x008000, 0x000080, 0x000080, 0x000080}, {0x008080, 0x008000, 0x008000, 0x008000},
    {0x800000, 0x008080, 0x008080, 0x008080}, {0x800080, 0x800000, 0x800000, 0x800000},
    {0x808000, 0x800080, 0x800080, 0x800080}, {0x0000FF, 0x808000, 0x808000, 0x808000},
    {0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF}, {0x00FFFF, 0x00FF00, 0x00FF00, 0x00FF00},
    {0xFF0000, 0x00FFFF, 0x00FFFF, 0x00FFFF}, {0xFF00FF, 0xFF0000, 0xFF0000, 0xFF0000},
    {0xFFFF00, 0xFF00FF, 0xFF00FF, 0xFF00FF}, {0x000000, 0xFFFF00, 0xFFFF00, 0xFFFF00},
};
// Any other index is black.
const RHealthColors& HealthColors(int32_t index) {
  static constexpr RHealthColors kBlack{0, 0, 0, 0};
  return index >= 0 && index < static_cast<int32_t>(std::size(kHealthColors)) ? kHealthColors[index]
                                                                              : kBlack;
}

void DrawHealth(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  const RHealthColors& bar = HealthColors(Action_Menu(a[5]));
  GR_Draw_Healthbar(Action_X(self, a[0]), Action_Y(self, a[1]), Action_X(self, a[2]),
                    Action_Y(self, a[3]), World().Run_Health, HealthColors(Action_Menu(a[4])).back,
                    bar.low, bar.middle, bar.high, 0, Arg_Real(a[4]) >= 0.5, true);
}

void SetCaption(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  RWorld& w = World();
  w.Run_ShowScoreSet = true;
  w.Run_ShowScore = Action_Menu(a[0]) == 1;
  w.Run_CaptionScore = Arg_Text(a[1]);
  w.Run_ShowLives = Action_Menu(a[2]) == 1;
  w.Run_CaptionLives = Arg_Text(a[3]);
  w.Run_ShowHealth = Action_Menu(a[4]) == 1;
  w.Run_CaptionHealth = Arg_Text(a[5]);
}

}  // namespace

void Register_ActionFunctions_Score() {
  Code_Function_Add("action_set_score", SetScore, 1);
  Code_Function_Add("action_if_score", IfScore, 2);
  Code_Function_Add("action_draw_score", DrawScore, 3);
  Code_Function_Add("action_highscore_show", HighscoreShow, 5);
  Code_Function_Add("action_highscore_clear", HighscoreClear, 0);
  Code_Function_Add("action_set_life", SetLife, 1);
  Code_Function_Add("action_if_life", IfLife, 2);
  Code_Function_Add("action_draw_life", DrawLife, 3);
  Code_Function_Add("action_draw_life_images", DrawLifeImages, 3);
  Code_Function_Add("action_set_health", SetHealth, 1);
  Code_Function_Add("action_if_health", IfHealth, 2);
  Code_Function_Add("action_draw_health", DrawHealth, 6);
  Code_Function_Add("action_set_caption", SetCaption, 6);
  Register_ActionFunctions_Particles();
  Register_ActionFunctions_CD();
  Register_ActionFunctions_Draw();
}
