#pragma once
// Parsing game.json; a text that is not valid JSON is refused with the line, the column and what
// is wrong there in our own words.
#include <string>

#include "tools/gamepack/GamePack_Fields.h"

TJson GamePack_ParseJson(const std::string& text);
