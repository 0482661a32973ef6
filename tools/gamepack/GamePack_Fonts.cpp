/*
 * Fills World().Font_List from the JSON list of fonts. ReadFont gathers an entry's fields in a
 * TFont, then takes one of two ways: CreateFont for a typeface, or CreateFromSprite followed by
 * BakeSprite, which copies the sub-images into an atlas. Both ways end in CheckFits, so a font
 * whose cells leave its atlas is refused. Sprites are looked up in World().Sprite_List, which has
 * to be filled before.
 */
#include "tools/gamepack/GamePack_Fonts.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/font/Font.h"
#include "run/World_Context.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tools/gamepack/GamePack_Fields.h"

namespace {

// Sizes whose em square stays within the largest glyphs drawn (96 pixels per inch).
constexpr int32_t kLargestSize = Font_MaxPixelSize * 72 / 96;

// Every character of the range has its whole cell inside the atlas.
void CheckFits(const std::string& path, const CFont& f) {
  for (int32_t c = f.s_first; c <= f.s_last; c++) {
    // Added in 64 bits, so that a large position can't overflow and seem to fit.
    if (int64_t{f.s_x[c]} + f.s_w[c] > f.s_bw || int64_t{f.s_y[c]} + f.s_h[c] > f.s_bh)
      throw EDescription(path, "the characters do not fit in a " +
                                   std::to_string(Font_AtlasMaxSize) + " x " +
                                   std::to_string(Font_AtlasMaxSize) + " atlas");
  }
}

// The sub-images' alpha become the glyphs: each cell is the sub-image as a sprite font draws it,
// its origin on the pen (rows above the pen are left out).
void BakeSprite(CFont& f, const CSprite& spr, const std::string& sprite_name) {
  // Expects CreateFromSprite to have run, as it uses the range and offsets already in f.
  f.s_name = sprite_name;
  // The glyphs come from the atlas from here on, so the link to the sprite is cut.
  f.s_spr = -1;
  // A sprite 20 high with its origin at 4 gives cells of 16 rows. An origin below the bottom edge
  // gives 0 and not a negative height.
  const int32_t w = spr.Width(), h = std::max(0, spr.Height() - spr.YOrigin());
  std::vector<RFontCell> cells;
  for (int32_t c = f.s_first; c <= f.s_last; c++) {
    f.s_w[c] = w;
    f.s_h[c] = h;
    f.s_offset[c] -= spr.XOrigin();
    cells.push_back({c, w, h});
  }
  f.s_FontHeight = h;
  // The size comes first, since PlaceCells arranges the cells for the width worked out here.
  CFont::ComputeAtlasSize(cells, Font_CellGap, Font_CellGap, f.s_bw, f.s_bh);
  f.s_bytes.assign(size_t(f.s_bw) * size_t(f.s_bh), 0);
  CFont::PlaceCells(cells, f.s_bw, Font_CellGap, Font_CellGap);
  std::vector<uint8_t> alpha;
  for (const RFontCell& cell : cells) {
    f.s_x[cell.c] = cell.x;
    f.s_y[cell.c] = cell.y;
    // Sub-image 0 is the first character: with s_first 32, character 65 takes sub-image 33. The
    // range must not go beyond the sprite's images.
    const TBitmap32& image = *spr.Bitmap(cell.c - f.s_first);
    alpha.resize(size_t(image.Width()) * size_t(image.Height()));
    // Alpha is the top byte of the 32-bit pixel: 0x80FFFFFF gives 0x80.
    for (size_t i = 0; i < alpha.size(); i++) alpha[i] = uint8_t(image.Data()[i] >> 24);
    // The image is set YOrigin rows higher than its cell: with the origin at 4 and the cell at 10
    // it starts at 6, so its row 4 falls on the cell's first row.
    f.CopyGlyph(alpha.data(), image.Width(), image.Height(), image.Width(), cell.x,
                cell.y - spr.YOrigin(), cell);
  }
}

// Both kinds of font take their fields from one table: a font with a sprite is a sprite font.
struct TFont {
  // name is the list's own string, which already holds "font" and the index, so an entry without a
  // "name" keeps that.
  explicit TFont(std::string& n) : name(n) {}
  std::string& name;
  std::string family = "Arial";
  int32_t size = 12, first = 32, last = 127, sprite = -1, sep = 0;
  bool bold = false, italic = false, prop = false;
};

const TFieldTable<TFont> kFont(
    "/fonts/*",
    {
        {"name", [](TAt p, TValue v, TFont& f) { f.name = GamePack_Text(p, v); }},
        {"family", [](TAt p, TValue v, TFont& f) { f.family = GamePack_Text(p, v); }},
        {"size", [](TAt p, TValue v, TFont& f) { f.size = GamePack_Whole(p, v, 1, kLargestSize); }},
        {"bold", [](TAt p, TValue v, TFont& f) { f.bold = GamePack_Flag(p, v); }},
        {"italic", [](TAt p, TValue v, TFont& f) { f.italic = GamePack_Flag(p, v); }},
        {"first", [](TAt p, TValue v, TFont& f) { f.first = GamePack_Whole(p, v, 0, 255); }},
        {"last", [](TAt p, TValue v, TFont& f) { f.last = GamePack_Whole(p, v, 0, 255); }},
        {"sprite",
         [](TAt p, TValue v, TFont& f) {
           // The last argument refuses null and -1, so a "sprite" field that passes names a sprite
           // that exists, and ReadFont can use it unchecked.
           f.sprite = GamePack_Resource(World().Sprite_List, "sprite", p, v, false);
         }},
        {"prop", [](TAt p, TValue v, TFont& f) { f.prop = GamePack_Flag(p, v); }},
        {"sep", [](TAt p, TValue v, TFont& f) { f.sep = GamePack_Whole(p, v); }},
    });

// Refuses the first of fields that entry gives, as not belonging to its kind of font.
void RefuseFields(TAt at, TValue entry, std::initializer_list<const char*> fields,
                  const char* reason) {
  // Asks the entry and not the TFont, whose defaults look the same as given values: a sprite font
  // with "size": 12 is refused although 12 is the default.
  for (const char* field : fields)
    if (entry.contains(field)) throw EDescription(at + "/" + field, reason);
}

void ReadFont(TAt at, TValue entry, CFont& font, std::string& name) {
  TFont f{name};
  kFont.Read(at, entry, f);
  if (entry.contains("sprite")) {
    // "last" is refused but "first" is not: a sprite font is created from its first character
    // alone.
    RefuseFields(at, entry, {"family", "size", "bold", "italic", "last"},
                 "a sprite font takes its glyphs from the sprite");
    const CSprite& spr = *World().Sprite_List.Get(f.sprite);
    if (spr.Count() == 0) throw EDescription(at + "/sprite", "the sprite has no images");
    font.CreateFromSprite(f.sprite, f.first, f.prop, f.sep);
    BakeSprite(font, spr, World().Sprite_List.GetName(f.sprite));
    CheckFits(at + "/sprite", font);
    return;
  }
  RefuseFields(at, entry, {"prop", "sep"}, "only a sprite font takes this field");
  if (f.family.empty()) throw EDescription(at + "/family", "a font needs a family");
  // Checked once all fields are in, since either end may come from the defaults: "first" 200 alone
  // is refused against the default 127. Equal ends are a font of one character.
  if (f.last < f.first)
    throw EDescription(at + "/last", "the range ends before its first character");
  font.CreateFont(f.family, f.size, f.bold, f.italic, f.first, f.last);
  // An atlas without bytes is how a typeface that wasn't found shows.
  if (font.s_bytes.empty()) throw EDescription(at + "/family", "no typeface found for " + f.family);
  CheckFits(at + "/size", font);
}

}  // namespace

// The directory has no name here, as no field of a font reads a file.
void GamePack_ReadFonts(TAt path, TValue value, const std::string&) {
  GamePack_ReadList<CFont>(World().Font_List, "font", path, value, ReadFont);
}
