/*
 * Carries script calls for colours, shapes, primitives, textures and text to the graphics layer. A
 * routine reads its arguments by position, converts them with the Arg_ helpers and passes them on;
 * those that return something write it to the result. Settings such as colour, alpha, font and
 * blend mode are held behind the GR_ calls, not here. Text to be drawn first goes through
 * Function_Drawing_Text, and a sprite's image number through Function_Drawing_Image.
 * Function_Drawing_Register ties the script names to the routines and has to run before scripts
 * can use them.
 */
#include "functions/Function_Drawing.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_String.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/world/Graphics_Text.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Color.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

using Args = RValue*;

// The decimal separator of the user's numeric locale; '.' when it has none.
const std::string& DecimalSeparator() {
  // Worked out on the first call and kept, so a locale changed later is not noticed.
  static const std::string sep = [] {
    // The empty name selects the locale set in the environment. newlocale builds a separate
    // object, so the process's own locale, on which other number formatting may depend, is not
    // changed.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return std::string(".");
    // Copied into a string before freelocale, since the text belongs to the locale object. It is a
    // string and not a char because a separator can take several bytes.
    std::string s = nl_langinfo_l(RADIXCHAR, user);
    freelocale(user);
    return s.empty() ? std::string(".") : s;
  }();
  return sep;
}

// ---- colours and settings ----

void Draw_SetColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Set_Color(Arg_Color(a[0]));
}
void Draw_SetAlpha(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Set_Alpha(Arg_Real(a[0]));
}
void Draw_GetColor(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, GR_Draw_Get_Color());
}
void Draw_GetAlpha(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, GR_Draw_Get_Alpha());
}

// Unclamped, in 64 bits (wrapping there rather than overflowing).
void Draw_MakeColor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Red is the lowest byte: 255, 128, 0 gives 255 + 256 * 128 = 33023. Nothing limits a component
  // to its byte, so a red of 300 carries into green and reads back as red 44, green 1. The sum is
  // made in unsigned numbers because signed overflow is undefined.
  uint64_t red = static_cast<uint64_t>(Round_Int64(Arg_Real(a[0])));
  uint64_t green = static_cast<uint64_t>(Round_Int64(Arg_Real(a[1])));
  uint64_t blue = static_cast<uint64_t>(Round_Int64(Arg_Real(a[2])));
  // Going back through the signed type keeps a negative sum negative: red -1 with green and blue 0
  // returns -1, not a huge number.
  Result_Real(r, static_cast<double>(static_cast<int64_t>(red + 256 * green + 65536 * blue)));
}

// Rounds, then limits to 0 to 255, so 300 becomes 255 and -5 becomes 0. Without the limit the
// narrowing cast would keep just the low byte and turn 300 into 44.
uint8_t Arg_Byte(const RValue& v) {
  int64_t n = Round_Int64(Arg_Real(v));
  return static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
}
// Here the components are limited to a byte each, unlike the red, green and blue of
// Draw_MakeColor.
void Draw_MakeColorHsv(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, BM32_HSV_To_Color(Arg_Byte(a[0]), Arg_Byte(a[1]), Arg_Byte(a[2])));
}

// One component of the rounded colour: divided toward zero, the remainder keeping its sign.
template <int64_t Divisor>
void Draw_ColorComponent(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // For 33023, Divisor 1 gives 255, Divisor 256 gives 128 and Divisor 65536 gives 0, undoing the
  // example in Draw_MakeColor. A colour of -1 gives -1 for red and 0 for the other two.
  Result_Real(r, static_cast<double>(Round_Int64(Arg_Real(a[0])) / Divisor % 256));
}

// 0 hue, 1 saturation, 2 value.
template <int Which>
void Draw_ColorHsv(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The conversion fills all three components at once and Which selects the one returned, so it
  // must be 0, 1 or 2.
  uint8_t hsv[3];
  BM32_Color_To_HSV(Arg_Color(a[0]), hsv[0], hsv[1], hsv[2]);
  Result_Real(r, hsv[Which]);
}

