/*
 * Gives scripts their sprite, background, sound and font functions. A call arrives as an argument
 * array, from which the built-in reads numbers, flags and text by position, finds the resource by
 * index in one of World()'s lists, and puts its answer in the result value. The common add,
 * replace, delete, duplicate and assign paths go through the resource:: shapes, so what remains
 * here is the argument layout and the family's message. Captures are written once as templates
 * over a source type that says how many arguments it takes. Function_Resource_Media_Register must
 * run before scripts can find these functions by name, and the argument count it gives has to
 * cover the highest position a built-in reads.
 */
#include "functions/Function_Resource_Media.h"

#include <cstdint>
#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Drawing.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Resource_Shapes.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Surface.h"
#include "platform/picture/Picture.h"
#include "run/Run_Screenshot.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

using resource::Args;

// A truth argument that must be above 0.5.
bool Arg_Above(const RValue& v) { return Arg_Real(v) > 0.5; }

// Where a capture comes from: kArgs arguments, (x, y, w, h) of the screen's back buffer or
// (surface, x, y, w, h), all rounded; Grab gives nullptr when nothing is captured.
struct TScreenGrab {
  // Callers skip this many entries to reach their own arguments, so it must agree with the number
  // of entries Grab reads.
  static constexpr int kArgs = 4;
  // Hands ownership of the picture to the caller; p points at the first capture argument, not
  // necessarily at the start of the call's array.
  static std::unique_ptr<TPicture> Grab(Args p) {
    return GR_D3D_Grab_Screen_Part(Arg_Int(p[0]), Arg_Int(p[1]), Arg_Int(p[2]), Arg_Int(p[3]));
  }
};
// Offers the same two members as the screen source, which is all the capture templates need to be
// built over it.
struct TSurfaceGrab {
  static constexpr int kArgs = 5;
  static std::unique_ptr<TPicture> Grab(Args p) {
    return GR_Surface_Grab_Part(Arg_Int(p[0]), Arg_Int(p[1]), Arg_Int(p[2]), Arg_Int(p[3]),
                                Arg_Int(p[4]));
  }
};

// Saving a sprite or background image (kind "sprite" or "background"): false after reporting a
// missing resource, an empty name or, in secure mode, a name with a folder.
bool SaveAllowed(RValue& r, bool exists, const std::string& kind, const std::string& name) {
  // Tested first because callers pass the outcome of their null check here and touch the resource
  // only after a true answer.
  if (!exists) {
    Function_Error(r, "Trying to save non-existing " + kind + " bitmap.");
    return false;
  }
  // An empty name is stopped before it can be joined to the game's path.
  if (name.empty()) {
    Function_Error(r, "Trying to save " + kind + " bitmap to empty image file name.");
    return false;
  }
  // The refusal is inverted: a refused name gives false, and the caller then writes nothing.
  return !File_SecureRefuses(r, Run_SecureWriteRefused(name),
                             "In secure mode you cannot save " + kind + " to file " + name);
}

// A PNG with the image's alpha for ".png" names (any case), a Windows bitmap otherwise; nothing
// for no image, and a failed write is silent.
void SaveImage(const std::string& name, std::unique_ptr<TPicture> image) {
  // Passes on both the name as the script wrote it and the path resolved from it, and gives the
  // image away with std::move.
  Screen_SaveImage(name, File_GamePath(name), std::move(image), true);
}

// ---- sprites ----

int32_t BoxLeft(const CSprite& s) { return s.BoundingBox().Left; }
// Query takes one callable per property, so each edge of the box has a small routine of its own.
int32_t BoxRight(const CSprite& s) { return s.BoundingBox().Right; }
int32_t BoxTop(const CSprite& s) { return s.BoundingBox().Top; }
int32_t BoxBottom(const CSprite& s) { return s.BoundingBox().Bottom; }

