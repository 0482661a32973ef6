// Files and directories: existence, deleting, renaming, copying, creating folders, searching and
// attributes. Windows attribute bits are emulated: 1 read-only (no owner write permission),
// 2 hidden (a name beginning with a dot), 4 system (neither a file nor a folder), 16 directory,
// 32 archive (an ordinary file).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "run/Run_Secure.h"

namespace {

using Args = RValue*;
namespace fs = std::filesystem;

// Each value is a single bit, so kinds combine with | and a mask from game code is tested with &:
// a read-only ordinary file is 32 | 1 = 33.
constexpr int faReadOnly = 1, faHidden = 2, faSysFile = 4, faDirectory = 16, faArchive = 32;

// The search of file_find_first: the matching names, taken in name order.
struct TFindRecord {
  std::vector<std::string> names;
  size_t next = 0;
};
// The search under way, this file's own: only the file_find_ built-ins below and File_FindClose
// reach it.
TFindRecord File_FindRecord;
// Set only once a search has found at least one name, so file_find_next gives "" before a search
// and after a close.
bool File_FindActive = false;

// The emulated attribute bits of path, -1 when it cannot be read.
int Attributes(const std::string& path, const std::string& name) {
  struct stat st;
  // stat follows symbolic links: a link is classed by its target, and one whose target is gone
  // gives -1, which Find_First skips.
  if (stat(path.c_str(), &st) != 0) return -1;
  int bits = S_ISDIR(st.st_mode) ? faDirectory : S_ISREG(st.st_mode) ? faArchive : faSysFile;
  if ((st.st_mode & S_IWUSR) == 0) bits |= faReadOnly;
  // "." and ".." begin with a dot but are not hidden; the length test drops the first, the
  // comparison the second. A folder ".config" gets 16 | 2 = 18.
  if (name.size() > 1 && name[0] == '.' && name != "..") bits |= faHidden;
  return bits;
}

// Folds only the letters A to Z, whatever the locale; all other bytes must match exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A Windows mask without regard to case: * any run, ? any one character; "*.*" matches all.
bool Matches(const char* mask, const char* name) {
  // Taken literally, "*.*" would demand a dot and miss a name such as README.
  if (std::string(mask) == "*.*") mask = "*";
  // star is the last * met and resume the place in name up to which it has taken characters; going
  // back to the last * alone is enough.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      // The * first stands for nothing: the mask moves on while the name stays.
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && Fold(*mask) == Fold(*name))) {
      mask++;
      name++;
    } else if (star) {
      // On a mismatch the last * takes one more character and the rest of the mask starts again.
      // "*ab" against "aab": b fails on the second a, so * takes the first a and "ab" then fits.
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') mask++;
  // The name is used up, so only stars may remain: "a*" fits "a", "a?" does not.
  return *mask == 0;
}

// Whatever exists and is not a folder counts, devices and pipes included.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void File_Exists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, IsFile(File_GamePath(Arg_Text(a[0]))));
}

void File_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  if (File_SecureRefuses(r, File_HasPath(name), "In Secure mode you cannot delete file " + name))
    return;
  // The outcome is not looked at: a missing file, or a folder, which unlink does not remove,
  // passes without an error.
  unlink(File_GamePath(name).c_str());
}

// Moves a file or folder without replacing an existing target; across file systems a file is
// copied and the original deleted.
void MoveNoReplace(const std::string& from, const std::string& to) {
  // The kernel tests for the target and renames in one step, so a file that appears in between is
  // not overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EINVAL) {  // the file system cannot refuse by itself
    struct stat st;
    // lstat rather than stat, so that a symbolic link whose target is gone still counts as an
    // existing target.
    if (lstat(to.c_str(), &st) != 0) rename(from.c_str(), to.c_str());
    return;
  }
  std::error_code ec;
  // Without options copy_file fails on an existing target, which keeps the no-replace rule. The
  // original goes only after a successful copy; a folder stays where it is.
  if (errno == EXDEV && fs::is_regular_file(from, ec) && fs::copy_file(from, to, ec))
    fs::remove(from, ec);
}