// The amount is passed on as a real and is not limited to 0 to 1 here.
void Draw_MergeColor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, BM32_Merge_Color(Arg_Color(a[0]), Arg_Color(a[1]), Arg_Real(a[2])));
}
void Draw_SetBlendMode(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_D3D_Set_Blend_Mode(Arg_Int(a[0]));
}
// Both factors are read with Arg_Color, whereas the plain blend mode is read with Arg_Int.
void Draw_SetBlendModeExt(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_D3D_Set_Blend_Mode_Ext(Arg_Color(a[0]), Arg_Color(a[1]));
}
void Draw_Clear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Clear(Arg_Color(a[0]));
}
void Draw_ClearAlpha(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Clear_Alpha(Arg_Color(a[0]), Arg_Real(a[1]));
}

// ---- shapes ----

constexpr double kRoundCorner = 10;

void Draw_Point(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Point(Arg_Real(a[0]), Arg_Real(a[1]));
}
void Draw_Line(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Line(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
void Draw_LineWidth(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Line_Width(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                     Arg_Real(a[4]));
}
void Draw_Rectangle(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Rectangle(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Bool(a[4]));
}
// Scripts have no say in the corner size: both corner measures are kRoundCorner, here and in the
// coloured form, so the two shapes match.
void Draw_Roundrect(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Roundrect(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), kRoundCorner,
                    kRoundCorner, Arg_Bool(a[4]));
}
void Draw_Triangle(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Triangle(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                   Arg_Real(a[5]), Arg_Bool(a[6]));
}
void Draw_Circle(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Circle(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Bool(a[3]));
}
void Draw_Ellipse(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Ellipse(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Bool(a[4]));
}
void Draw_Arrow(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Arrow(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]));
}
void Draw_Button(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Button(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Bool(a[4]));
}
void Draw_Healthbar(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Read ahead of the call because each is needed twice, once as itself and once for the middle
  // colour.
  uint32_t min_colour = Arg_Color(a[6]), max_colour = Arg_Color(a[7]);
  // The colour between the minimum and the maximum is not an argument but an even merge of the
  // two, so 11 script arguments become 12 here.
  GR_Draw_Healthbar(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                    Arg_Color(a[5]), min_colour, BM32_Merge_Color(min_colour, max_colour, 0.5),
                    max_colour, Arg_Int(a[8]), Arg_Bool(a[9]), Arg_Bool(a[10]));
}
void Draw_Path(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CPath* path = World().Path_List.Get(Arg_Int(a[0]));
  // An id without a path ends in an error and nothing is drawn.
  if (!path) {
    Function_Error(r, "Trying to drawn non-existing path.");
    return;
  }
  path->Draw(Arg_Real(a[1]), Arg_Real(a[2]), Arg_Bool(a[3]));
}
void Draw_PointColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Point_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Color(a[2]));
}
// In the coloured forms the colours follow the coordinates, and a line's width where there is one;
// the flag, for shapes that have it, comes last.
void Draw_LineColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Line_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                     Arg_Color(a[4]), Arg_Color(a[5]));
}
void Draw_LineWidthColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Line_Width_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                           Arg_Real(a[4]), Arg_Color(a[5]), Arg_Color(a[6]));
}
// Four colours, a[4] to a[7], stand between the coordinates and the flag in a[8].
void Draw_RectangleColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Rectangle_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                          Arg_Color(a[4]), Arg_Color(a[5]), Arg_Color(a[6]), Arg_Color(a[7]),
                          Arg_Bool(a[8]));
}
void Draw_RoundrectColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Roundrect_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                          kRoundCorner, kRoundCorner, Arg_Color(a[4]), Arg_Color(a[5]),
                          Arg_Bool(a[6]));
}
// Six coordinates come first, then three colours, one for each corner, and the flag in a[9].
void Draw_TriangleColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Triangle_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                         Arg_Real(a[4]), Arg_Real(a[5]), Arg_Color(a[6]), Arg_Color(a[7]),
                         Arg_Color(a[8]), Arg_Bool(a[9]));
}
void Draw_CircleColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Circle_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Color(a[3]),
                       Arg_Color(a[4]), Arg_Bool(a[5]));
}
void Draw_EllipseColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Ellipse_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                        Arg_Color(a[4]), Arg_Color(a[5]), Arg_Bool(a[6]));
}
void Draw_SetCirclePrecision(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Set_Circle_Precision(Arg_Int(a[0]));
}

