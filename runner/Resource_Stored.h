#pragma once
// An entry record kept as its stored bytes, for the kinds whose classes do not read their records
// yet: written back exactly as read.
#include <cstdint>
#include <vector>

#include "runner/Support_Stream.h"

struct TStoredRecord {
  std::vector<uint8_t> bytes;

  // The rest of the entry's sub-stream.
  bool LoadFromStream(CStream& str) {
    CopyFrom(str, static_cast<int64_t>(str.Remaining()));
    return true;
  }
  void SaveToStream(CStream& str) const { str.Write(bytes.data(), bytes.size()); }
  void Assign(const TStoredRecord& other) { bytes = other.bytes; }

  // count bytes from the position on; the position moves past them.
  void CopyFrom(CStream& str, int64_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > str.Remaining())
      throw EStreamError("Stored record beyond the end of the data");
    bytes.resize(static_cast<size_t>(count));
    str.Read(bytes.data(), bytes.size());
  }
};
