#pragma once
// The library initialization code: code texts that come with the action libraries the game uses,
// read with the game data and run at every game start before the first room.
#include <cstdint>
#include <string>
#include <vector>

class CStream;

// The chunk: version 500, a count and the texts; false for another version or a count that
// cannot fit in what is left.
bool Action_LoadLibraryInitCode(CStream& stream);
void Action_SaveLibraryInitCode(CStream& stream);
// Compiles and runs each non-empty text in order on a temporary instance; a text that does not
// compile is a fatal error, after which nothing more runs. Always true.
bool Action_RunLibraryInitCode();