// (ind, xoff, yoff)
void Sprite_SetOffset(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // A missing sprite is passed over without a message, and no result is written in either case.
  if (CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]))) {
    s->SetXOrigin(Arg_Int(a[1]));
    s->SetYOrigin(Arg_Int(a[2]));
  }
}

// (ind, spr)
void Sprite_SetAlphaFromSprite(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  const CSprite* from = World().Sprite_List.Get(Arg_Int(a[1]));
  // Both lookups must succeed; otherwise the target keeps its alpha and the script gets no
  // message.
  if (s && from) s->SetAlphaFromSprite(from);
}

// (capture, removeback, smooth, xorig, yorig): the new sprite is there, and its index returned,
// even when nothing is captured.
template <typename From>
void Sprite_CreateFrom(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The entry is made before the capture, so a failed capture still leaves an empty sprite in the
  // list that the script owns and can delete.
  const int32_t ind = World().Sprite_List.AddEmpty();
  // Set before the early return below, which would otherwise leave the script without the index of
  // the entry just added.
  Result_Real(r, ind);
  std::unique_ptr<TPicture> picture = From::Grab(a);
  if (!picture) return;
  // Steps over the capture arguments: for a surface p[0] is a[5] and p[3] is a[8], the ninth and
  // last argument.
  Args p = a + From::kArgs;
  // The two flags are read differently: removeback is passed as a whole number through
  // Trunc_Int32, while smooth is true only above 0.5, so 0.5 itself counts as false. The picture
  // is lent for the call and freed when the function ends. Get needs no null check, as the index
  // was added a few lines up.
  World().Sprite_List.Get(ind)->CreateFromBitmap(picture.get(), Trunc_Int32(Arg_Real(p[0])),
                                                 Arg_Above(p[1]), Arg_Int(p[2]), Arg_Int(p[3]));
}

// (ind, capture, removeback, smooth): the capture as a further sub-image.
template <typename From>
void Sprite_AddFrom(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Looked up before the capture, so a missing sprite costs no read of the screen or surface.
  CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  if (!s) return Function_Error(r, "Trying to add to non-existing sprite.");
  // The capture starts one entry later than in Sprite_CreateFrom, because a[0] holds the sprite's
  // index.
  std::unique_ptr<TPicture> picture = From::Grab(a + 1);
  // Without a picture the sprite keeps the sub-images it had, and no message is given.
  if (!picture) return;
  // One entry for the index plus the capture: for the screen the flags are a[5] and a[6], which
  // makes seven arguments.
  Args p = a + 1 + From::kArgs;
  s->AddFromBitmap(picture.get(), Arg_Above(p[0]), Arg_Above(p[1]));
}

// (fname, imgnumb, removeback, smooth, xorig, yorig)
void Sprite_Add(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The result is the new sprite's index, or -1 when the file could not be turned into one.
  resource::Add(r, Sprite_AddFromFile(File_GamePath(Arg_Text(a[0])), Arg_Int(a[1]), Arg_Bool(a[2]),
                                      Arg_Bool(a[3]), Arg_Int(a[4]), Arg_Int(a[5])));
}
// (ind, fname, imgnumb, removeback, smooth, xorig, yorig)
void Sprite_Replace(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The shape reads a[0], reports a missing sprite and calls the lambda at once with the checked
  // index. The lambda holds just the array's address, which stays good because it does not outlive
  // this call.
  resource::Replace(
      World().Sprite_List, a, r, "Trying to replace non-existing sprite.", [a](int32_t ind) {
        // The arguments are those of Sprite_Add moved up by one, since the index comes first.
        return Sprite_ReplaceFromFile(ind, File_GamePath(Arg_Text(a[1])), Arg_Int(a[2]),
                                      Arg_Bool(a[3]), Arg_Bool(a[4]), Arg_Int(a[5]), Arg_Int(a[6]));
      });
}
// (fname): a sprite file is read with no image count, flags or origin from the script.
void Sprite_AddSprite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Add(r, Sprite_AddFromSpriteFile(File_GamePath(Arg_Text(a[0]))));
}
// (ind, fname): the entry keeps its index, and the result is 1 or 0 for the success of the load.
void Sprite_ReplaceSprite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Replace(World().Sprite_List, a, r, "Trying to replace non-existing sprite.",
                    [a](int32_t ind) {
                      return Sprite_ReplaceFromSpriteFile(ind, File_GamePath(Arg_Text(a[1])));
                    });
}
// (ind)
void Sprite_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Delete(World().Sprite_List, a, r, "Trying to delete non-existing sprite.");
}
// (ind): the source stays as it is, and the result is the index of the copy.
void Sprite_Duplicate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Duplicate(World().Sprite_List, a, r, "Trying to duplicate non-existing sprite.");
}
// (ind, source): the list itself judges both indices. On success no result is written, unlike with
// the other shapes.
void Sprite_Assign(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Assign(World().Sprite_List, a, r, "Error assigning a sprite.");
}

