/*
 * Holds the bytes of one included file and moves them between the game data, memory and disk.
 * LoadFromStream fills the record, Prepare picks a path from the export action and writes it
 * through ExportIt, and Remove later deletes that copy. s_exported links the last two: it is set
 * only after a successful write. Prepare needs the bytes in memory and may free them when it is
 * done.
 */
#include "runner/resources/DataNew_Class.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "code/Code_Error.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_File.h"

namespace {

bool HasSeparator(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos;
}

// Game file names use the backslash as a folder separator.
std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The path as it stays valid when the working directory changes.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

// write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round starts at data +
// 4 with 6 to go. A size of 0 succeeds without a write.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// ".." is refused anywhere in the name, so "a..b" fails too. A zero character would cut the name
// short once it is passed on through c_str().
bool DataFile_PlainName(const std::string& name) {
  return !name.empty() && !HasSeparator(name) && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void CDataFile::Clear() {
  s_filename.clear();
  s_origname.clear();
  s_exists = false;
  s_size = 0;
  s_store = false;
  s_data.reset();
  s_exportaction = 2;
  s_exportdir.clear();
  s_overwrite = false;
  s_freedata = true;
  s_removeend = true;
  s_exported.clear();
}

// s_exported stays empty, so the copy never deletes a file its source wrote. obj must be another
// object, because Clear runs before the copying.
void CDataFile::Assign(const CDataFile* obj) {
  Clear();
  if (!obj) return;
  s_filename = obj->s_filename;
  s_origname = obj->s_origname;
  s_exists = obj->s_exists;
  s_size = obj->s_size;
  s_store = obj->s_store;
  if (obj->s_exists && obj->s_store && obj->s_data)
    s_data = std::make_unique<CStream>(*obj->s_data);
  s_exportaction = obj->s_exportaction;
  s_exportdir = obj->s_exportdir;
  s_overwrite = obj->s_overwrite;
  s_freedata = obj->s_freedata;
  s_removeend = obj->s_removeend;
}

template <typename Self, typename Io>
bool CDataFile::Fields(Self& r, Io&& io) {
  if (!io.Version(DataFile_RecordVersion)) return false;
  io(r.s_filename);
  io(r.s_origname);
  io(r.s_exists);
  io(r.s_size);
  io(r.s_store);
  // The bytes follow only when both flags are set. The flags come earlier in the stream, so a
  // reader knows them by now.
  if (r.s_exists && r.s_store) io.Stream(r.s_data);
  io(r.s_exportaction);
  io(r.s_exportdir);
  io(r.s_overwrite);
  io(r.s_freedata);
  io(r.s_removeend);
  return true;
}

bool CDataFile::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CDataFile::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CDataFile::ExportIt(const std::string& fname, bool abort_removes) {
  if (!HasData() || fname.empty()) return false;
  std::string path = NativePath(fname);
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  // O_EXCL lets this open succeed only by creating the file. A failed write therefore unlinks a
  // new file but leaves the name of one that was already there.
  int fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  const bool created = fd >= 0;
  if (!created && errno == EEXIST && s_overwrite) fd = open(path.c_str(), kFlags | O_TRUNC);
  if (fd < 0) return false;
  const std::string marked = abort_removes ? AbsolutePath(path) : "";
  Signal_RemoveOnAbort(marked);
  bool ok = WriteAll(fd, s_data->Memory(), static_cast<size_t>(s_data->Size()));
  // close can report a write error that write did not, so its result counts as well.
  if (close(fd) != 0) ok = false;
  if (ok) return true;
  if (created) unlink(path.c_str());
  Signal_KeepOnAbort(marked);
  return false;
}

void CDataFile::Discard() {
  if (!s_exists) return;
  s_exists = false;
  s_data.reset();
}

bool CDataFile::Prepare() {
  if (!HasData()) return false;
  if (s_exportaction == 0) return true;
  // Outside secure mode such a name fails without a message, at the plain name test below.
  if (World().Run_SecureMode && HasSeparator(s_filename)) {
    Code_Error_Runtime("In secure mode you cannot export a data file to " + s_filename, false);
    return false;
  }
  std::string path;
  switch (s_exportaction) {
    case 1: path = File_GetTempDir() + "/" + s_filename; break;
    case 2: path = s_filename; break;
    case 3: {
      if (World().Run_SecureMode) {
        Code_Error_Runtime(
            "In secure mode you cannot export a data file to an indicated directory.", false);
        return false;
      }
      std::string dir = NativePath(s_exportdir);
      // A failure to make the folder shows up later, when ExportIt cannot open its file.
      std::error_code ec;
      if (!dir.empty()) std::filesystem::create_directories(dir, ec);
      if (!dir.empty()) path = dir + "/" + s_filename;
      break;
    }
    default: break;
  }
  // Only a plain name is written: the game data does not choose folders of its own.
  bool ok = !path.empty() && DataFile_PlainName(s_filename) && ExportIt(path, s_removeend);
  if (ok) s_exported = AbsolutePath(NativePath(path));
  // This also happens after a failed export, so a later Prepare then stops at HasData.
  if (s_freedata) Discard();
  return ok;
}

// True when no removal is wanted. The path is forgotten even if unlink fails, so a second call
// returns false without another try.
bool CDataFile::Remove() {
  if (!s_removeend || s_exportaction == 0) return true;
  if (s_exported.empty()) return false;  // not written by this run: not ours to delete
  bool ok = unlink(s_exported.c_str()) == 0;
  Signal_KeepOnAbort(s_exported);
  s_exported.clear();
  return ok;
}
