#pragma once
// The game's own constants: names with the value expressions the script engine defines them by.
#include <cstdint>
#include <string>
#include <vector>

class CStream;

void Constant_Clear();
// The constants chunk; false for a wrong version or a count that cannot fit in the stream.
bool Constant_LoadFromStream(CStream& stream);
void Constant_SaveToStream(CStream& stream);
