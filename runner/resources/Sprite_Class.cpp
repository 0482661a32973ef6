/*
 * Builds sprites from game records, picture files, sprite files, bitmaps or other sprites, then
 * draws them and tests them for collisions. The sub-images in i_bitmap are the source: texture ids
 * in i_tex and masks in i_mask are derived from them, and the bounding box normally comes from the
 * masks. Code that changes the pictures therefore calls InitTexture afterwards, and ComputeMask
 * where the shape may differ. Loading a record is the exception: it reads the masks and leaves the
 * textures to a later InitTexture. Changes to the origin or box are counted in the world, so that
 * cached shapes can be noticed as stale.
 */
#include "runner/resources/Sprite_Class.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/picture/Picture_Frames.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/resources/Resource_Draw.h"
#include "runner/resources/Resource_Picture.h"

namespace {

// Least bytes one record takes: three 4-byte integers here, seven for a mask. They let a count be
// checked against the data before memory is set aside for it.
constexpr int64_t kBitmapRecordMin = 12;  // version, width, height
constexpr int64_t kMaskRecordMin = 28;    // version, width, height, the box

// The canvas GIF frames are drawn on: colour value 0x008040 (red 64, green 128, blue 0).
constexpr TColor32 kGifCanvas = 0xFF408000;

bool HasGifExtension(const std::string& fname) {
  std::string ext = std::filesystem::path(fname).extension().string();
  // Lower-casing makes ".GIF" match too. The lambda takes unsigned char because std::tolower is
  // undefined for negative values other than EOF, which a plain char above 127 could become.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".gif";
}

}  // namespace

// Clear also counts a shape change, so World() must still be usable when a sprite is destroyed.
CSprite::~CSprite() { Clear(); }

void CSprite::Clear() {
  // The texture ids must be freed while i_tex still holds them; clearing the vector first would
  // lose them.
  FreeTexture();
  FreeMask();
  i_bitmap.clear();
  i_tex.clear();
  i_xorig = i_yorig = 0;
  i_bbox = TRect{};
  i_sepmasks = false;
  Reshaped();
}

void CSprite::Assign(const CSprite& spr) {
  // Clear would empty the source as well if a sprite were assigned to itself.
  if (&spr == this) return;
  Clear();
  i_bbox = spr.i_bbox;
  i_xorig = spr.i_xorig;
  i_yorig = spr.i_yorig;
  i_sepmasks = spr.i_sepmasks;
  // Sub-images and masks are copied in depth, and the textures are created anew because each
  // sprite frees its own ids. The box is copied and not recomputed, so one set by SetBoundingBox
  // survives.
  for (const TBitmap32& bm : spr.i_bitmap) i_bitmap.emplace_back(&bm, false);
  for (const auto& m : spr.i_mask) i_mask.push_back(std::make_unique<TMask>(m.get()));
  InitTexture();
}

const TBitmap32* CSprite::Bitmap(int32_t ind) const {
  return ind >= 0 && ind < Count() ? &i_bitmap[ind] : nullptr;
}

const TMask* CSprite::Mask(int32_t ind) const {
  // The test for sub-images must come before Wrap, which divides by their count. A merged mask
  // serves every index, hence position 0.
  if (i_mask.empty() || i_bitmap.empty()) return nullptr;
  const size_t m = i_sepmasks ? static_cast<size_t>(Wrap(ind)) : 0;
  return m < i_mask.size() ? i_mask[m].get() : nullptr;
}

// Brings any index into 0..Count() - 1; the sprite must have sub-images, or this divides by zero.
// C++ keeps the sign of the left operand in %, so with 4 sub-images -1 gives -1 and is raised to
// 3, while 5 gives 1.
int32_t CSprite::Wrap(int32_t ind) const {
  const int32_t n = Count();
  const int32_t r = ind % n;
  return r < 0 ? r + n : r;
}

// ---- records and files ----

template <typename Self, typename Io>
bool CSprite::ImageFields(Self& r, Io&& io) {
  // When writing, count is the real number of sub-images; when reading, the stored number replaces
  // it.
  int32_t count = r.Count();
  if (!io.Count(count, kBitmapRecordMin)) return false;
  if constexpr (Fields_Reading<Self>) r.i_bitmap.reserve(static_cast<size_t>(count));
  for (size_t i = 0; i < size_t(count); i++) {
    if constexpr (Fields_Reading<Self>) {
      TBitmap32 bm;  // kept once it is whole
      if (!io.Record(bm)) return false;
      r.i_bitmap.push_back(std::move(bm));
    } else {
      io.Record(r.i_bitmap[i]);
    }
  }
  return true;
}

