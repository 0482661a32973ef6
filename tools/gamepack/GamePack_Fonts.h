#pragma once
// The fonts section of game.json. A system font's atlas is built here, on the packing machine,
// by the engine's own font code; a sprite font's glyphs are taken from a sprite of the game and
// baked into an atlas of the same kind, since the stored record holds atlas fonts only.
#include <string>

#include <nlohmann/json_fwd.hpp>

// Fills the font list from value (read once the sprites are); path is the section's JSON path.
// Raises EDescription.
void GamePack_ReadFonts(const std::string& path, const nlohmann::json& value);
