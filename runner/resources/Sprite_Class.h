#pragma once
// The sprite resource: sub-images of equal purpose (the frames of an animation), each with a
// texture, and collision masks (one per sub-image, or one merged), an origin and a bounding box.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Sprite_Mask.h"

class CStream;
struct TImageDraw;
struct TPicture;

inline constexpr int32_t Sprite_RecordVersion = 800;
inline constexpr int32_t Sprite_RecordVersion810 = 810;  // one more Integer before sepmasks
inline constexpr int32_t Sprite_FileVersion = 800;

class CSprite {
 public:
  // Its record reads only its own bytes: a game's list of them is read side by side.
  static constexpr bool kReadsApart = true;
  CSprite() = default;  // no sub-images, origin (0, 0), box (0, 0, 0, 0), no masks
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;
  ~CSprite();

  void Clear();  // frees sub-images, textures and masks: back to a new sprite
  void Assign(const CSprite& spr);

  int32_t Count() const { return static_cast<int32_t>(i_bitmap.size()); }
  int32_t Width() const { return i_bitmap.empty() ? 1 : i_bitmap[0].Width(); }
  int32_t Height() const { return i_bitmap.empty() ? 1 : i_bitmap[0].Height(); }
  int32_t XOrigin() const { return i_xorig; }
  int32_t YOrigin() const { return i_yorig; }
  void SetXOrigin(int32_t value) {
    i_xorig = value;
    Reshaped();
  }
  void SetYOrigin(int32_t value) {
    i_yorig = value;
    Reshaped();
  }
  TRect BoundingBox() const { return i_bbox; }
  void SetBoundingBox(TRect value) {
    i_bbox = value;
    Reshaped();
  }
  // Counts the changes of any sprite's origin or bounding box, from any thread (sprites are read
  // side by side while a game loads).
  static uint64_t ShapeChanges() {
    return World().Sprite_ShapeChanges.load(std::memory_order_relaxed);
  }
  bool SeparateMasks() const { return i_sepmasks; }
  const TBitmap32* Bitmap(int32_t ind) const;  // nullptr outside 0..count - 1
  // The mask of sub-image ind (wrapped) or the merged one; nullptr for a sprite without any.
  const TMask* Mask(int32_t ind) const;

  // The entry record of the game data. False for a wrong version or data that does not hold
  // what it announces; the bounding box is computed from the masks read.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;  // version 800

  // A picture file (".gif" files frame by frame, others as a strip of imgnumb images), origin
  // (xo, yo), textures, one merged precise mask.
  bool LoadFromFile(const std::string& fname, int32_t imgnumb, bool removeback, bool smooth,
                    int32_t xo, int32_t yo);
  // False when the strip is narrower than imgnumb pixels (each sub-image would be empty).
  bool LoadStripFromFile(const std::string& fname, int32_t imgnumb, bool removeback, bool smooth);
  bool LoadGifFromFile(const std::string& fname, bool removeback, bool smooth);
  // The program's own sprite file: magic, then a compressed body (version 800).
  bool LoadFromSpriteFile(const std::string& fname);

  // removeback 1 removes the background, -1 makes the image opaque, 2 keeps its alpha bytes as
  // they are (no opacity test), 0 does neither.
  void CreateFromBitmap(const TPicture* bbb, int removeback, bool smooth, int32_t xo, int32_t yo);
  void AddFromBitmap(const TPicture* bbb, bool removeback, bool smooth);
  void AddFromSprite(const CSprite* spr);
  void SetAlphaFromSprite(const CSprite* spr);

  void ComputeMask(bool sepmasks, int bbmode, TRect bbox, int kind, int tolerance);
  void ComputeBoundingBox();
  void FreeMask();
  TRect GetBoundingBoxImg(int32_t ind) const;

  void InitTexture();
  void FreeTexture();
  int GetTexture(int32_t ind) const;

  // Sub-image indices wrap; nothing is drawn for a sprite without sub-images.
  void DrawSimple(int32_t ind, double x, double y) const;
  void DrawSpritePos(int32_t ind, double x1, double y1, double x2, double y2, double x3, double y3,
                     double x4, double y4, double alpha) const;
  void Draw(int32_t ind, double x, double y, double xscale, double yscale, double angle,
            uint32_t color, double alpha) const;
  void DrawStretched(int32_t ind, double x, double y, double w, double h, uint32_t color,
                     double alpha) const;
  void DrawPart(int32_t ind, double xo, double yo, double w, double h, double x, double y,
                double xscale, double yscale, uint32_t color, double alpha) const;
  void DrawGeneral(int32_t ind, double xo, double yo, double w, double h, double x, double y,
                   double xscale, double yscale, double angle, uint32_t c1, uint32_t c2,
                   uint32_t c3, uint32_t c4, double alpha) const;
  void DrawTiled(int32_t ind, double x, double y, double xscale, double yscale, bool htiled,
                 bool vtiled, double xr, double yr, double wr, double hr, uint32_t color,
                 double alpha) const;

  // Copies for the caller; nullptr outside 0..count - 1 (no wrapping).
  std::unique_ptr<TBitmap32> GetBitmap(int32_t ind) const;
  std::unique_ptr<TPicture> GetWindowsBitmap(int32_t ind) const;

  // The placed sub-image (origin at (x1, y1)) against another sprite, a point, a rectangle, the
  // ellipse in a rectangle or a segment; false for a sprite without sub-images.
  bool CheckCollision(int32_t img1, TRect bb1, int x1, int y1, double scale1x, double scale1y,
                      double angle1, const CSprite* spr, int32_t img2, TRect bb2, int x2, int y2,
                      double scale2x, double scale2y, double angle2) const;
  bool CheckCollisionPoint(int32_t img1, TRect bb1, int x1, int y1, double scalex, double scaley,
                           double angle, int x, int y) const;
  bool CheckCollisionRectangle(int32_t img1, TRect bb1, int x1, int y1, double scalex,
                               double scaley, double angle, TRect rr) const;
  bool CheckCollisionEllipse(int32_t img1, TRect bb1, int x1, int y1, double scalex, double scaley,
                             double angle, TRect rr) const;
  bool CheckCollisionLine(int32_t img1, TRect bb1, int x1, int y1, double scalex, double scaley,
                          double angle, int xl, int yl, int xr, int yr) const;

 private:
  int32_t Wrap(int32_t ind) const;
  TImageDraw Drawer(int32_t ind) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h); ImageFields: the count and the sub-images, which the
  // sprite file holds as well.
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  template <typename Self, typename Io>
  static bool ImageFields(Self& r, Io&& io);
  static void Reshaped() { World().Sprite_ShapeChanges.fetch_add(1, std::memory_order_relaxed); }

  std::vector<TBitmap32> i_bitmap;
  int32_t i_xorig = 0;
  int32_t i_yorig = 0;
  TRect i_bbox;
  std::vector<std::unique_ptr<TMask>> i_mask;
  bool i_sepmasks = false;
  std::vector<int> i_tex;
};
