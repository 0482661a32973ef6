#pragma once
// The background resource: one picture with one texture.
#include <cstdint>
#include <memory>
#include <string>

#include "runner/foundation/BM32_Bitmap.h"

class CStream;
struct TImageDraw;
struct TPicture;

inline constexpr int32_t Background_RecordVersion = 710;

class CBackground {
 public:
  // Its record reads only its own bytes: a game's list of them is read side by side.
  static constexpr bool kReadsApart = true;
  CBackground() = default;  // empty picture, no texture
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;
  ~CBackground();

  void Clear();  // empties the picture and frees the texture
  void Assign(const CBackground& back);

  int32_t Width() const { return i_bitmap.Width(); }
  int32_t Height() const { return i_bitmap.Height(); }
  const TBitmap32& Bitmap() const { return i_bitmap; }

  // The entry record of the game data; false for a wrong version or a bad picture record. The
  // texture is made later (Background_InitTextures).
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // The program's own background file: magic, then a compressed body (version 710).
  bool LoadFromBackgroundFile(const std::string& fname);
  bool LoadFromFile(const std::string& fname, bool removeback, bool smooth);

  void CreateFromBitmap(const TPicture* bbb, bool removeback, bool smooth);
  void CreateColor(int w, int h, TColor col);  // empty when w or h <= 0
  void CreateGradient(int w, int h, TColor col1, TColor col2, int kind);
  void SetAlphaFromBackground(const CBackground* back);

  void InitTexture();
  void FreeTexture();
  int GetTexture() const { return i_tex; }
  std::unique_ptr<TBitmap32> GetBitmap() const;  // copies for the caller
  std::unique_ptr<TPicture> GetWindowsBitmap() const;

  // The origin is always the top-left corner.
  void DrawSimple(double x, double y) const;
  void Draw(double x, double y, double xscale, double yscale, double angle, uint32_t color,
            double alpha) const;
  void DrawStretched(double x, double y, double w, double h, uint32_t color, double alpha) const;
  void DrawPart(double xo, double yo, double w, double h, double x, double y, double xscale,
                double yscale, uint32_t color, double alpha) const;
  void DrawGeneral(double xo, double yo, double w, double h, double x, double y, double xscale,
                   double yscale, double angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                   double alpha) const;
  void DrawTiled(double x, double y, double xscale, double yscale, bool htiled, bool vtiled,
                 double xr, double yr, double wr, double hr, uint32_t color, double alpha) const;

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  TImageDraw Drawer() const;

  TBitmap32 i_bitmap;
  int i_tex = -1;
};