// ---- primitives ----

void Draw_PrimitiveBegin(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The -1 stands where Draw_PrimitiveBeginTexture passes a texture id, so the untextured form can
  // share the same call.
  GR_Draw_Primitive_Begin(Arg_Int(a[0]), -1);
}
void Draw_PrimitiveBeginTexture(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Primitive_Begin(Arg_Int(a[0]), Arg_Int(a[1]));
}
// Ends what either begin routine started. The vertex routines below name no primitive, so a script
// has to call them between a begin and this.
void Draw_PrimitiveEnd(CInstance*, CInstance*, int32_t, Args, RValue&) { GR_Draw_Primitive_End(); }
void Draw_Vertex(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Vertex(Arg_Real(a[0]), Arg_Real(a[1]));
}
void Draw_VertexColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Vertex_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Color(a[2]), Arg_Real(a[3]));
}
void Draw_VertexTexture(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Vertex_Texture(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
// Combines the two forms above: position, the two texture numbers, then a colour and a real as in
// Draw_VertexColor.
void Draw_VertexTextureColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Draw_Vertex_Texture_Color(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]),
                               Arg_Color(a[4]), Arg_Real(a[5]));
}

// ---- textures ----

void Draw_SpriteGetTexture(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  const CSprite* sprite = World().Sprite_List.Get(Arg_Int(a[0]));
  if (!sprite) {
    Function_Error(r, "Trying to get texture from non-existing sprite.");
    return;
  }
  // A negative image argument is replaced by the calling instance's current image, which is why
  // this routine needs self. The index is not compared with the sprite's number of images before
  // it is passed on.
  Result_Real(r, sprite->GetTexture(Function_Drawing_Image(self, a[1])));
}
void Draw_BackgroundGetTexture(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CBackground* back = World().Background_List.Get(Arg_Int(a[0]));
  // As with sprites, the routine returns after the error without setting a result of its own.
  if (!back) {
    Function_Error(r, "Trying to get texture from non-existing background.");
    return;
  }
  Result_Real(r, back->GetTexture());
}

// The wrapped function is a template argument, so each instance is an ordinary routine with its
// call built in. A further graphics function of the same signature needs only a registration line.
template <bool (*Test)(int)>
void Texture_Test(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Test(Arg_Int(a[0])));
}
template <void (*Set)(bool)>
void Texture_Flag(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Set(Arg_Bool(a[0]));
}
// The id is not tested first; what a texture that does not exist yields is up to Get.
template <double (*Get)(int)>
void Texture_Size(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Get(Arg_Int(a[0])));
}
void Texture_Preload(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Texture_Preload(Arg_Int(a[0]));
}
// The priority is read with Arg_Color, like the extended blend factors, and not with Arg_Int.
void Texture_SetPriority(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Texture_Set_Priority(Arg_Int(a[0]), Arg_Color(a[1]));
}

// ---- text ----

template <void (*Set)(int32_t)>
void Text_Set(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Used for the font and both alignments; the rounded number is passed on without a range check.
  Set(Arg_Int(a[0]));
}

