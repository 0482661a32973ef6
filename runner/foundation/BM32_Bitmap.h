#pragma once
// The 32-bit bitmap of every sprite image and background: pixels 0xAARRGGBB, rows from the top,
// no padding. Every drawing operation clips silently.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "runner/foundation/BM32_Color.h"

class CStream;
struct TPicture;

// Inclusive rectangle.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// Blend modes of DrawPart and FillRect.
enum : int {
  BM32_BLEND_COPY = 0,
  BM32_BLEND_ALPHA = 1,
  BM32_BLEND_ERASE_ALPHA = 2,
  BM32_BLEND_ADD_ALPHA = 3,
  BM32_BLEND_HUE = 4,
  BM32_BLEND_DARKEN = 5,
  BM32_BLEND_LIGHTEN = 6,
  BM32_BLEND_SATURATE = 7,
};

class TBitmap32 {
 public:
  // Bitmaps larger than this many pixels are never allocated; such resizes do nothing.
  static constexpr int64_t kMaxPixels = int64_t{1} << 28;

  TBitmap32() = default;
  TBitmap32(int w, int h);  // all 0 (transparent black)
  TBitmap32(int w, int h, TColor32 col);
  TBitmap32(const TBitmap32* bb32, bool testalpha);  // testalpha has no effect
  TBitmap32(const TPicture* bbb, bool testalpha);
  explicit TBitmap32(const TPicture* graph);  // a loaded picture: Assign(graph, true)
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;
  TBitmap32(TBitmap32&& other) noexcept { *this = std::move(other); }
  TBitmap32& operator=(TBitmap32&& other) noexcept {  // the source is left empty
    std::swap(s_w, other.s_w);
    std::swap(s_h, other.s_h);
    std::swap(s_data, other.s_data);
    other.Clear();
    return *this;
  }
  virtual ~TBitmap32();

  int Width() const { return s_w; }
  int Height() const { return s_h; }
  TColor32* Data() { return s_data.get(); }
  const TColor32* Data() const { return s_data.get(); }

  void Clear();

  void Resize(int neww, int newh);                // content undefined
  void Resize(int neww, int newh, TColor32 col);  // filled, also when the size is unchanged
  void Resize(int neww, int newh, int corner, TColor32 col);  // keeps the picture, keypad corner
  void Crop(int bound);
  void Stretch(int neww, int newh, int quality);

  TColor32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor32 col);
  void DrawPixel(int x, int y, TColor32 col, int blendmode);
  void FillRect(int x, int y, int w, int h, TColor32 col, int blendmode);
  void Fill(TColor32 col, int blendmode);
  void DrawPart(int x, int y, const TBitmap32* bm, int xo, int yo, int wo, int ho, int blendmode);
  void Draw(int x, int y, const TBitmap32* bm, int blendmode);
  void ColorMaskedPart(int x, int y, const TBitmap32* bm, int xo, int yo, int wo, int ho,
                       TColor32 col);
  void ColorMasked(int x, int y, const TBitmap32* bm, TColor32 col);

  // Exchange with plain pictures (the platform's 32-bit bitmaps).
  void Assign(const TBitmap32* bb32);
  void Assign(const TPicture* bbb, bool testalpha);
  void TestAlpha();  // all alpha 0: every alpha becomes 255
  void PaintPart(TPicture* bm, int x, int y, int xo, int yo, int wo, int ho, bool blend) const;
  void Paint(TPicture* bm, int x, int y, bool blend) const;
  void StretchPaintPart(TPicture* bm, int x, int y, int w, int h, int xo, int yo, int wo, int ho,
                        bool blend) const;
  void StretchPaint(TPicture* bm, int x, int y, int w, int h, bool blend) const;
  std::unique_ptr<TPicture> CreateBitmap() const;

  // Record: Integer 800, width, height, and when width x height > 0 a plain sub-stream of the
  // pixel bytes. Loading checks everything before it replaces the bitmap.
  bool SaveToStream(CStream& str) const;
  bool LoadFromStream(CStream& str);
  bool LoadFromImageFile(const std::string& fname);      // the first frame of any decodable picture
  bool SaveToImageFile(const std::string& fname) const;  // always PNG

  TRect BoundingBox(int tolerance) const;

 private:
  bool Allocate(int neww, int newh);  // false (nothing changed) for sizes <= 0 or too large

  int s_w = 0;
  int s_h = 0;
  std::unique_ptr<TColor32[]> s_data;
};