template <typename Self, typename Io>
bool CSprite::Fields(Self& r, Io&& io) {
  // When reading, the stored version replaces this value and decides whether the extra integer
  // follows. When writing it stays 800, so that integer is left out.
  int32_t version = Sprite_RecordVersion;  // written as 800; 810 is read as well
  io(version);
  if (version != Sprite_RecordVersion && version != Sprite_RecordVersion810) return false;
  io(r.i_xorig);
  io(r.i_yorig);
  if (!ImageFields(r, io)) return false;
  int32_t unused = 0;
  if (version == Sprite_RecordVersion810) io(unused);
  io(r.i_sepmasks);
  // A sprite without sub-images has no mask records after the flag. Otherwise there is one per
  // sub-image with separate masks, or a single one: 5 sub-images give 5 masks or 1.
  if (r.Count() == 0) return true;
  const int32_t masks = r.i_sepmasks ? r.Count() : 1;
  if (!io.Fits(masks, kMaskRecordMin)) return false;
  const TMask none;  // written for a mask the sprite lacks
  for (size_t i = 0; i < size_t(masks); i++) {
    if constexpr (Fields_Reading<Self>) {
      r.i_mask.push_back(std::make_unique<TMask>());
      if (!io.Record(*r.i_mask.back())) return false;
    } else {
      io.Record(i < r.i_mask.size() ? *r.i_mask[i] : none);
    }
  }
  return true;
}

bool CSprite::LoadFromStream(CStream& str) {
  Clear();
  try {
    if (!Fields(*this, RReadFields{str})) return false;
  } catch (const EStreamError&) {
    return false;
  }
  // No texture is created here: -1 marks each one as absent until InitTexture runs. The box is not
  // part of the record, so it is derived from the masks just read.
  i_tex.assign(i_bitmap.size(), -1);
  ComputeBoundingBox();
  return true;
}

void CSprite::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CSprite::LoadFromFile(const std::string& fname, int32_t imgnumb, bool removeback, bool smooth,
                           int32_t xo, int32_t yo) {
  std::error_code ec;
  // The overload with an error code reports a missing or unreachable path as false instead of
  // throwing.
  if (!std::filesystem::is_regular_file(fname, ec)) return false;
  const bool ok = HasGifExtension(fname) ? LoadGifFromFile(fname, removeback, smooth)
                                         : LoadStripFromFile(fname, imgnumb, removeback, smooth);
  if (!ok) return false;
  // The origin is set after loading because both loaders call Clear, which resets it to (0, 0).
  // They also leave the sprite without textures and masks, which are made here.
  i_xorig = xo;
  i_yorig = yo;
  InitTexture();
  ComputeMask(false, MASK_BOX_AUTOMATIC, TRect{}, MASK_PRECISE, 0);
  return true;
}

bool CSprite::LoadStripFromFile(const std::string& fname, int32_t imgnumb, bool removeback,
                                bool smooth) {
  // The old contents go before the file is read, so a failed strip load leaves an empty sprite.
  // The GIF loader clears only after the frames have been decoded.
  Clear();
  TBitmap32 strip;
  if (!strip.LoadFromImageFile(fname)) return false;
  // Zero or a negative number counts as one image. The width is divided by whole pixels and the
  // rest at the right is dropped: a strip 100 wide with 3 images gives 33 each, and column 99 is
  // unused.
  const int32_t count = std::max(imgnumb, 1);
  if (count > strip.Width()) return false;
  const int w = strip.Width() / count;
  i_bitmap.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    TBitmap32& bm = i_bitmap.emplace_back(w, strip.Height());
    bm.DrawPart(0, 0, &strip, i * w, 0, w, strip.Height(), BM32_BLEND_COPY);
    Resource_FinishPicture(&bm, removeback, smooth);
  }
  i_tex.assign(i_bitmap.size(), -1);
  return true;
}

