/*
 * Registers the built-ins that draw sprites and backgrounds. Nearly every row binds a script name
 * to a form template from the header, instantiated for SpriteImage or BackgroundImage, so both
 * kinds read their shared arguments in the same order. The two handlers written out here are
 * sprite only: one draws from the instance instead of from arguments, the other takes four corner
 * points. When the image is missing, a handler reports it through Function_Error and draws
 * nothing.
 */
#include "functions/Function_Drawing_Image.h"

#include <cmath>

#include "code/Code_Function.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"

namespace {

using drawing::Args;
using drawing::BackgroundImage;
using drawing::SpriteImage;

// The instance's own sprite as the instance shows it.
void Draw_Self(CInstance* self, CInstance*, int32_t, Args, RValue& r) {
  // A missing instance and an unknown sprite index both end as a null sprite, so past the check
  // self can be dereferenced as well.
  const CSprite* sprite = self ? World().Sprite_List.Get(self->spriteindex()) : nullptr;
  if (!sprite) {
    Function_Error(r, "Trying to draw non-existing sprite.");
    return;
  }
  // Floor and truncation differ below zero: an image index of 2.9 gives 2 either way, but -0.5
  // gives -1 here and not 0.
  sprite->Draw(Trunc_Int32(std::floor(self->i_imageindex)), self->x(), self->y(),
               self->imagescalex(), self->imagescaley(), self->imageangle(), self->i_imageblend,
               self->i_imagealpha);
}

// (sprite, subimg, x1, y1, x2, y2, x3, y3, x4, y4, alpha)
void Draw_SpritePos(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  SpriteImage img;
  // Read has already reported the missing sprite.
  if (!img.Read(self, a, r)) return;
  // Past sprite and subimg, p[0] is a[2], the x1 argument, and p[8] is a[10], the last of the
  // eleven.
  Args p = a + SpriteImage::kArgs;
  img.sprite->DrawSpritePos(img.ind, Arg_Real(p[0]), Arg_Real(p[1]), Arg_Real(p[2]), Arg_Real(p[3]),
                            Arg_Real(p[4]), Arg_Real(p[5]), Arg_Real(p[6]), Arg_Real(p[7]),
                            Arg_Real(p[8]));
}

}  // namespace

void Function_Drawing_Image_Register() {
  using namespace drawing;
  // The number in a row must cover the highest argument its handler reads: the image's kArgs plus
  // those of the form. The ext form has 7 of its own, giving 2 + 7 = 9 for a sprite and 1 + 7 = 8
  // for a background.
  Code_Function_Add("draw_self", Draw_Self, 0);
  Code_Function_Add("draw_sprite", Plain<SpriteImage>, 4);
  Code_Function_Add("draw_sprite_pos", Draw_SpritePos, 11);
  Code_Function_Add("draw_sprite_ext", Ext<SpriteImage>, 9);
  Code_Function_Add("draw_sprite_stretched", Stretched<SpriteImage, false>, 6);
  Code_Function_Add("draw_sprite_stretched_ext", Stretched<SpriteImage, true>, 8);
  Code_Function_Add("draw_sprite_part", Part<SpriteImage, false>, 8);
  Code_Function_Add("draw_sprite_part_ext", Part<SpriteImage, true>, 12);
  Code_Function_Add("draw_sprite_general", General<SpriteImage>, 16);
  Code_Function_Add("draw_sprite_tiled", Tiled<SpriteImage, false>, 4);
  Code_Function_Add("draw_sprite_tiled_ext", Tiled<SpriteImage, true>, 8);
  Code_Function_Add("draw_background", Plain<BackgroundImage>, 3);
  Code_Function_Add("draw_background_ext", Ext<BackgroundImage>, 8);
  Code_Function_Add("draw_background_stretched", Stretched<BackgroundImage, false>, 5);
  Code_Function_Add("draw_background_stretched_ext", Stretched<BackgroundImage, true>, 7);
  Code_Function_Add("draw_background_part", Part<BackgroundImage, false>, 7);
  Code_Function_Add("draw_background_part_ext", Part<BackgroundImage, true>, 11);
  Code_Function_Add("draw_background_general", General<BackgroundImage>, 15);
  Code_Function_Add("draw_background_tiled", Tiled<BackgroundImage, false>, 3);
  Code_Function_Add("draw_background_tiled_ext", Tiled<BackgroundImage, true>, 7);
}
