#include "runner/resources/DataNew_Main.h"

#include "runner/foundation/GameData_Format.h"

std::vector<std::unique_ptr<CDataFile>> DataFile_List;

void DataFile_Clear() { DataFile_List.clear(); }

bool DataFile_LoadFromStream(CStream& stream) {
  DataFile_Clear();
  if (stream.ReadInteger() != GameData_ListVersion) return false;
  int32_t count = stream.ReadInteger();
  // Every record takes at least the 4 bytes of its sub-stream length.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > stream.Remaining()) return false;
  for (int32_t i = 0; i < count; i++) {
    std::unique_ptr<CStream> record = stream.ReadStreamC();
    DataFile_List.push_back(std::make_unique<CDataFile>());
    if (!DataFile_List.back()->LoadFromStream(*record)) return false;
  }
  return true;
}

void DataFile_SaveToStream(CStream& stream) {
  stream.WriteInteger(GameData_ListVersion);
  stream.WriteInteger(DataFile_Count());
  for (const auto& file : DataFile_List) {
    CStream record;
    file->SaveToStream(record);
    stream.WriteStreamC(record);
  }
}

int32_t DataFile_Count() { return static_cast<int32_t>(DataFile_List.size()); }

int32_t DataFile_FindByName(const std::string& name) {
  for (int32_t i = 0; i < DataFile_Count(); i++)
    if (DataFile_List[i]->s_filename == name) return i;
  return -1;
}

CDataFile* DataFile_Get(int32_t index) {
  return index >= 0 && index < DataFile_Count() ? DataFile_List[index].get() : nullptr;
}

bool DataFile_PrepareAll() {
  for (const auto& file : DataFile_List) file->Prepare();
  return true;
}

bool DataFile_RemoveAll() {
  for (const auto& file : DataFile_List) file->Remove();
  return true;
}