// Each frame is drawn over the canvas; a frame whose disposal is "unspecified" (0) or "none" (1)
// stays on it for the next frame, any other disposal fills the canvas anew first.
bool CSprite::LoadGifFromFile(const std::string& fname, bool removeback, bool smooth) {
  std::vector<TPictureFrame> frames;
  if (!Picture_LoadGIFFrames(fname, frames)) return false;
  Clear();
  const TPicture& first = frames[0].picture;
  // The canvas takes the size of the first frame, at least 1 by 1, and all sub-images get that
  // size, as Width and Height assume.
  TBitmap32 canvas(std::max(first.width, 1), std::max(first.height, 1), kGifCanvas);
  i_bitmap.reserve(frames.size());
  for (const TPictureFrame& frame : frames) {
    const TBitmap32 image(&frame.picture, false);  // opaque where the frame draws, else clear
    // Blending by alpha lets what is already on the canvas show through where the frame is clear.
    // The sub-image is copied before the canvas may be refilled, and finishing works on the copy,
    // so it does not affect later frames.
    canvas.Draw(0, 0, &image, BM32_BLEND_ALPHA);
    TBitmap32& bm = i_bitmap.emplace_back(&canvas, false);
    Resource_FinishPicture(&bm, removeback, smooth);
    if (frame.disposal != PICTURE_DISPOSAL_UNSPECIFIED && frame.disposal != PICTURE_DISPOSAL_NONE)
      canvas.Fill(kGifCanvas, BM32_BLEND_COPY);
  }
  i_tex.assign(i_bitmap.size(), -1);
  return true;
}

bool CSprite::LoadFromSpriteFile(const std::string& fname) {
  // The body is read before Clear, so an unreadable file leaves the sprite as it was. A wrong
  // version or short data is found later, when the old contents are gone.
  std::unique_ptr<CStream> body = Resource_ReadFileBody(fname);
  if (!body) return false;
  Clear();
  int32_t kind, tolerance, bbmode;
  bool sepmasks;
  TRect box;
  try {
    if (body->ReadInteger() != Sprite_FileVersion) return false;
    i_xorig = body->ReadInteger();
    i_yorig = body->ReadInteger();
    if (!ImageFields(*this, RReadFields{*body})) return false;
    for (TBitmap32& bm : i_bitmap) BM32_Extend_Edge_Colors(&bm);
    kind = body->ReadInteger();
    tolerance = body->ReadInteger();
    sepmasks = body->ReadBoolean();
    bbmode = body->ReadInteger();
    // The file stores the box as left, right, bottom, top, which is not the order of TRect's
    // members, so each is assigned by name. The file holds mask settings and no masks; they are
    // computed below.
    box.Left = body->ReadInteger();
    box.Right = body->ReadInteger();
    box.Bottom = body->ReadInteger();
    box.Top = body->ReadInteger();
  } catch (const EStreamError&) {
    return false;
  }
  InitTexture();
  ComputeMask(sepmasks, bbmode, box, kind, tolerance);
  return true;
}

// ---- building from bitmaps and other sprites ----

void CSprite::CreateFromBitmap(const TPicture* bbb, int removeback, bool smooth, int32_t xo,
                               int32_t yo) {
  Clear();
  TBitmap32& bm = i_bitmap.emplace_back(bbb, removeback != 2);
  // Resource_FinishPicture is given the smooth flag along with background removal, so smoothing is
  // done separately only for the other modes.
  if (removeback == 1) {
    Resource_FinishPicture(&bm, true, smooth);
  } else {
    if (removeback == -1) BM32_Make_Opaque(&bm);
    if (smooth) BM32_Smooth_Edges(&bm);
  }
  i_xorig = xo;
  i_yorig = yo;
  InitTexture();
  ComputeMask(false, MASK_BOX_AUTOMATIC, TRect{}, MASK_PRECISE, 0);
}

void CSprite::AddFromBitmap(const TPicture* bbb, bool removeback, bool smooth) {
  // The size is taken before the new image is added and the image is stretched to it, since one
  // width and height serve the whole sprite. All masks are then rebuilt as precise with an
  // automatic box, replacing earlier mask settings; the choice of separate or merged masks is
  // kept.
  const int w = Width(), h = Height();
  TBitmap32& bm = i_bitmap.emplace_back(bbb, false);
  Resource_FinishPicture(&bm, removeback, smooth);
  bm.Stretch(w, h, 1);
  InitTexture();
  ComputeMask(i_sepmasks, MASK_BOX_AUTOMATIC, TRect{}, MASK_PRECISE, 0);
}

void CSprite::AddFromSprite(const CSprite* spr) {
  if (spr == nullptr) return;
  const int w = Width(), h = Height();
  // The stretched copies are collected first because appending to i_bitmap while looping over the
  // same vector would invalidate the loop.
  std::vector<TBitmap32> added;  // spr may be this sprite
  added.reserve(spr->i_bitmap.size());
  for (const TBitmap32& src : spr->i_bitmap) added.emplace_back(&src, false).Stretch(w, h, 1);
  for (TBitmap32& bm : added) i_bitmap.push_back(std::move(bm));
  InitTexture();
  ComputeMask(i_sepmasks, MASK_BOX_AUTOMATIC, TRect{}, MASK_PRECISE, 0);
}

