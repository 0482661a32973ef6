#include "runner/foundation/Support_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/shell/Shell.h"
#include "platform/signal/Signal.h"
#include "platform/ui/MessageBox.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Random.h"

namespace {

// The run's temporary folder, this file's own: it is made once and removed at the run's end by
// the routines below alone, and nothing may forget it while it is there.
std::string temp_dir;  // the run's directory, no trailing separator
// The directory we made, to know it again even if its path is replaced later.
bool temp_made = false;
dev_t temp_dev = 0;
ino_t temp_ino = 0;
// Held open, and locked, for the life of the run: the lock says that the run still lives.
int temp_lock = -1;

constexpr int kMaxTries = 100000;
constexpr char kTempPrefix[] = "cv_ttt_";
// Marks a folder whose run holds it locked. The sticky bit changes nothing for a folder that only
// its owner may write into.
constexpr mode_t kLockedMark = S_ISVTX;

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// True when the open directory fd is the run's temporary directory or lies below it, comparing
// whole path components of the real paths.
bool InTempDir(int fd) {
  if (!temp_made) return false;
  struct stat st;
  if (lstat(temp_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != temp_dev ||
      st.st_ino != temp_ino)
    return false;
  char root[PATH_MAX];
  if (!realpath(temp_dir.c_str(), root)) return false;
  char self[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t len = readlink(link.c_str(), self, sizeof self - 1);
  if (len < 0) return false;
  self[len] = '\0';
  std::string r = root, p = self;
  return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

// Empties the open directory fd (which it closes): subdirectories by recursion, files and links
// only when inside is true. Links are removed as links, never followed.
void DeleteTreeAt(int fd, bool inside) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  int dfd = dirfd(dir);
  for (const auto& name : names) {
    struct stat st;
    if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      int sub = openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      DeleteTreeAt(sub, inside);
      unlinkat(dfd, name.c_str(), AT_REMOVEDIR);
    } else if (inside) {
      unlinkat(dfd, name.c_str(), 0);
    }
  }
  closedir(dir);
}

// "cv_ttt_" and the decimal number of a run's folder.
bool IsTempDirName(const std::string& name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (name.compare(0, prefix, kTempPrefix) != 0) return false;
  const std::string digits = name.substr(prefix);
  return !digits.empty() && digits.size() <= 5 &&
         digits.find_first_not_of("0123456789") == std::string::npos;
}

// Removes the entry name of the open folder base when it is the folder of a run of this user's
// that has ended without removing it: marked as locked by its run, and the lock free.
void RemoveIfEnded(int base, const std::string& name) {
  struct stat st;
  if (fstatat(base, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != geteuid() || !(st.st_mode & kLockedMark))
    return;
  const int fd = openat(base, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened;
  if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    const int contents = dup(fd);  // emptied through its own descriptor; fd keeps the lock
    if (contents >= 0) DeleteTreeAt(contents, true);
    unlinkat(base, name.c_str(), AT_REMOVEDIR);
  }
  close(fd);
}

// The folder of the temporary directory, made when missing; a link or a file there is refused.
bool MakeTempFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st;
  return errno == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void File_InitTempDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  File_InitTempDirFrom(ec ? CurrentDirectory() : exe.parent_path().string());
}

void File_InitTempDirFrom(const std::string& exe_folder) {
  std::string base;
  std::ifstream file(Join(exe_folder, "tempdir.txt"));
  std::string line;
  if (file && std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    base = line;
  }
  if (base.empty()) {
    for (const char* name : {"TMPDIR", "temp", "tmp"}) {
      const char* value = std::getenv(name);
      if (value && *value) {
        base = value;
        break;
      }
    }
  }
  if (base.empty()) base = "/tmp";

  Random_Randomize();
  for (const std::string& folder : {base, std::string("/tmp"), CurrentDirectory()}) {
    if (!File_MakeTempDirIn(folder)) continue;
    File_RemoveEndedTempDirs(std::filesystem::path(temp_dir).parent_path().string());
    return;
  }
  UI_ShowMessage("Failed to create temp dir. This can cause serious problems with sounds, etc.");
}

void File_RemoveEndedTempDirs(const std::string& base) {
  const int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (IsTempDirName(e->d_name)) names.push_back(e->d_name);
  for (const std::string& name : names) RemoveIfEnded(dirfd(dir), name);
  closedir(dir);
}

bool File_MakeTempDirIn(const std::string& base) {
  temp_made = false;
  if (temp_lock >= 0) close(temp_lock);
  temp_lock = -1;
  // Kept absolute, so a later change of the working directory cannot move it.
  std::string folder = !base.empty() && base[0] != '/' ? Join(CurrentDirectory(), base) : base;
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);

  for (int tries = 0; tries < kMaxTries; tries++) {
    temp_dir = Join(folder, kTempPrefix + std::to_string(Random_Below(100000)));
    // Made exclusively: a name that exists in any form (even as a link) is never taken over.
    if (mkdir(temp_dir.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    int fd = open(temp_dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // Locked before it is marked as locked, so that no start-up finds it marked and free.
    const mode_t mode = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0700 | kLockedMark : 0700;
    struct stat st;
    if (fchmod(fd, mode) == 0 && fstat(fd, &st) == 0) {  // whatever the umask
      temp_dev = st.st_dev;
      temp_ino = st.st_ino;
      temp_made = true;
      Signal_RemoveOnAbort(temp_dir);
    }
    if (temp_made) {
      temp_lock = fd;
    } else {
      close(fd);
    }
    return temp_made;
  }
  return false;
}

std::string File_GetTempDir() { return temp_dir; }

bool File_IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool File_WriteTempFile(const std::string& folder, const std::string& name, const uint8_t* data,
                        size_t size) {
  if (!File_IsPlainName(name) || (!folder.empty() && !File_IsPlainName(folder))) return false;
  std::string path = temp_dir;
  if (!folder.empty()) {
    path += "/" + folder;
    if (!MakeTempFolder(path)) return false;
  }
  path += "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      ok = false;
    }
  }
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(path.c_str());
  return ok;
}

std::string File_MakeTempFileName(const std::string& extension) {
  for (int tries = 0; tries < kMaxTries; tries++) {
    std::string name = temp_dir + "/a" + std::to_string(Random_Below(100000)) + extension;
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return name;
  }
  return "";
}

void File_RemoveTempDir() {
  if (temp_dir.empty()) return;
  File_DeleteTree(temp_dir);
  Signal_KeepOnAbort(temp_dir);
  if (temp_lock >= 0) close(temp_lock);
  temp_lock = -1;
}

void File_DeleteTree(const std::string& directory) {
  std::string path = directory;
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // "link/" would follow the link
  if (path.empty()) return;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;  // not a directory, or a link to one
  DeleteTreeAt(fd, InTempDir(fd));
  rmdir(path.c_str());  // fails silently when something is left
}

bool File_ShellOpen(const std::string& file, const std::string&, const std::string& directory) {
  return Shell_Open(file, directory);
}

bool File_RunProgram(const std::string& program, const std::string& arguments,
                     const std::string& directory, bool wait) {
  std::string line = program;
  if (line.find(' ') != std::string::npos && line[0] != '"') line = "\"" + line + "\"";
  line += " " + arguments;

  int pid = Shell_Spawn(Shell_SplitCommandLine(line), directory);
  if (pid < 0) return false;
  if (!wait) {
    Shell_Detach(pid);
    return true;
  }
  bool ended;
  do {
    ended = Shell_ChildEnded(pid);
    Support_PumpMessages();
  } while (!ended && Signal_Sleep(50));  // a signal that stops the game ends the wait
  return true;
}
