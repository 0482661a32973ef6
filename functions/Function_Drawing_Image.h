/*
 * Turns script arguments into draw calls, with one handler template for each form and one small
 * struct for each image kind. A handler makes an image on its stack, lets Read resolve the leading
 * arguments, steps past them by kArgs, converts the rest and calls the image's method for that
 * form. The structs have no common base: the templates need only kArgs, Read and the drawing
 * methods under the same names and parameter orders, so a new kind has to supply those. Read must
 * return true before a drawing method is called, because those methods use what it found without
 * checking again.
 */
#pragma once
// The nine drawing forms shared by sprites, backgrounds and surfaces. An image kind reads its
// own arguments (kArgs of them, reporting a missing image) and draws in each form; the form
// handlers read the rest.
#include <cstdint>

#include "functions/Function_Drawing.h"
#include "graphics/device/Graphics_Surface.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace drawing {

using Args = RValue*;
// Passed with alpha 1 by the forms that take no colour. With all three channels equal, the value
// reads the same in either channel order.
inline constexpr uint32_t kWhite = 0xFFFFFF;

// Lives for a single built-in call. The sprite pointer is borrowed from the world's Sprite_List
// and is not freed here.
struct SpriteImage {
  static constexpr int kArgs = 2;  // sprite, subimg
  const CSprite* sprite = nullptr;
  int32_t ind = 0;

  // On false the sprite is null and must not be drawn. The sprite is looked up before the image
  // number, so a bad sprite ends the call without reading subimg.
  bool Read(CInstance* self, Args a, RValue& r) {
    sprite = World().Sprite_List.Get(Arg_Int(a[0]));
    if (!sprite) {
      Function_Error(r, "Trying to draw non-existing sprite.");
      return false;
    }
    // The instance is needed only for a negative subimg: -1 with an image index of 3.7 selects
    // image 3.
    ind = Function_Drawing_Image(self, a[1]);
    return true;
  }
  void Simple(double x, double y) const { sprite->DrawSimple(ind, x, y); }
  void Ext(double x, double y, double xs, double ys, double rot, uint32_t c, double alpha) const {
    sprite->Draw(ind, x, y, xs, ys, rot, c, alpha);
  }
  void Stretched(double x, double y, double w, double h, uint32_t c, double alpha) const {
    sprite->DrawStretched(ind, x, y, w, h, c, alpha);
  }
  void Part(double l, double t, double w, double h, double x, double y, double xs, double ys,
            uint32_t c, double alpha) const {
    sprite->DrawPart(ind, l, t, w, h, x, y, xs, ys, c, alpha);
  }
  void General(double l, double t, double w, double h, double x, double y, double xs, double ys,
               double rot, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) const {
    sprite->DrawGeneral(ind, l, t, w, h, x, y, xs, ys, rot, c1, c2, c3, c4, alpha);
  }
  void Tiled(double x, double y, double xs, double ys, double rw, double rh, uint32_t c,
             double alpha) const {
    // The two true flags and the two zeros are the same for all tiled built-ins; a script can set
    // only position, scale, colour and alpha, while the area comes from RoomSize.
    sprite->DrawTiled(ind, x, y, xs, ys, true, true, 0, 0, rw, rh, c, alpha);
  }
};

// A background has no image number, so only one argument comes before those of the form and the
// instance is ignored. The form's first argument is therefore a[1] here but a[2] for a sprite.
struct BackgroundImage {
  static constexpr int kArgs = 1;  // back
  const CBackground* back = nullptr;

  bool Read(CInstance*, Args a, RValue& r) {
    back = World().Background_List.Get(Arg_Int(a[0]));
    if (!back) Function_Error(r, "Trying to draw non-existing background.");
    return back != nullptr;
  }
  void Simple(double x, double y) const { back->DrawSimple(x, y); }
  void Ext(double x, double y, double xs, double ys, double rot, uint32_t c, double alpha) const {
    back->Draw(x, y, xs, ys, rot, c, alpha);
  }
  void Stretched(double x, double y, double w, double h, uint32_t c, double alpha) const {
    back->DrawStretched(x, y, w, h, c, alpha);
  }
  void Part(double l, double t, double w, double h, double x, double y, double xs, double ys,
            uint32_t c, double alpha) const {
    back->DrawPart(l, t, w, h, x, y, xs, ys, c, alpha);
  }
  void General(double l, double t, double w, double h, double x, double y, double xs, double ys,
               double rot, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) const {
    back->DrawGeneral(l, t, w, h, x, y, xs, ys, rot, c1, c2, c3, c4, alpha);
  }
  void Tiled(double x, double y, double xs, double ys, double rw, double rh, uint32_t c,
             double alpha) const {
    back->DrawTiled(x, y, xs, ys, true, true, 0, 0, rw, rh, c, alpha);
  }
};

// Keeps the id and not a pointer, since the surface functions take the id on each call.
struct SurfaceImage {
  static constexpr int kArgs = 1;  // id
  int32_t id = -1;