void CSprite::SetAlphaFromSprite(const CSprite* spr) {
  if (spr == nullptr || spr->i_bitmap.empty()) return;
  const size_t n = spr->i_bitmap.size();
  // The source images are reused in turn when there are fewer of them: with 5 sub-images and 2
  // sources the order is 0, 1, 0, 1, 0. The textures are rebuilt to show the new alpha; masks and
  // box stay as they are.
  for (size_t i = 0; i < i_bitmap.size(); i++)
    BM32_Set_Alpha_From_Bitmap(&i_bitmap[i], &spr->i_bitmap[i % n]);
  InitTexture();
}

// ---- masks and bounding box ----

void CSprite::ComputeMask(bool sepmasks, int bbmode, TRect bbox, int kind, int tolerance) {
  // Counted here because the return for an empty sprite below does not reach ComputeBoundingBox,
  // which counts again.
  Reshaped();
  FreeMask();
  i_sepmasks = sepmasks;
  if (i_bitmap.empty()) {
    i_bbox = TRect{};
    return;
  }
  if (sepmasks) {
    for (const TBitmap32& bm : i_bitmap)
      i_mask.push_back(std::make_unique<TMask>(&bm, bbmode, bbox, kind, tolerance));
  } else {
    // The first sub-image starts the merged mask and the others are added to it with the same
    // settings, so one mask stands for the whole animation.
    i_mask.push_back(std::make_unique<TMask>(&i_bitmap[0], bbmode, bbox, kind, tolerance));
    for (size_t i = 1; i < i_bitmap.size(); i++)
      i_mask[0]->Merge(&i_bitmap[i], bbmode, bbox, kind, tolerance);
  }
  ComputeBoundingBox();
}

void CSprite::ComputeBoundingBox() {
  Reshaped();
  if (i_bitmap.empty() || i_mask.empty()) {
    i_bbox = TRect{};
  } else if (i_sepmasks) {
    // Starts from an inside-out box that the first mask's box replaces, then grows to the union.
    // For a 32 by 32 sprite it starts as (31, 31, 0, 0); boxes (4, 6, 20, 25) and (8, 2, 28, 18)
    // give (4, 2, 28, 25).
    i_bbox = TRect{Width() - 1, Height() - 1, 0, 0};
    for (const auto& m : i_mask) {
      const TRect b = m->BoundingBox();
      i_bbox = TRect{std::min(i_bbox.Left, b.Left), std::min(i_bbox.Top, b.Top),
                     std::max(i_bbox.Right, b.Right), std::max(i_bbox.Bottom, b.Bottom)};
    }
  } else {
    i_bbox = i_mask[0]->BoundingBox();
  }
}

void CSprite::FreeMask() { i_mask.clear(); }

// Measures the sub-image's own pixels instead of its mask. The index is not wrapped; outside the
// range the box is empty.
TRect CSprite::GetBoundingBoxImg(int32_t ind) const {
  const TBitmap32* bm = Bitmap(ind);
  return bm ? bm->BoundingBox(0) : TRect{};
}

// ---- textures and drawing ----

void CSprite::InitTexture() {
  // Old ids are released first, so this may be called again after any change of the pictures.
  // Afterwards i_tex has one entry per sub-image.
  FreeTexture();
  i_tex.resize(i_bitmap.size());
  for (size_t i = 0; i < i_bitmap.size(); i++) {
    i_tex[i] = GR_Texture_Create_From_Bitmap(&i_bitmap[i]);
    GR_Texture_Preload(i_tex[i]);
  }
}

void CSprite::FreeTexture() {
  for (int& id : i_tex) {
    if (id >= 0) GR_Texture_Free(id);
    // With the id set to -1, a second call does not free the texture twice.
    id = -1;
  }
}

int CSprite::GetTexture(int32_t ind) const {
  if (i_bitmap.empty()) return -1;
  const size_t i = static_cast<size_t>(Wrap(ind));
  // i_tex can be shorter than i_bitmap, for instance after a record that failed partway, so the
  // position is checked even though it was wrapped.
  return i < i_tex.size() ? i_tex[i] : -1;
}

// Joins the texture with the origin and size that the drawing routines share. The size is that of
// the first sub-image.
TImageDraw CSprite::Drawer(int32_t ind) const {
  return TImageDraw{GetTexture(ind), static_cast<double>(i_xorig), static_cast<double>(i_yorig),
                    static_cast<double>(Width()), static_cast<double>(Height())};
}

void CSprite::DrawSimple(int32_t ind, double x, double y) const {
  if (Count() > 0) Drawer(ind).Simple(x, y);
}