// (ind, spr): the sub-images of spr appended to ind.
void Sprite_Merge(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The target is checked before the source, so when both are missing the message speaks of the
  // target.
  CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  if (!s) return Function_Error(r, "Trying to merge to non-existing sprite.");
  const CSprite* from = World().Sprite_List.Get(Arg_Int(a[1]));
  if (!from) return Function_Error(r, "Trying to merge from non-existing sprite.");
  s->AddFromSprite(from);
}

// (ind, subimg, fname): a sub-image index out of range writes nothing.
void Sprite_Save(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  const std::string& name = Arg_Text(a[2]);
  // The sprite is dereferenced only after SaveAllowed has answered true, which it cannot do for a
  // null sprite. GetWindowsBitmap makes a picture that SaveImage then takes over.
  if (SaveAllowed(r, s != nullptr, "sprite", name))
    SaveImage(name, s->GetWindowsBitmap(Arg_Int(a[1])));
}

// (ind, fname): the sub-images side by side, from the left, as a PNG whatever the name.
void Sprite_SaveStrip(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  const std::string& name = Arg_Text(a[1]);
  // The order matters: Count is reached only once SaveAllowed has ruled out a null sprite. A
  // sprite without sub-images writes no file and gives no message.
  if (!SaveAllowed(r, s != nullptr, "sprite", name) || s->Count() == 0) return;
  // Multiplied in 64 bits so the limit can be tested: 70000 pixels times 40000 images is
  // 2800000000, past the 2147483647 an int32_t holds, and would wrap in 32 bits.
  const int64_t width = int64_t{s->Width()} * s->Count();
  if (width > INT32_MAX) return;
  TBitmap32 strip(static_cast<int>(width), s->Height());
  // Sub-image i starts at its own multiple of the width: three images 32 wide land at 0, 32 and 64
  // in a strip of 96. These products stay below the total width already checked, so they cannot
  // overflow.
  for (int32_t i = 0; i < s->Count(); i++)
    strip.Draw(s->Width() * i, 0, s->Bitmap(i), BM32_BLEND_COPY);
  // Saved directly rather than through SaveImage, so the name's extension does not choose the
  // format.
  strip.SaveToImageFile(File_GamePath(name));
}

// (ind, sepmasks, bboxmode, bbleft, bbtop, bbright, bbbottom, kind, tolerance)
void Sprite_CollisionMask(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CSprite* s = World().Sprite_List.Get(Arg_Int(a[0]));
  if (!s) return Function_Error(r, "Trying to set collision mode for non-existing sprite.");
  // The script gives the box as left, top, right, bottom, the order TRect is filled in, so a[3] to
  // a[6] pass straight through.
  s->ComputeMask(Arg_Bool(a[1]), Arg_Int(a[2]),
                 TRect{Arg_Int(a[3]), Arg_Int(a[4]), Arg_Int(a[5]), Arg_Int(a[6])}, Arg_Int(a[7]),
                 Arg_Int(a[8]));
}

// Sprites are never cached here.
void Sprite_SetCacheSize(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Real(r, 0); }

// ---- backgrounds ----

