// Surfaces from game code: made, freed, measured, drawn into and drawn, saved, read and copied.
#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Drawing_Image.h"
#include "functions/Function_File_Name.h"
#include "platform/picture/Picture.h"
#include "run/Run_Screenshot.h"
#include "run/Run_Secure.h"

namespace {

using drawing::Args;
using drawing::SurfaceImage;

// The id argument at a[at] names a surface; else the message, and false.
bool SurfaceGiven(Args a, int at, RValue& r) {
  // Borrows Read for its test and its message, so a missing surface is reported in the same words
  // everywhere. Read ignores the instance, hence nullptr, and looks at the first argument it is
  // given, hence a + at. The image is then dropped, and callers convert the id again.
  SurfaceImage img;
  return img.Read(nullptr, a + at, r);
}

void Surface_Create(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, GR_Surface_Create(Arg_Int(a[0]), Arg_Int(a[1])));
}
void Surface_Free(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // No message comes from here for an unknown id, unlike the drawing, saving and copying
  // built-ins.
  GR_Surface_Free(Arg_Int(a[0]));
}
void Surface_Exists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, GR_Surface_Exists(Arg_Int(a[0])));
}
// The getter is a template argument, so one handler serves width, height and texture. It does not
// test the id first: for an unknown surface the script receives whatever Get returns.
template <int32_t (*Get)(int32_t)>
void Surface_Get(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Get(Arg_Int(a[0])));
}
void Surface_SetTarget(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, GR_Surface_Set_Target(Arg_Int(a[0])));
}
void Surface_ResetTarget(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, GR_Surface_Reset_Target());
}

// A PNG keeping the surface's alpha for ".png" names, a Windows bitmap otherwise. The name must
// not be empty and, in secure mode, holds no folder.
void SaveSurface(Args a, RValue& r, std::unique_ptr<TPicture> (*grab)(int32_t, Args)) {
  // The checks run in the order surface, empty name, secure mode, and the first to fail ends the
  // call with its own message. The pixels are grabbed only after all of them pass. Because grab is
  // a plain function pointer, the lambdas given to it cannot capture anything, which is why the
  // argument list is handed through.
  if (!SurfaceGiven(a, 0, r)) return;
  const std::string& name = Arg_Text(a[1]);
  if (name.empty()) {
    Function_Error(r, "Trying to save surface to empty image file name.");
    return;
  }
  if (File_SecureRefuses(r, Run_SecureWriteRefused(name),
                         "In secure mode you cannot save surface to file " + name))
    return;
  // The secure mode test and the message use the name as the script wrote it; the resolved game
  // path is needed only here.
  Screen_SaveImage(name, File_GamePath(name), grab(Arg_Int(a[0]), a), true);
}
void Surface_Save(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  SaveSurface(a, r, [](int32_t id, Args) { return GR_Surface_Grab(id); });
}
void Surface_SavePart(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  SaveSurface(a, r, [](int32_t id, Args p) {
    // Here p is the whole argument list and not one shifted past the id: p[0] is the id, p[1] the
    // file name, and the four numbers of the part begin at p[2].
    return GR_Surface_Grab_Part(id, Arg_Int(p[2]), Arg_Int(p[3]), Arg_Int(p[4]), Arg_Int(p[5]));
  });
}

void Surface_GetPixel(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // For a missing surface only the error is set; this handler then leaves the result alone.
  if (SurfaceGiven(a, 0, r))
    Result_Real(r, GR_Surface_Get_Pixel(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2])));
}

// (destination, x, y, source)
void Surface_Copy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The destination is tested first, and when it is missing the source is not looked at, so one
  // call gives at most one message.
  if (SurfaceGiven(a, 0, r) && SurfaceGiven(a, 3, r))
    GR_Surface_Copy(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]));
}
// (destination, x, y, source, xs, ys, ws, hs)
void Surface_CopyPart(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The source id sits at a[3] in both copy built-ins, so the same two tests serve here; the
  // part's four numbers follow it as a[4] to a[7].
  if (SurfaceGiven(a, 0, r) && SurfaceGiven(a, 3, r))
    GR_Surface_Copy_Part(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]), Arg_Int(a[4]),
                         Arg_Int(a[5]), Arg_Int(a[6]), Arg_Int(a[7]));
}

}  // namespace

void Function_Drawing_Surface_Register() {
  using namespace drawing;
  // A surface takes one leading argument, its id, so the drawing rows have the same counts as
  // those for backgrounds: general is 1 + 14 = 15.
  Code_Function_Add("surface_create", Surface_Create, 2);
  Code_Function_Add("surface_free", Surface_Free, 1);
  Code_Function_Add("surface_exists", Surface_Exists, 1);
  Code_Function_Add("surface_get_width", Surface_Get<GR_Surface_Get_Width>, 1);
  Code_Function_Add("surface_get_height", Surface_Get<GR_Surface_Get_Height>, 1);
  Code_Function_Add("surface_get_texture", Surface_Get<GR_Surface_Get_Texture>, 1);
  Code_Function_Add("surface_set_target", Surface_SetTarget, 1);
  Code_Function_Add("surface_reset_target", Surface_ResetTarget, 0);
  Code_Function_Add("draw_surface", Plain<SurfaceImage>, 3);
  Code_Function_Add("draw_surface_ext", Ext<SurfaceImage>, 8);
  Code_Function_Add("draw_surface_stretched", Stretched<SurfaceImage, false>, 5);
  Code_Function_Add("draw_surface_stretched_ext", Stretched<SurfaceImage, true>, 7);
  Code_Function_Add("draw_surface_part", Part<SurfaceImage, false>, 7);
  Code_Function_Add("draw_surface_part_ext", Part<SurfaceImage, true>, 11);
  Code_Function_Add("draw_surface_general", General<SurfaceImage>, 15);
  Code_Function_Add("draw_surface_tiled", Tiled<SurfaceImage, false>, 3);
  Code_Function_Add("draw_surface_tiled_ext", Tiled<SurfaceImage, true>, 7);
  Code_Function_Add("surface_save", Surface_Save, 2);
  Code_Function_Add("surface_save_part", Surface_SavePart, 6);
  Code_Function_Add("surface_getpixel", Surface_GetPixel, 3);
  Code_Function_Add("surface_copy", Surface_Copy, 4);
  Code_Function_Add("surface_copy_part", Surface_CopyPart, 8);
}
