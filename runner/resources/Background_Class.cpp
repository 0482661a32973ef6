/*
 * Keeps a picture and the texture made from it in step while the background is loaded, created,
 * copied or drawn. Most ways of filling it clear the old content, build i_bitmap, finish its
 * pixels and then call InitTexture, since the texture is a product of the picture. LoadFromStream
 * stops before that last step, so InitTexture must follow before drawing. Drawing changes nothing
 * here: each call goes through a fresh TImageDraw.
 */
#include "runner/resources/Background_Class.h"

#include "runner/foundation/Support_Fields.h"
#include "runner/resources/Resource_Draw.h"
#include "runner/resources/Resource_Picture.h"

// The texture is held by number, so it has to be freed explicitly. Copying is deleted, which keeps
// two backgrounds from freeing the same one.
CBackground::~CBackground() { Clear(); }

void CBackground::Clear() {
  i_bitmap.Clear();
  FreeTexture();
}

void CBackground::Assign(const CBackground& back) {
  // Without this test, assigning a background to itself would clear the source before it is
  // copied.
  if (&back == this) return;
  Clear();
  i_bitmap.Assign(&back.i_bitmap);
  InitTexture();
}

// One field list serves both directions, so reading and writing cannot drift apart in order. Self
// is deduced as const when saving.
template <typename Self, typename Io>
bool CBackground::Fields(Self& r, Io&& io) {
  if (!io.Version(Background_RecordVersion)) return false;
  return io.Record(r.i_bitmap);
}

bool CBackground::LoadFromStream(CStream& str) {
  Clear();
  try {
    return Fields(*this, RReadFields{str});
  } catch (const EStreamError&) {
    return false;
  }
}

void CBackground::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CBackground::LoadFromBackgroundFile(const std::string& fname) {
  std::unique_ptr<CStream> body = Resource_ReadFileBody(fname);
  // Returning before Clear keeps the present background when the file gives no body. Failures
  // further down leave it cleared, without a texture.
  if (!body) return false;
  Clear();
  try {
    if (body->ReadInteger() != Background_RecordVersion) return false;
    // The flag and six Integers are read only to move past them, 28 bytes in all; the picture
    // record starts right after.
    body->ReadBoolean();
    for (int i = 0; i < 6; i++) body->ReadInteger();
  } catch (const EStreamError&) {
    return false;
  }
  if (!i_bitmap.LoadFromStream(*body)) return false;
  // Pixel changes must come before InitTexture, or the texture would not show them.
  BM32_Extend_Edge_Colors(&i_bitmap);
  InitTexture();
  return true;
}

bool CBackground::LoadFromFile(const std::string& fname, bool removeback, bool smooth) {
  Clear();
  if (!i_bitmap.LoadFromImageFile(fname)) return false;
  Resource_FinishPicture(&i_bitmap, removeback, smooth);
  InitTexture();
  return true;
}

void CBackground::CreateFromBitmap(const TPicture* bbb, bool removeback, bool smooth) {
  Clear();
  i_bitmap.Assign(bbb, true);
  Resource_FinishPicture(&i_bitmap, removeback, smooth);
  InitTexture();
}

void CBackground::CreateColor(int w, int h, TColor col) {
  Clear();
  // Alpha 255 makes each pixel fully opaque.
  i_bitmap.Resize(w, h, BM32_Color_To_Color32(col, 255));
  InitTexture();
}

void CBackground::CreateGradient(int w, int h, TColor col1, TColor col2, int kind) {
  Clear();
  i_bitmap = std::move(*BM32_Create_Gradient(w, h, col1, col2, kind));
  InitTexture();
}

// There is no Clear here, as the present colours are kept and only alpha is replaced. The texture
// is then rebuilt from the changed picture; a null source changes nothing.
void CBackground::SetAlphaFromBackground(const CBackground* back) {
  if (back == nullptr) return;
  BM32_Set_Alpha_From_Bitmap(&i_bitmap, &back->i_bitmap);
  InitTexture();
}

// Freeing first lets this be called again after any change to the picture without leaking the
// earlier texture.
void CBackground::InitTexture() {
  FreeTexture();
  i_tex = GR_Texture_Create_From_Bitmap(&i_bitmap);
  GR_Texture_Preload(i_tex);
}

void CBackground::FreeTexture() {
  if (i_tex >= 0) GR_Texture_Free(i_tex);
  // -1 marks that no texture is held, so a second call frees nothing.
  i_tex = -1;
}

std::unique_ptr<TBitmap32> CBackground::GetBitmap() const {
  return std::make_unique<TBitmap32>(&i_bitmap, false);
}

std::unique_ptr<TPicture> CBackground::GetWindowsBitmap() const { return i_bitmap.CreateBitmap(); }

// Built anew per call, so it carries the current texture number and size: a 200 by 100 picture
// gives i_tex, 0, 0, 200.0, 100.0.
TImageDraw CBackground::Drawer() const {
  return TImageDraw{i_tex, 0, 0, static_cast<double>(Width()), static_cast<double>(Height())};
}

void CBackground::DrawSimple(double x, double y) const { Drawer().Simple(x, y); }

void CBackground::Draw(double x, double y, double xscale, double yscale, double angle,
                       uint32_t color, double alpha) const {
  Drawer().Draw(x, y, xscale, yscale, angle, color, alpha);
}

void CBackground::DrawStretched(double x, double y, double w, double h, uint32_t color,
                                double alpha) const {
  Drawer().Stretched(x, y, w, h, color, alpha);
}

void CBackground::DrawPart(double xo, double yo, double w, double h, double x, double y,
                           double xscale, double yscale, uint32_t color, double alpha) const {
  Drawer().Part(xo, yo, w, h, x, y, xscale, yscale, color, alpha);
}

void CBackground::DrawGeneral(double xo, double yo, double w, double h, double x, double y,
                              double xscale, double yscale, double angle, uint32_t c1, uint32_t c2,
                              uint32_t c3, uint32_t c4, double alpha) const {
  Drawer().General(xo, yo, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

void CBackground::DrawTiled(double x, double y, double xscale, double yscale, bool htiled,
                            bool vtiled, double xr, double yr, double wr, double hr, uint32_t color,
                            double alpha) const {
  Drawer().Tiled(x, y, xscale, yscale, htiled, vtiled, xr, yr, wr, hr, color, alpha);
}
