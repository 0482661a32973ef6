#include "tools/gamepack/GamePack_Fonts.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/font/Font.h"
#include "runner/Font_Main.h"
#include "runner/Sprite_Main.h"
#include "tools/gamepack/GamePack_Fields.h"

using nlohmann::json;

namespace {

// Sizes whose em square stays within the largest glyphs drawn (96 pixels per inch).
constexpr int32_t kLargestSize = Font_MaxPixelSize * 72 / 96;

// Every character of the range has its whole cell inside the atlas.
void CheckFits(const std::string& path, const CFont& f) {
  for (int32_t c = f.s_first; c <= f.s_last; c++) {
    if (int64_t{f.s_x[c]} + f.s_w[c] > f.s_bw || int64_t{f.s_y[c]} + f.s_h[c] > f.s_bh)
      throw EDescription(path, "the characters do not fit in a " +
                                   std::to_string(Font_AtlasMaxSize) + " x " +
                                   std::to_string(Font_AtlasMaxSize) + " atlas");
  }
}

void ReadSystemFont(const std::string& at, const json& entry, CFont& f, std::string& name) {
  std::string family = "Arial";
  int32_t size = 12, first = 32, last = 127;
  bool bold = false, italic = false;
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(name)},
                       {"family", GamePack_Text(family)},
                       {"size", GamePack_Whole(size, 1, kLargestSize)},
                       {"bold", GamePack_Flag(bold)},
                       {"italic", GamePack_Flag(italic)},
                       {"first", GamePack_Whole(first, 0, 255)},
                       {"last", GamePack_Whole(last, 0, 255)}});
  if (family.empty()) throw EDescription(at + "/family", "a font needs a family");
  if (last < first) throw EDescription(at + "/last", "the range ends before its first character");
  f.CreateFont(family, size, bold, italic, first, last);
  if (f.s_bytes.empty()) throw EDescription(at + "/family", "no typeface found for " + family);
  CheckFits(at + "/size", f);
}

// The sub-images' alpha become the glyphs: each cell is the sub-image as a sprite font draws it,
// its origin on the pen (rows above the pen are left out).
void BakeSprite(CFont& f, const CSprite& spr, const std::string& sprite_name) {
  f.s_name = sprite_name;
  f.s_spr = -1;
  const int32_t w = spr.Width(), h = std::max(0, spr.Height() - spr.YOrigin());
  std::vector<RFontCell> cells;
  for (int32_t c = f.s_first; c <= f.s_last; c++) {
    f.s_w[c] = w;
    f.s_h[c] = h;
    f.s_offset[c] -= spr.XOrigin();
    cells.push_back({c, w, h});
  }
  f.s_FontHeight = h;
  CFont::ComputeAtlasSize(cells, Font_CellGap, Font_CellGap, f.s_bw, f.s_bh);
  f.s_bytes.assign(size_t(f.s_bw) * size_t(f.s_bh), 0);
  CFont::PlaceCells(cells, f.s_bw, Font_CellGap, Font_CellGap);
  std::vector<uint8_t> alpha;
  for (const RFontCell& cell : cells) {
    f.s_x[cell.c] = cell.x;
    f.s_y[cell.c] = cell.y;
    const TBitmap32& image = *spr.Bitmap(cell.c - f.s_first);
    alpha.resize(size_t(image.Width()) * size_t(image.Height()));
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = uint8_t(image.Data()[i] >> 24);
    f.CopyGlyph(alpha.data(), image.Width(), image.Height(), image.Width(), cell.x,
                cell.y - spr.YOrigin(), cell);
  }
}

void ReadSpriteFont(const std::string& at, const json& entry, CFont& f, std::string& name) {
  int32_t sprite = -1, first = 32, sep = 0;
  bool prop = false;
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(name)},
                       {"sprite", GamePack_ResourceField(Sprite_List, "sprite", sprite, false)},
                       {"first", GamePack_Whole(first, 0, 255)},
                       {"prop", GamePack_Flag(prop)},
                       {"sep", GamePack_Whole(sep, INT32_MIN, INT32_MAX)}});
  const CSprite& spr = *Sprite_List.Get(sprite);
  if (spr.Count() == 0) throw EDescription(at + "/sprite", "the sprite has no images");
  f.CreateFromSprite(sprite, first, prop, sep);
  BakeSprite(f, spr, Sprite_List.GetName(sprite));
  CheckFits(at + "/sprite", f);
}

}  // namespace

void GamePack_ReadFonts(const std::string& path, const json& value) {
  GamePack_ReadList<CFont>(
      Font_List, "font", path, value,
      [](const std::string& at, const json& entry, CFont& f, std::string& name) {
        if (entry.is_object() && entry.contains("sprite"))
          ReadSpriteFont(at, entry, f, name);
        else
          ReadSystemFont(at, entry, f, name);
      });
}
