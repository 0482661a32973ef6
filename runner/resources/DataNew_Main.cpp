/*
 * Keeps the included files as a list in World() and moves it to and from the game data. One
 * template walks the records in both directions: loading fills an emptied list, saving passes it
 * as const. Preparing and removing go through the whole list, and a file that fails does not stop
 * the rest.
 */
#include "runner/resources/DataNew_Main.h"

#include <utility>

#include "run/World_Context.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Fields.h"

void DataFile_Clear() { World().DataFile_List.clear(); }

namespace {

// The chunk: the list version, the count, then each record in a compressed sub-stream.
template <typename List, typename Io>
bool ListFields(List& list, Io&& io) {
  if (!io.Version(GameData_ListVersion)) return false;
  int32_t count = static_cast<int32_t>(list.size());
  // Every record takes at least the 4 bytes of its sub-stream length.
  if (!io.Count(count, 4)) return false;
  for (size_t i = 0; i < size_t(count); i++) {
    const bool read = io.Compressed([&](auto&& record) {
      // The entry is added first so that list[i] exists for the record. If that record fails, the
      // entry stays in the list as the last one.
      if constexpr (Fields_Reading<List>) list.push_back(std::make_unique<CDataFile>());
      return record.Record(*list[i]);
    });
    if (!read) return false;
  }
  return true;
}

}  // namespace

bool DataFile_LoadFromStream(CStream& stream) {
  DataFile_Clear();
  return ListFields(World().DataFile_List, RReadFields{stream});
}

void DataFile_SaveToStream(CStream& stream) {
  ListFields(std::as_const(World().DataFile_List), RWriteFields{stream});
}

int32_t DataFile_Count() { return static_cast<int32_t>(World().DataFile_List.size()); }

int32_t DataFile_FindByName(const std::string& name) {
  for (int32_t i = 0; i < DataFile_Count(); i++)
    if (World().DataFile_List[i]->s_filename == name) return i;
  return -1;
}

CDataFile* DataFile_Get(int32_t index) {
  // The pointer is owned by the list and ends with DataFile_Clear or the next load.
  return index >= 0 && index < DataFile_Count() ? World().DataFile_List[index].get() : nullptr;
}

bool DataFile_PrepareAll() {
  for (const auto& file : World().DataFile_List) file->Prepare();
  return true;
}

bool DataFile_RemoveAll() {
  for (const auto& file : World().DataFile_List) file->Remove();
  return true;
}