// (ind, back)
void Background_SetAlphaFromBackground(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CBackground* b = World().Background_List.Get(Arg_Int(a[0]));
  const CBackground* from = World().Background_List.Get(Arg_Int(a[1]));
  // As with sprites, a missing background on either side leaves the target unchanged and
  // unreported.
  if (b && from) b->SetAlphaFromBackground(from);
}

// (capture, removeback, smooth): the new background is there, and its index returned, even
// when nothing is captured.
template <typename From>
void Background_CreateFrom(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Added first for the same reason as in Sprite_CreateFrom: the index exists whatever the capture
  // gives.
  const int32_t ind = World().Background_List.AddEmpty();
  Result_Real(r, ind);
  std::unique_ptr<TPicture> picture = From::Grab(a);
  if (!picture) return;
  // For the screen the flags are a[4] and a[5], for a surface a[5] and a[6].
  Args p = a + From::kArgs;
  // Both flags go through Arg_Bool here, not through the tests the sprite captures use, so the two
  // families should not be merged without comparing those conversions.
  World().Background_List.Get(ind)->CreateFromBitmap(picture.get(), Arg_Bool(p[0]), Arg_Bool(p[1]));
}

// (w, h, col)
void Background_CreateColor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The entry is added empty and then filled through its index; Get cannot miss an index that has
  // just been handed out.
  const int32_t ind = World().Background_List.AddEmpty();
  World().Background_List.Get(ind)->CreateColor(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Color(a[2]));
  Result_Real(r, ind);
}
// (w, h, col1, col2, kind)
void Background_CreateGradient(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Same steps as Background_CreateColor, with two colours and a kind that is passed on
  // unexamined.
  const int32_t ind = World().Background_List.AddEmpty();
  World().Background_List.Get(ind)->CreateGradient(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Color(a[2]),
                                                   Arg_Color(a[3]), Arg_Int(a[4]));
  Result_Real(r, ind);
}

// (fname, removeback, smooth)
void Background_Add(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Takes no image count or origin, in contrast to Sprite_Add.
  resource::Add(
      r, Background_AddFromFile(File_GamePath(Arg_Text(a[0])), Arg_Bool(a[1]), Arg_Bool(a[2])));
}
// (ind, fname, removeback, smooth)
void Background_Replace(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The existence test and its message are the shape's work; the lambda sees only an index that is
  // in the list.
  resource::Replace(World().Background_List, a, r, "Trying to replace non-existing background.",
                    [a](int32_t ind) {
                      return Background_ReplaceFromFile(ind, File_GamePath(Arg_Text(a[1])),
                                                        Arg_Bool(a[2]), Arg_Bool(a[3]));
                    });
}
// (fname)
void Background_AddBackground(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Add(r, Background_AddFromBackgroundFile(File_GamePath(Arg_Text(a[0]))));
}
// (ind, fname)
void Background_ReplaceBackground(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Replace(World().Background_List, a, r, "Trying to replace non-existing background.",
                    [a](int32_t ind) {
                      return Background_ReplaceFromBackgroundFile(ind,
                                                                  File_GamePath(Arg_Text(a[1])));
                    });
}
// (ind)
void Background_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Delete(World().Background_List, a, r, "Trying to delete non-existing background.");
}
// (ind)
void Background_Duplicate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Duplicate(World().Background_List, a, r,
                      "Trying to duplicate non-existing background.");
}
// (ind, source): silent on success, a message when the list refuses.
void Background_Assign(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Assign(World().Background_List, a, r, "Error assigning a background.");
}

// (ind, fname)
void Background_Save(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CBackground* b = World().Background_List.Get(Arg_Int(a[0]));
  const std::string& name = Arg_Text(a[1]);
  // The null test inside SaveAllowed guards the call on b, just as in Sprite_Save.
  if (SaveAllowed(r, b != nullptr, "background", name)) SaveImage(name, b->GetWindowsBitmap());
}

// ---- sounds ----

