/*
 * Loads, saves, adds and replaces the fonts in the world's Font_List. Each new font is completely
 * built by SystemFont or SpriteFont before the list takes ownership, either through Add, which
 * also names it, or through Store at an existing index. Loaded fonts have no textures until
 * Font_InitTextures runs.
 */
#include "runner/resources/Font_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

namespace {

constexpr char kNewFont[] = "__newfont";

}  // namespace

namespace {

std::unique_ptr<CFont> SystemFont(const std::string& name, int32_t size, bool bold, bool italic,
                                  int32_t first, int32_t last) {
  auto font = std::make_unique<CFont>();
  font->CreateFont(name, size, bold, italic, first, last);
  return font;
}

// A missing sprite still yields a font, a cleared one, so adding it takes up an index all the
// same.
std::unique_ptr<CFont> SpriteFont(int32_t sprite, int32_t first, bool prop, int32_t sep) {
  auto font = std::make_unique<CFont>();
  font->CreateFromSprite(sprite, first, prop, sep);
  return font;
}

// The font is built first, then the slot (the next index) is named.
int32_t Add(std::unique_ptr<CFont> font) {
  // The count before the append is the new index: with three fonts in the list, the next is
  // "__newfont3".
  return World().Font_List.Append(std::move(font),
                                  kNewFont + std::to_string(World().Font_List.Count()));
}

}  // namespace

bool Font_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Font_List, rkFont, stream);
}
void Font_SaveToStream(CStream& stream) { World().Font_List.SaveToStream(stream); }

int32_t Font_AddFromSystemFont(const std::string& name, int32_t size, bool bold, bool italic,
                               int32_t first, int32_t last) {
  return Add(SystemFont(name, size, bold, italic, first, last));
}

int32_t Font_AddFromSprite(int32_t sprite, int32_t first, bool prop, int32_t sep) {
  return Add(SpriteFont(sprite, first, prop, sep));
}

bool Font_ReplaceFromSystemFont(int32_t index, const std::string& name, int32_t size, bool bold,
                                bool italic, int32_t first, int32_t last) {
  return World().Font_List.Store(index, SystemFont(name, size, bold, italic, first, last));
}

bool Font_ReplaceFromSprite(int32_t index, int32_t sprite, int32_t first, bool prop, int32_t sep) {
  return World().Font_List.Store(index, SpriteFont(sprite, first, prop, sep));
}

void Font_InitTextures() {
  World().Font_List.ForEach([](int32_t, CFont& f) {
    // Replaces a texture the font already has, so fonts created earlier with one are handled too.
    f.InitTexture();
    return true;
  });
}
