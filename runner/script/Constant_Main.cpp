#include "runner/script/Constant_Main.h"

#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

std::vector<std::string> Constant_Names;
std::vector<std::string> Constant_Values;
int32_t Constant_Count = 0;

void Constant_Clear() {
  Constant_Names.clear();
  Constant_Values.clear();
  Constant_Count = 0;
}

bool Constant_LoadFromStream(CStream& stream) {
  Constant_Clear();
  if (stream.ReadInteger() != GameData_ListVersion) return false;
  int32_t count = stream.ReadInteger();
  // Two string lengths of 4 bytes each at the least.
  if (count < 0 || static_cast<uint64_t>(count) * 8 > stream.Remaining()) return false;
  Constant_Names.reserve(static_cast<size_t>(count));
  Constant_Values.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    Constant_Names.push_back(stream.ReadString());
    Constant_Values.push_back(stream.ReadString());
    Constant_Count = i + 1;
  }
  return true;
}

void Constant_SaveToStream(CStream& stream) {
  stream.WriteInteger(GameData_ListVersion);
  stream.WriteInteger(Constant_Count);
  for (int32_t i = 0; i < Constant_Count; i++) {
    stream.WriteString(Constant_Names[static_cast<size_t>(i)]);
    stream.WriteString(Constant_Values[static_cast<size_t>(i)]);
  }
}