// Measuring reads a string argument as it is; with Ext the separation and the width follow.
template <int32_t (*Measure)(const std::string&, int32_t, int32_t), bool Ext>
void Text_Measure(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Ext is fixed at compile time, so the short form, registered with one argument, never reads
  // a[1] or a[2]. The text does not pass through Function_Drawing_Text, so the locale's decimal
  // separator is not put in here as it is for drawing.
  Result_Real(r, Measure(Arg_Text(a[0]), Ext ? Arg_Int(a[1]) : -1, Ext ? Arg_Int(a[2]) : -1));
}

// The separation and the width at a[at] and a[at + 1] when Ext, else -1 and -1.
template <bool Ext>
void SepWidth(Args a, int at, int32_t& sep, int32_t& w) {
  // Without Ext the argument at this position is something else, such as a scale or a colour, or
  // is not there at all, so it must not be read as a separation.
  sep = Ext ? Arg_Int(a[at]) : -1;
  w = Ext ? Arg_Int(a[at + 1]) : -1;
}

// Scripts give x, y and then the text, while the graphics call wants the text first, hence a[2]
// ahead of a[0] and a[1].
template <bool Ext>
void Text_Draw(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  int32_t sep, w;
  SepWidth<Ext>(a, 3, sep, w);
  GR_Text_Draw(Function_Drawing_Text(a[2]), sep, w, Arg_Real(a[0]), Arg_Real(a[1]));
}
template <bool Ext>
void Text_DrawTransformed(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  int32_t sep, w;
  SepWidth<Ext>(a, 3, sep, w);
  // First argument behind the optional separation and width. With Ext the three transform numbers
  // are a[5] to a[7], 8 arguments in all; without it a[3] to a[5], 6 in all.
  Args t = a + (Ext ? 5 : 3);
  GR_Text_Draw_Transformed(Function_Drawing_Text(a[2]), sep, w, Arg_Real(a[0]), Arg_Real(a[1]),
                           Arg_Real(t[0]), Arg_Real(t[1]), Arg_Real(t[2]));
}
template <bool Ext>
void Text_DrawColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  int32_t sep, w;
  SepWidth<Ext>(a, 3, sep, w);
  // Four colours and a final real start here: a[5] to a[9] with Ext, a[3] to a[7] without, which
  // gives the registered counts of 10 and 8.
  Args c = a + (Ext ? 5 : 3);
  GR_Text_Draw_Color(Function_Drawing_Text(a[2]), sep, w, Arg_Real(a[0]), Arg_Real(a[1]),
                     Arg_Color(c[0]), Arg_Color(c[1]), Arg_Color(c[2]), Arg_Color(c[3]),
                     Arg_Real(c[4]));
}
template <bool Ext>
void Text_DrawTransformedColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  int32_t sep, w;
  SepWidth<Ext>(a, 3, sep, w);
  // Eight values follow: three transform numbers, four colours and a real. They reach a[12] with
  // Ext and a[10] without, matching the counts of 13 and 11.
  Args t = a + (Ext ? 5 : 3);
  GR_Text_Draw_Transformed_Color(Function_Drawing_Text(a[2]), sep, w, Arg_Real(a[0]),
                                 Arg_Real(a[1]), Arg_Real(t[0]), Arg_Real(t[1]), Arg_Real(t[2]),
                                 Arg_Color(t[3]), Arg_Color(t[4]), Arg_Color(t[5]), Arg_Color(t[6]),
                                 Arg_Real(t[7]));
}

}  // namespace

// Gives the text to draw for a script value. A string is returned unchanged, so a point inside it
// stays a point; a number is formatted and then given the user's decimal separator, so 2.5 is
// drawn as 2,5 where the locale uses a comma.
std::string Function_Drawing_Text(const RValue& v) {
  if (v.kind == vkString) return v.str;
  std::string text = Function_String_Of_Real(v.val);
  size_t point = text.find('.');
  // A number formatted without a point is left alone; calling replace with npos would throw.
  if (point != std::string::npos) text.replace(point, 1, DecimalSeparator());
  return text;
}