  bool Read(CInstance*, Args a, RValue& r) {
    id = Arg_Int(a[0]);
    // The id is stored before this test, so after a failed Read it still holds the refused number;
    // only the return value tells whether it can be used.
    if (GR_Surface_Exists(id)) return true;
    Function_Error(r, "Trying to use non-existing surface.");
    return false;
  }
  void Simple(double x, double y) const { GR_Surface_Draw(id, x, y); }
  void Ext(double x, double y, double xs, double ys, double rot, uint32_t c, double alpha) const {
    GR_Surface_Draw_Ext(id, x, y, xs, ys, rot, c, alpha);
  }
  void Stretched(double x, double y, double w, double h, uint32_t c, double alpha) const {
    GR_Surface_Draw_Stretched(id, x, y, w, h, c, alpha);
  }
  void Part(double l, double t, double w, double h, double x, double y, double xs, double ys,
            uint32_t c, double alpha) const {
    GR_Surface_Draw_Part(id, l, t, w, h, x, y, xs, ys, c, alpha);
  }
  void General(double l, double t, double w, double h, double x, double y, double xs, double ys,
               double rot, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) const {
    GR_Surface_Draw_General(id, l, t, w, h, x, y, xs, ys, rot, c1, c2, c3, c4, alpha);
  }
  void Tiled(double x, double y, double xs, double ys, double rw, double rh, uint32_t c,
             double alpha) const {
    // The two flags come before the position here, but after the scales in the sprite and
    // background calls. Keep this in mind when copying one of these calls to another kind.
    GR_Surface_Draw_Tiled(id, true, true, x, y, xs, ys, 0, 0, rw, rh, c, alpha);
  }
};

// The tiled forms cover the current room.
inline void RoomSize(double& w, double& h) {
  // Without a current room both sizes become 0, so the caller's variables are set in either case.
  const CRoom* room = World().Run_CurrentRoom;
  w = room ? room->r_width : 0;
  h = room ? room->r_height : 0;
}

// Shorthands for the handlers below. Their index counts from the form's own first argument, after
// kArgs has been skipped, and not from the start of the script's list.
inline double R(Args p, int i) { return Arg_Real(p[i]); }
inline uint32_t C(Args p, int i) { return Arg_Color(p[i]); }

// (x, y)
template <class Image>
void Plain(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  // For a sprite, p[0] and p[1] are a[2] and a[3]; for a background or a surface they are a[1] and
  // a[2].
  img.Simple(R(p, 0), R(p, 1));
}
// (x, y, xscale, yscale, rot, color, alpha)
template <class Image>
void Ext(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  img.Ext(R(p, 0), R(p, 1), R(p, 2), R(p, 3), R(p, 4), C(p, 5), R(p, 6));
}
// (x, y, w, h) and, with Colour, (color, alpha)
template <class Image, bool Colour>
void Stretched(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  // The conditional evaluates only the chosen side, so without Colour p[4] and p[5] are not
  // touched. That matters because the short form is registered without them: 6 arguments for a
  // sprite are 2 + 4, and p[3] is the last.
  img.Stretched(R(p, 0), R(p, 1), R(p, 2), R(p, 3), Colour ? C(p, 4) : kWhite,
                Colour ? R(p, 5) : 1.0);
}
// (left, top, width, height, x, y) and, with Colour, (xscale, yscale, color, alpha)
template <class Image, bool Colour>
void Part(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  // Scale, colour and alpha are again read only with Colour. For a background the short form has 1
  // + 6 = 7 arguments and ends at p[5], the long one has 1 + 10 = 11 and ends at p[9].
  img.Part(R(p, 0), R(p, 1), R(p, 2), R(p, 3), R(p, 4), R(p, 5), Colour ? R(p, 6) : 1.0,
           Colour ? R(p, 7) : 1.0, Colour ? C(p, 8) : kWhite, Colour ? R(p, 9) : 1.0);
}
// (left, top, width, height, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha)
template <class Image>
void General(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  // The form has 14 arguments of its own, which makes 16 for a sprite and 15 for the other kinds.
  // Four colours take the place of the single one, so alpha moves to p[13].
  img.General(R(p, 0), R(p, 1), R(p, 2), R(p, 3), R(p, 4), R(p, 5), R(p, 6), R(p, 7), R(p, 8),
              C(p, 9), C(p, 10), C(p, 11), C(p, 12), R(p, 13));
}
// (x, y) and, with Colour, (xscale, yscale, color, alpha)
template <class Image, bool Colour>
void Tiled(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Image img;
  if (!img.Read(self, a, r)) return;
  Args p = a + Image::kArgs;
  double w, h;
  // Asked on each call, so the tiled area follows a change of room.
  RoomSize(w, h);
  img.Tiled(R(p, 0), R(p, 1), Colour ? R(p, 2) : 1.0, Colour ? R(p, 3) : 1.0, w, h,
            Colour ? C(p, 4) : kWhite, Colour ? R(p, 5) : 1.0);
}

}  // namespace drawing