void Sound_Discard(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // (ind): a missing sound is ignored without a message or a result.
  if (CSound* s = World().Sound_List.Get(Arg_Int(a[0]))) s->Discard();
}
// (ind): the counterpart of Sound_Discard, equally silent for a missing sound.
void Sound_Restore(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CSound* s = World().Sound_List.Get(Arg_Int(a[0]))) s->Restore();
}

// (fname, kind, preload)
void Sound_Add(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The kind is handed to the loader as the script gave it; the result is the new index or -1.
  resource::Add(r, Sound_AddFromFile(File_GamePath(Arg_Text(a[0])), Arg_Int(a[1]), Arg_Bool(a[2])));
}
// (ind, fname, kind, preload)
void Sound_Replace(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The sound keeps its index, so scripts that hold it go on working with the new content.
  resource::Replace(World().Sound_List, a, r, "Trying to replace non-existing sound.",
                    [a](int32_t ind) {
                      return Sound_ReplaceFromFile(ind, File_GamePath(Arg_Text(a[1])),
                                                   Arg_Int(a[2]), Arg_Bool(a[3]));
                    });
}
// The sound engine's slot goes with the sound (its destructor frees it), so a deleted sound
// stops playing.
void Sound_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Delete(World().Sound_List, a, r, "Trying to delete non-existing sound.");
}

// ---- fonts ----

void Font_GetFontName(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CFont* f = World().Font_List.Get(Arg_Int(a[0]));
  // Gives the font's own s_name, or an empty text for a missing font, whereas font_get_name asks
  // the list and answers "<undefined>".
  Result_Text(r, f ? f->s_name : std::string());
}

// (name, size, bold, italic, first, last)
void Font_Add(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The first argument names a font of the system, not a file, so it is not resolved against the
  // game's path.
  resource::Add(r, Font_AddFromSystemFont(Arg_Text(a[0]), Arg_Int(a[1]), Arg_Bool(a[2]),
                                          Arg_Bool(a[3]), Arg_Int(a[4]), Arg_Int(a[5])));
}
// (ind, name, size, bold, italic, first, last)
void Font_Replace(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Follows Font_Add with every argument one place later, behind the font's index.
  resource::Replace(
      World().Font_List, a, r, "Trying to replace non-existing font.", [a](int32_t ind) {
        return Font_ReplaceFromSystemFont(ind, Arg_Text(a[1]), Arg_Int(a[2]), Arg_Bool(a[3]),
                                          Arg_Bool(a[4]), Arg_Int(a[5]), Arg_Int(a[6]));
      });
}
// (spr, first, prop, sep)
void Font_AddSprite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t spr = Arg_Int(a[0]);
  // Tested here because resource::Add merely stores an index and has no message for a missing
  // source.
  if (!World().Sprite_List.Exists(spr))
    return Function_Error(r, "Trying to create font from non-existing sprite.");
  resource::Add(r, Font_AddFromSprite(spr, Arg_Int(a[1]), Arg_Bool(a[2]), Arg_Int(a[3])));
}
// (ind, spr, first, prop, sep)
void Font_ReplaceSprite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Two lists are involved, and resource::Replace checks just one, so the tests are written out.
  // The font comes first: with both missing, its message is the one given.
  const int32_t ind = Arg_Int(a[0]), spr = Arg_Int(a[1]);
  if (!World().Font_List.Exists(ind))
    return Function_Error(r, "Trying to replace non-existing font.");
  if (!World().Sprite_List.Exists(spr))
    return Function_Error(r, "Trying to replace font from non-existing sprite.");
  // The result is whether the replacement worked, not an index, as with the other replace
  // functions.
  Result_Bool(r, Font_ReplaceFromSprite(ind, spr, Arg_Int(a[2]), Arg_Bool(a[3]), Arg_Int(a[4])));
}
// (ind)
void Font_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Delete(World().Font_List, a, r, "Trying to delete non-existing font.");
}

}  // namespace