// Chooses the image of a sprite to use. An argument of 0 or more after rounding is taken as it is;
// a negative one means the image of the calling instance, or image 0 when there is no instance.
int32_t Function_Drawing_Image(const CInstance* self, const RValue& subimg) {
  int32_t ind = Arg_Int(subimg);
  if (ind >= 0) return ind;
  // An image index of 3.7 means image 3. The limits keep the value inside the range of int32_t, as
  // converting a double beyond it is undefined: 1e12 becomes 2147483647. An index below 0 stays
  // negative, so -0.2 gives -1 and the caller has to cope with that.
  return self ? static_cast<int32_t>(
                    std::clamp(std::floor(self->i_imageindex), -2147483648.0, 2147483647.0))
              : 0;
}

// The number in each line is the argument count, which must cover the highest index its routine
// reads, because the routines do not check the count they are passed.
void Function_Drawing_Register() {
  Code_Function_Add("draw_set_color", Draw_SetColor, 1);
  Code_Function_Add("draw_set_alpha", Draw_SetAlpha, 1);
  Code_Function_Add("draw_get_color", Draw_GetColor, 0);
  Code_Function_Add("draw_get_alpha", Draw_GetAlpha, 0);
  // Two script names share one routine, so a change to Draw_MakeColor affects both.
  Code_Function_Add("make_color", Draw_MakeColor, 3);
  Code_Function_Add("make_color_rgb", Draw_MakeColor, 3);
  Code_Function_Add("make_color_hsv", Draw_MakeColorHsv, 3);
  // The divisor moves the wanted byte to the bottom: 1 for red, 256 for green and 65536 for blue,
  // the same weights Draw_MakeColor multiplies by.
  Code_Function_Add("color_get_red", Draw_ColorComponent<1>, 1);
  Code_Function_Add("color_get_green", Draw_ColorComponent<256>, 1);
  Code_Function_Add("color_get_blue", Draw_ColorComponent<65536>, 1);
  Code_Function_Add("color_get_hue", Draw_ColorHsv<0>, 1);
  Code_Function_Add("color_get_saturation", Draw_ColorHsv<1>, 1);
  Code_Function_Add("color_get_value", Draw_ColorHsv<2>, 1);
  Code_Function_Add("merge_color", Draw_MergeColor, 3);
  Code_Function_Add("draw_set_blend_mode", Draw_SetBlendMode, 1);
  Code_Function_Add("draw_set_blend_mode_ext", Draw_SetBlendModeExt, 2);
  Code_Function_Add("draw_clear", Draw_Clear, 1);
  Code_Function_Add("draw_clear_alpha", Draw_ClearAlpha, 2);

  Code_Function_Add("draw_point", Draw_Point, 2);
  Code_Function_Add("draw_line", Draw_Line, 4);
  Code_Function_Add("draw_line_width", Draw_LineWidth, 5);
  Code_Function_Add("draw_rectangle", Draw_Rectangle, 5);
  Code_Function_Add("draw_roundrect", Draw_Roundrect, 5);
  Code_Function_Add("draw_triangle", Draw_Triangle, 7);
  Code_Function_Add("draw_circle", Draw_Circle, 4);
  Code_Function_Add("draw_ellipse", Draw_Ellipse, 5);
  Code_Function_Add("draw_arrow", Draw_Arrow, 5);
  Code_Function_Add("draw_button", Draw_Button, 5);
  Code_Function_Add("draw_healthbar", Draw_Healthbar, 11);
  Code_Function_Add("draw_path", Draw_Path, 4);
  Code_Function_Add("draw_point_color", Draw_PointColor, 3);
  Code_Function_Add("draw_line_color", Draw_LineColor, 6);
  Code_Function_Add("draw_line_width_color", Draw_LineWidthColor, 7);
  Code_Function_Add("draw_rectangle_color", Draw_RectangleColor, 9);
  Code_Function_Add("draw_roundrect_color", Draw_RoundrectColor, 7);
  Code_Function_Add("draw_triangle_color", Draw_TriangleColor, 10);
  Code_Function_Add("draw_circle_color", Draw_CircleColor, 6);
  Code_Function_Add("draw_ellipse_color", Draw_EllipseColor, 7);
  Code_Function_Add("draw_set_circle_precision", Draw_SetCirclePrecision, 1);

  Code_Function_Add("draw_primitive_begin", Draw_PrimitiveBegin, 1);
  Code_Function_Add("draw_primitive_begin_texture", Draw_PrimitiveBeginTexture, 2);
  Code_Function_Add("draw_primitive_end", Draw_PrimitiveEnd, 0);
  Code_Function_Add("draw_vertex", Draw_Vertex, 2);
  Code_Function_Add("draw_vertex_color", Draw_VertexColor, 4);
  Code_Function_Add("draw_vertex_texture", Draw_VertexTexture, 4);
  Code_Function_Add("draw_vertex_texture_color", Draw_VertexTextureColor, 6);

  Code_Function_Add("sprite_get_texture", Draw_SpriteGetTexture, 2);
  Code_Function_Add("background_get_texture", Draw_BackgroundGetTexture, 1);
  Code_Function_Add("texture_exists", Texture_Test<GR_Texture_Exists>, 1);
  // These three settings share Texture_Flag, so each counts an argument from 0.5 up as on.
  Code_Function_Add("texture_set_interpolation", Texture_Flag<GR_D3D_Set_Texture_Interpolation>, 1);
  Code_Function_Add("texture_set_blending", Texture_Flag<GR_D3D_Set_Texture_Blending>, 1);
  Code_Function_Add("texture_set_repeat", Texture_Flag<GR_D3D_Set_Texture_Repeat>, 1);
  Code_Function_Add("texture_get_width", Texture_Size<GR_Texture_Get_Width>, 1);
  Code_Function_Add("texture_get_height", Texture_Size<GR_Texture_Get_Height>, 1);
  Code_Function_Add("texture_preload", Texture_Preload, 1);
  Code_Function_Add("texture_set_priority", Texture_SetPriority, 2);

  Code_Function_Add("draw_set_font", Text_Set<GR_Text_Set_Font>, 1);
  Code_Function_Add("draw_set_halign", Text_Set<GR_Text_Set_HAlign>, 1);
  Code_Function_Add("draw_set_valign", Text_Set<GR_Text_Set_VAlign>, 1);
  // The template flag and the count belong together: false goes with the text alone, true with the
  // separation and the width as well, which adds two.
  Code_Function_Add("string_width", Text_Measure<GR_Text_Width, false>, 1);
  Code_Function_Add("string_height", Text_Measure<GR_Text_Height, false>, 1);
  Code_Function_Add("string_width_ext", Text_Measure<GR_Text_Width, true>, 3);
  Code_Function_Add("string_height_ext", Text_Measure<GR_Text_Height, true>, 3);
  Code_Function_Add("draw_text", Text_Draw<false>, 3);
  Code_Function_Add("draw_text_ext", Text_Draw<true>, 5);
  Code_Function_Add("draw_text_transformed", Text_DrawTransformed<false>, 6);
  Code_Function_Add("draw_text_ext_transformed", Text_DrawTransformed<true>, 8);
  Code_Function_Add("draw_text_color", Text_DrawColor<false>, 8);
  Code_Function_Add("draw_text_transformed_color", Text_DrawTransformedColor<false>, 11);
  Code_Function_Add("draw_text_ext_color", Text_DrawColor<true>, 10);
  // The longest list: x, y, text, separation, width, three transform numbers, four colours and a
  // final real make 13.
  Code_Function_Add("draw_text_ext_transformed_color", Text_DrawTransformedColor<true>, 13);
}
