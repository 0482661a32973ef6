#pragma once
// The game's included files, in their stored order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/resources/DataNew_Class.h"

// Frees every file; the count becomes 0.
void DataFile_Clear();
// The chunk: Integer version 800, Integer count, per file a StreamC with its record. The list is
// cleared first; a false result keeps the files read so far.
bool DataFile_LoadFromStream(CStream& stream);
// Writes the chunk DataFile_LoadFromStream reads (the game-data writer's side).
void DataFile_SaveToStream(CStream& stream);
int32_t DataFile_Count();
// The first file whose file name is exactly name; -1 when none.
int32_t DataFile_FindByName(const std::string& name);
// nullptr outside 0..count - 1.
CDataFile* DataFile_Get(int32_t index);
// Exports every file by its action at the start of the run; always true.
bool DataFile_PrepareAll();
// Removes the exported copies that ask for it at the end of the run; always true.
bool DataFile_RemoveAll();