void File_Rename(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string &from = Arg_Text(a[0]), &to = Arg_Text(a[1]);
  if (File_SecureRefuses(r, File_HasPath(from) || File_HasPath(to),
                         "In Secure mode you cannot rename file " + from + " into " + to))
    return;
  MoveNoReplace(File_GamePath(from), File_GamePath(to));
}

void File_Copy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string &from = Arg_Text(a[0]), &to = Arg_Text(a[1]);
  if (File_SecureRefuses(r, File_HasPath(from) || Run_SecureWriteRefused(to),
                         "In Secure mode you cannot copy file " + from + " to " + to))
    return;
  std::error_code ec;
  // Unlike file_rename, this replaces an existing target. With ec a file system failure does not
  // throw, and it is not reported.
  fs::copy_file(File_GamePath(from), File_GamePath(to), fs::copy_options::overwrite_existing, ec);
}

void Directory_Exists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, IsDirectory(File_GamePath(Arg_Text(a[0]))));
}

void Directory_Create(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  if (File_SecureRefuses(r, File_HasPath(name),
                         "In Secure mode you cannot create directory " + name))
    return;
  std::error_code ec;
  // Missing parent folders are created too, so "a/b/c" works when not even "a" exists.
  fs::create_directories(File_GamePath(name), ec);
}

void Find_Next(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Text(r, "");
  if (File_FindActive && File_FindRecord.next < File_FindRecord.names.size())
    Result_Text(r, File_FindRecord.names[File_FindRecord.next++]);
}

void Find_First(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The old search ends before anything here can fail; otherwise file_find_next would go on with
  // the old names after a search without a match.
  File_FindClose();
  Result_Text(r, "");
  const std::string& mask = Arg_Text(a[0]);
  const int wanted = Arg_Int(a[1]);
  size_t cut = mask.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? "." : File_GamePath(mask.substr(0, cut + 1));
  std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (!Matches(pattern.c_str(), name.c_str())) continue;
    int bits = Attributes(folder + "/" + name, name);
    // Hidden, system and folder entries are taken only when asked for; read-only never excludes. A
    // folder (16) is skipped for wanted 0 and kept for 16, and then "." and ".." can match as
    // well.
    if (bits < 0 || (bits & (faHidden | faSysFile | faDirectory) & ~wanted) != 0) continue;
    names.push_back(name);
  }
  closedir(dir);
  if (names.empty()) return;
  // readdir promises no order. This one goes by bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  File_FindRecord = {std::move(names), 0};
  File_FindActive = true;
  // Find_Next hands out the first name and moves next to 1; it ignores its other arguments, so
  // nulls will do.
  Find_Next(nullptr, nullptr, 0, nullptr, r);
}

void Find_Close(CInstance*, CInstance*, int32_t, Args, RValue&) { File_FindClose(); }

void File_Attributes(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  std::string path = File_GamePath(name);
  int bits = Attributes(path, path.substr(path.find_last_of('/') + 1));
  // One shared bit is enough for 1: a hidden file (34) tested with 6 gives 1, with 4 gives 0.
  Result_Real(r, bits < 0 ? -1 : (bits & Arg_Int(a[1])) != 0 ? 1 : 0);
}

}  // namespace

void File_FindClose() {
  File_FindRecord = {};
  File_FindActive = false;
}

// The handlers index a without checking a count, so each number must cover the highest index its
// handler reads.
void Function_File_RegisterDir() {
  Code_Function_Add("file_exists", File_Exists, 1);
  Code_Function_Add("file_delete", File_Delete, 1);
  Code_Function_Add("file_rename", File_Rename, 2);
  Code_Function_Add("file_copy", File_Copy, 2);
  Code_Function_Add("directory_exists", Directory_Exists, 1);
  Code_Function_Add("directory_create", Directory_Create, 1);
  Code_Function_Add("file_find_first", Find_First, 2);
  Code_Function_Add("file_find_next", Find_Next, 0);
  Code_Function_Add("file_find_close", Find_Close, 0);
  Code_Function_Add("file_attributes", File_Attributes, 2);
}
