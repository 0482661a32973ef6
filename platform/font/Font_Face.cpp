// Typefaces opened with FreeType: text metrics and grey-level glyph bitmaps.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/font/Font.h"

namespace {

constexpr int kPixelsPerInch = 96;

// The one FreeType instance, made on first use and freed at exit.
FT_Library Library() {
  struct THolder {
    FT_Library lib = nullptr;
    THolder() {
      if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    // FT_Done_FreeType also discards the faces of the library, so a face has to be destroyed
    // before this runs.
    ~THolder() {
      if (lib) FT_Done_FreeType(lib);
    }
  };
  static THolder holder;
  return holder.lib;
}

// FreeType's 26.6 positions count 64ths of a pixel: 65 gives 2 here and 64 gives 1, while Round26
// takes 95 to 1 and 96 to 2.
int32_t Ceil26(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }
int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }

// FreeType's 256 coverage levels in the 65 levels of a grey glyph, nearest level.
uint8_t Level(uint8_t coverage) {
  // Adding 127 before the division rounds to nearest: coverage 1 gives 0, 2 gives 1 and 255 gives
  // 64.
  return static_cast<uint8_t>((coverage * Font_GlyphLevels + 127) / 255);
}

class TFreeTypeFace final : public TFontFace {
 public:
  // Takes over the face, which the destructor frees.
  TFreeTypeFace(FT_Face face, TFontFile file) : f_face(face), f_file(std::move(file)) {}
  ~TFreeTypeFace() override { FT_Done_Face(f_face); }

  const TFontFile& File() const override { return f_file; }

  TFontMetrics Metrics() const override {
    const FT_Size_Metrics& sm = f_face->size->metrics;
    TFontMetrics m;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f_face, FT_SFNT_OS2));
    // A table whose two values are both zero would give a text height of 0, so it counts as
    // missing.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      // The window system's metrics of a TrueType face, which metric-compatible fonts share.
      m.ascent = Ceil26(FT_MulFix(os2->usWinAscent, sm.y_scale));
      m.descent = Ceil26(FT_MulFix(os2->usWinDescent, sm.y_scale));
    } else {
      m.ascent = Ceil26(sm.ascender);
      // FreeType's descender is negative below the base line; TFontMetrics wants it positive.
      m.descent = Ceil26(-sm.descender);
    }
    m.height = m.ascent + m.descent;
    m.maxcharwidth = Ceil26(sm.max_advance);
    m.avecharwidth = os2 && os2->xAvgCharWidth > 0
                         ? Round26(FT_MulFix(os2->xAvgCharWidth, sm.x_scale))
                         : (m.maxcharwidth + 1) / 2;
    return m;
  }

  TGlyph Glyph(char32_t ch) override {
    TGlyph g;
    if (ch == 0) return g;
    FT_UInt index = FT_Get_Char_Index(f_face, ch);
    // Embedded bitmaps are refused so that there is an outline for the emboldening and the shear
    // to work on.
    if (FT_Load_Glyph(f_face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot slot = f_face->glyph;
    // Has to come before the advance is read and the glyph is rendered, as it changes both.
    if (f_file.embolden) FT_GlyphSlot_Embolden(slot);
    g.cellinc_x = Round26(slot->advance.x);
    // From here on a glyph that has no picture still returns its advance, which is how a space
    // moves the pen.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.blackbox_x = static_cast<int32_t>(bm.width);
    g.blackbox_y = static_cast<int32_t>(bm.rows);
    g.origin_x = slot->bitmap_left;
    g.origin_y = slot->bitmap_top;
    const size_t row_bytes = static_cast<size_t>(Font_GlyphRowBytes(g.blackbox_x));
    g.bits.assign(row_bytes * bm.rows, 0);
    for (unsigned y = 0; y < bm.rows; y++) {
      // pitch is signed and may differ from row_bytes, so each row is located on its own, in
      // signed arithmetic.
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      uint8_t* dst = g.bits.data() + y * row_bytes;
      for (unsigned x = 0; x < bm.width; x++) dst[x] = Level(src[x]);
    }
    return g;
  }

 private:
  FT_Face f_face;
  TFontFile f_file;
};

}  // namespace

std::unique_ptr<TFontFace> Font_OpenFace(const std::string& family, int32_t size, bool bold,
                                         bool italic) {
  FT_Library lib = Library();
  TFontFile file;
  if (!lib || !Font_Find(family, bold, italic, file)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) return nullptr;
  // 12 points give 12 * 96 / 72 = 16 pixels. A negative size counts by its magnitude, and 0 is
  // raised to 1 pixel.
  int64_t em = std::llround(std::abs(static_cast<double>(size)) * kPixelsPerInch / 72);
  em = std::clamp<int64_t>(em, 1, Font_MaxPixelSize);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
    // No TFreeTypeFace owns the face yet, so it must be freed by hand.
    FT_Done_Face(face);
    return nullptr;
  }
  if (file.oblique != 0) {
    // The matrix is in 16.16 fixed point: a slant of 0.2 becomes 13107, moving each point right by
    // a fifth of its height. The face keeps the transform and FT_Load_Glyph applies it.
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(file.oblique * 0x10000)), 0,
                    0x10000};
    FT_Set_Transform(face, &shear, nullptr);
  }
  return std::make_unique<TFreeTypeFace>(face, std::move(file));
}
