#pragma once
// An included file: bytes carried in the game data, exported to a folder at the start of the
// run (or later by the game) and removed at its end.
#include <cstdint>
#include <memory>
#include <string>

#include "runner/foundation/Support_Stream.h"

inline constexpr int32_t DataFile_RecordVersion = 800;

class CDataFile {
 public:
  CDataFile() { Clear(); }

  void Clear();
  // Copies every field; the data only when the source has it.
  void Assign(const CDataFile* obj);
  // The record; false for a wrong version.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Writes the data to fname when no file of that name exists or s_overwrite is on. The last
  // component is never followed as a link. False on any failure or when nothing was written.
  // With abort_removes, the file goes when a signal aborts the run, from its opening on.
  bool ExportIt(const std::string& fname, bool abort_removes = false);
  // Frees the data.
  void Discard();
  // Exports by the export action (start of the run, export_include_file); remembers the file
  // written so that Remove deletes it and nothing else.
  bool Prepare();
  // Deletes the copy Prepare wrote when s_removeend asks for it. A file that was there before
  // and was not overwritten is left alone.
  bool Remove();

  bool HasData() const { return s_exists && s_data != nullptr; }

  std::string s_filename;  // exported under this name: a plain file name
  std::string s_origname;  // the name when it was added to the game
  bool s_exists;
  int32_t s_size;
  bool s_store;                     // the bytes are stored in the game data
  std::unique_ptr<CStream> s_data;  // the bytes; null when absent or freed
  int32_t s_exportaction;  // 0 none, 1 temporary directory, 2 working directory, 3 s_exportdir
  std::string s_exportdir;
  bool s_overwrite;
  bool s_freedata;  // free the data after the export at start
  bool s_removeend;
  std::string s_exported;  // absolute path of the file Prepare wrote in this run, "" when none

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
};

// A name without a folder: no "/" or "\", no "..", not empty.
bool DataFile_PlainName(const std::string& name);