// Ties script names to routines with their argument counts. The routines index the array without
// looking at argc, so a count lower than the highest position read plus one would let them read
// past what the script gave: Sprite_CollisionMask reads a[8] and is entered with 9.
void Function_Resource_Media_Register() {
  using namespace resource;
  // The same routine serves sprite_name and sprite_get_name; backgrounds, sounds and fonts are
  // paired likewise.
  Code_Function_Add("sprite_name", Name<&RWorld::Sprite_List>, 1);
  Code_Function_Add("sprite_exists", Exists<&RWorld::Sprite_List>, 1);
  Code_Function_Add("sprite_get_name", Name<&RWorld::Sprite_List>, 1);
  // Query accepts a method such as Count, a data member or a free routine such as BoxLeft, because
  // it goes through std::invoke.
  Code_Function_Add("sprite_get_number", Query<&RWorld::Sprite_List, &CSprite::Count>, 1);
  Code_Function_Add("sprite_get_width", Query<&RWorld::Sprite_List, &CSprite::Width>, 1);
  Code_Function_Add("sprite_get_height", Query<&RWorld::Sprite_List, &CSprite::Height>, 1);
  Code_Function_Add("sprite_get_xoffset", Query<&RWorld::Sprite_List, &CSprite::XOrigin>, 1);
  Code_Function_Add("sprite_get_yoffset", Query<&RWorld::Sprite_List, &CSprite::YOrigin>, 1);
  Code_Function_Add("sprite_get_bbox_left", Query<&RWorld::Sprite_List, BoxLeft>, 1);
  Code_Function_Add("sprite_get_bbox_right", Query<&RWorld::Sprite_List, BoxRight>, 1);
  Code_Function_Add("sprite_get_bbox_top", Query<&RWorld::Sprite_List, BoxTop>, 1);
  Code_Function_Add("sprite_get_bbox_bottom", Query<&RWorld::Sprite_List, BoxBottom>, 1);
  Code_Function_Add("sprite_set_offset", Sprite_SetOffset, 3);
  Code_Function_Add("sprite_set_alpha_from_sprite", Sprite_SetAlphaFromSprite, 2);
  // The capture counts follow from kArgs: creating takes 4 + 4 = 8 from the screen and 5 + 4 = 9
  // from a surface; adding takes 1 + 4 + 2 = 7 and 1 + 5 + 2 = 8.
  Code_Function_Add("sprite_create_from_screen", Sprite_CreateFrom<TScreenGrab>, 8);
  Code_Function_Add("sprite_add_from_screen", Sprite_AddFrom<TScreenGrab>, 7);
  Code_Function_Add("sprite_create_from_surface", Sprite_CreateFrom<TSurfaceGrab>, 9);
  Code_Function_Add("sprite_add_from_surface", Sprite_AddFrom<TSurfaceGrab>, 8);
  Code_Function_Add("sprite_add", Sprite_Add, 6);
  Code_Function_Add("sprite_replace", Sprite_Replace, 7);
  Code_Function_Add("sprite_add_sprite", Sprite_AddSprite, 1);
  Code_Function_Add("sprite_replace_sprite", Sprite_ReplaceSprite, 2);
  Code_Function_Add("sprite_delete", Sprite_Delete, 1);
  Code_Function_Add("sprite_duplicate", Sprite_Duplicate, 1);
  Code_Function_Add("sprite_assign", Sprite_Assign, 2);
  Code_Function_Add("sprite_merge", Sprite_Merge, 2);
  Code_Function_Add("sprite_save", Sprite_Save, 3);
  Code_Function_Add("sprite_save_strip", Sprite_SaveStrip, 2);
  Code_Function_Add("sprite_collision_mask", Sprite_CollisionMask, 9);
  // One routine can stand under both names, despite their different counts, as it ignores its
  // arguments.
  Code_Function_Add("sprite_set_cache_size", Sprite_SetCacheSize, 2);
  Code_Function_Add("sprite_set_cache_size_ext", Sprite_SetCacheSize, 3);

  Code_Function_Add("background_name", Name<&RWorld::Background_List>, 1);
  Code_Function_Add("background_exists", Exists<&RWorld::Background_List>, 1);
  Code_Function_Add("background_get_name", Name<&RWorld::Background_List>, 1);
  Code_Function_Add("background_get_width", Query<&RWorld::Background_List, &CBackground::Width>,
                    1);
  Code_Function_Add("background_get_height", Query<&RWorld::Background_List, &CBackground::Height>,
                    1);
  Code_Function_Add("background_set_alpha_from_background", Background_SetAlphaFromBackground, 2);
  // Two flags follow the capture, hence 4 + 2 = 6 for the screen and 5 + 2 = 7 for a surface.
  Code_Function_Add("background_create_from_screen", Background_CreateFrom<TScreenGrab>, 6);
  Code_Function_Add("background_create_from_surface", Background_CreateFrom<TSurfaceGrab>, 7);
  Code_Function_Add("background_create_color", Background_CreateColor, 3);
  Code_Function_Add("background_create_gradient", Background_CreateGradient, 5);
  Code_Function_Add("background_add", Background_Add, 3);
  Code_Function_Add("background_replace", Background_Replace, 4);
  Code_Function_Add("background_add_background", Background_AddBackground, 1);
  Code_Function_Add("background_replace_background", Background_ReplaceBackground, 2);
  Code_Function_Add("background_delete", Background_Delete, 1);
  Code_Function_Add("background_duplicate", Background_Duplicate, 1);
  Code_Function_Add("background_assign", Background_Assign, 2);
  Code_Function_Add("background_save", Background_Save, 2);

  Code_Function_Add("sound_name", Name<&RWorld::Sound_List>, 1);
  Code_Function_Add("sound_exists", Exists<&RWorld::Sound_List>, 1);
  Code_Function_Add("sound_get_name", Name<&RWorld::Sound_List>, 1);
  // These read data members directly; a missing sound gives -1, which a script can tell from a
  // flag's 0 or 1.
  Code_Function_Add("sound_get_kind", Query<&RWorld::Sound_List, &CSound::s_kind>, 1);
  Code_Function_Add("sound_get_preload", Query<&RWorld::Sound_List, &CSound::s_preload>, 1);
  Code_Function_Add("sound_discard", Sound_Discard, 1);
  Code_Function_Add("sound_restore", Sound_Restore, 1);
  Code_Function_Add("sound_add", Sound_Add, 3);
  Code_Function_Add("sound_replace", Sound_Replace, 4);
  Code_Function_Add("sound_delete", Sound_Delete, 1);

  Code_Function_Add("font_name", Name<&RWorld::Font_List>, 1);
  Code_Function_Add("font_exists", Exists<&RWorld::Font_List>, 1);
  Code_Function_Add("font_get_name", Name<&RWorld::Font_List>, 1);
  Code_Function_Add("font_get_fontname", Font_GetFontName, 1);
  Code_Function_Add("font_get_size", Query<&RWorld::Font_List, &CFont::s_size>, 1);
  Code_Function_Add("font_get_bold", Query<&RWorld::Font_List, &CFont::s_bold>, 1);
  Code_Function_Add("font_get_italic", Query<&RWorld::Font_List, &CFont::s_italic>, 1);
  Code_Function_Add("font_get_first", Query<&RWorld::Font_List, &CFont::s_first>, 1);
  Code_Function_Add("font_get_last", Query<&RWorld::Font_List, &CFont::s_last>, 1);
  Code_Function_Add("font_add", Font_Add, 6);
  Code_Function_Add("font_replace", Font_Replace, 7);
  // Sprite fonts have their own add and replace, with four and five arguments, but share
  // font_delete with system fonts.
  Code_Function_Add("font_add_sprite", Font_AddSprite, 4);
  Code_Function_Add("font_replace_sprite", Font_ReplaceSprite, 5);
  Code_Function_Add("font_delete", Font_Delete, 1);
}
