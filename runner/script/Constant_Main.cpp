/*
 * Keeps the game's constants in the script context as two parallel lists, names and value
 * expressions, with Constant_Count as their length. Loading replaces them and keeps the
 * expressions as text.
 */
#include "runner/script/Constant_Main.h"

#include "code/Script_Context.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

void Constant_Clear() {
  Script().Constant_Names.clear();
  Script().Constant_Values.clear();
  Script().Constant_Count = 0;
}

bool Constant_LoadFromStream(CStream& stream) {
  RScript& s = Script();
  Constant_Clear();
  if (stream.ReadInteger() != GameData_ListVersion) return false;
  // A count of 3 needs at least 24 bytes left; the 64-bit product keeps a huge count from wrapping
  // past the check.
  int32_t count = stream.ReadInteger();
  // Two string lengths of 4 bytes each at the least.
  if (count < 0 || static_cast<uint64_t>(count) * 8 > stream.Remaining()) return false;
  s.Constant_Names.reserve(static_cast<size_t>(count));
  s.Constant_Values.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    s.Constant_Names.push_back(stream.ReadString());
    s.Constant_Values.push_back(stream.ReadString());
    // Raised after both pushes, so the count never exceeds either list.
    s.Constant_Count = i + 1;
  }
  return true;
}

void Constant_SaveToStream(CStream& stream) {
  RScript& s = Script();
  stream.WriteInteger(GameData_ListVersion);
  stream.WriteInteger(s.Constant_Count);
  for (int32_t i = 0; i < s.Constant_Count; i++) {
    stream.WriteString(s.Constant_Names[static_cast<size_t>(i)]);
    stream.WriteString(s.Constant_Values[static_cast<size_t>(i)]);
  }
}