void CSprite::DrawSpritePos(int32_t ind, double x1, double y1, double x2, double y2, double x3,
                            double y3, double x4, double y4, double alpha) const {
  // The four corners fix place and size, so origin and sprite size are not needed and Drawer is
  // bypassed.
  if (Count() > 0) GR_Texture_Draw_Pos(GetTexture(ind), x1, y1, x2, y2, x3, y3, x4, y4, alpha);
}

void CSprite::Draw(int32_t ind, double x, double y, double xscale, double yscale, double angle,
                   uint32_t color, double alpha) const {
  if (Count() > 0) Drawer(ind).Draw(x, y, xscale, yscale, angle, color, alpha);
}

void CSprite::DrawStretched(int32_t ind, double x, double y, double w, double h, uint32_t color,
                            double alpha) const {
  if (Count() > 0) Drawer(ind).Stretched(x, y, w, h, color, alpha);
}

void CSprite::DrawPart(int32_t ind, double xo, double yo, double w, double h, double x, double y,
                       double xscale, double yscale, uint32_t color, double alpha) const {
  if (Count() > 0) Drawer(ind).Part(xo, yo, w, h, x, y, xscale, yscale, color, alpha);
}

void CSprite::DrawGeneral(int32_t ind, double xo, double yo, double w, double h, double x, double y,
                          double xscale, double yscale, double angle, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4, double alpha) const {
  if (Count() > 0)
    Drawer(ind).General(xo, yo, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

void CSprite::DrawTiled(int32_t ind, double x, double y, double xscale, double yscale, bool htiled,
                        bool vtiled, double xr, double yr, double wr, double hr, uint32_t color,
                        double alpha) const {
  if (Count() > 0)
    Drawer(ind).Tiled(x, y, xscale, yscale, htiled, vtiled, xr, yr, wr, hr, color, alpha);
}

std::unique_ptr<TBitmap32> CSprite::GetBitmap(int32_t ind) const {
  const TBitmap32* bm = Bitmap(ind);
  return bm ? std::make_unique<TBitmap32>(bm, false) : nullptr;
}

std::unique_ptr<TPicture> CSprite::GetWindowsBitmap(int32_t ind) const {
  const TBitmap32* bm = Bitmap(ind);
  return bm ? bm->CreateBitmap() : nullptr;
}

// ---- collisions ----

bool CSprite::CheckCollision(int32_t img1, TRect bb1, int x1, int y1, double scale1x,
                             double scale1y, double angle1, const CSprite* spr, int32_t img2,
                             TRect bb2, int x2, int y2, double scale2x, double scale2y,
                             double angle2) const {
  // Each sprite's index wraps by its own count. Without a mask on either side there is nothing to
  // hit, and the origins go along because the positions refer to them.
  const TMask* m1 = Mask(img1);
  const TMask* m2 = spr ? spr->Mask(img2) : nullptr;
  if (m1 == nullptr || m2 == nullptr) return false;
  return m1->CollisionMask(bb1, x1, y1, i_xorig, i_yorig, scale1x, scale1y, angle1, m2, bb2, x2, y2,
                           spr->i_xorig, spr->i_yorig, scale2x, scale2y, angle2);
}

bool CSprite::CheckCollisionPoint(int32_t img1, TRect bb1, int x1, int y1, double scalex,
                                  double scaley, double angle, int x, int y) const {
  // The four tests from here on share one pattern: pick the mask, answer false without one, and
  // otherwise let the mask do the geometry with this sprite's origin.
  const TMask* m = Mask(img1);
  return m && m->CollisionPoint(bb1, x1, y1, i_xorig, i_yorig, scalex, scaley, angle, x, y);
}

bool CSprite::CheckCollisionRectangle(int32_t img1, TRect bb1, int x1, int y1, double scalex,
                                      double scaley, double angle, TRect rr) const {
  const TMask* m = Mask(img1);
  return m && m->CollisionRectangle(bb1, x1, y1, i_xorig, i_yorig, scalex, scaley, angle, rr);
}

bool CSprite::CheckCollisionEllipse(int32_t img1, TRect bb1, int x1, int y1, double scalex,
                                    double scaley, double angle, TRect rr) const {
  const TMask* m = Mask(img1);
  return m && m->CollisionEllipse(bb1, x1, y1, i_xorig, i_yorig, scalex, scaley, angle, rr);
}

bool CSprite::CheckCollisionLine(int32_t img1, TRect bb1, int x1, int y1, double scalex,
                                 double scaley, double angle, int xl, int yl, int xr,
                                 int yr) const {
  const TMask* m = Mask(img1);
  return m &&
         m->CollisionLine(bb1, x1, y1, i_xorig, i_yorig, scalex, scaley, angle, xl, yl, xr, yr);
}
