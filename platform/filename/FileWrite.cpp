#include "platform/filename/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The folder part of path: "." for a plain name.
std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The start of the temporary files' names of target: its name, kept short enough for any file
// system, and a full stop. The process's id, "-", a count and ".tmp" follow.
std::string TemporaryPrefix(const std::string& target) {
  constexpr size_t kLongestBase = 200;
  return NameOf(target).substr(0, kLongestBase) + ".";
}

// The process whose temporary file of the prefix name is, or 0 when it is none.
pid_t TemporaryOwner(const std::string& name, const std::string& prefix) {
  constexpr char kEnd[] = ".tmp";
  const size_t end = sizeof kEnd - 1;
  if (name.size() <= prefix.size() + end || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - end, end, kEnd) != 0)
    return 0;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - end);
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == middle.size() ||
      middle.find_first_not_of("0123456789-") != std::string::npos ||
      middle.find('-', dash + 1) != std::string::npos)
    return 0;
  return static_cast<pid_t>(std::stol(middle.substr(0, dash)));
}

// A new empty file beside target whose name no other writer uses (this process's id and a
// count), or -1.
int CreateTemporary(const std::string& target, unsigned mode, std::string& name) {
  static unsigned count = 0;
  const std::string start = FolderOf(target) + "/" + TemporaryPrefix(target);
  for (int attempt = 0; attempt < 100; attempt++) {
    name = start + std::to_string(getpid()) + "-" + std::to_string(++count) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;  // EEXIST: left behind by a program that was killed
  }
  return -1;
}

// Devices, pipes and the like are written as they are: they cannot be replaced.
bool WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string File_LinkTarget(const std::string& path) {
  std::string at = path;
  for (int links = 0; links < 40; links++) {  // as many as the system itself follows
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(at.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<size_t>(n) >= to.size()) break;
    to.resize(static_cast<size_t>(n));
    at = to[0] == '/' ? to : FolderOf(at) + "/" + to;
  }
  return at;
}

bool File_StaysInFolder(const std::string& path, const std::string& folder) {
  const std::string target = File_LinkTarget(path);
  const std::string name = NameOf(target);
  // "." and ".." name folders of their own; any other name is an entry of its folder.
  const std::string where = RealPath(name == "." || name == ".." ? target : FolderOf(target));
  const std::string root = RealPath(folder);
  if (where.empty() || root.empty()) return false;
  if (where == root || root == "/") return true;
  return where.size() > root.size() && where.compare(0, root.size(), root) == 0 &&
         where[root.size()] == '/';
}

bool File_WriteWhole(const std::string& path, std::string_view bytes, unsigned new_mode,
                     bool durable) {
  const std::string target = File_LinkTarget(path);
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return false;
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target, bytes);
  if (exists && access(target.c_str(), W_OK) != 0) return false;  // read-only stays as it is
  std::string temporary;
  const int fd = CreateTemporary(target, new_mode, temporary);
  if (fd < 0) return false;
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
            (!durable || fsync(fd) == 0);
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

void File_RemoveLeftTemporaries(const std::string& path) {
  const std::string target = File_LinkTarget(path);
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = opendir(FolderOf(target).c_str());
  if (!dir) return;
  std::vector<std::string> left;
  while (dirent* e = readdir(dir)) {
    const pid_t owner = TemporaryOwner(e->d_name, prefix);
    // A process that still runs (or that this user may not signal) may still be writing.
    if (owner > 0 && (owner == getpid() || (kill(owner, 0) != 0 && errno == ESRCH)))
      left.push_back(e->d_name);
  }
  for (const std::string& name : left) {
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
      unlinkat(dirfd(dir), name.c_str(), 0);
  }
  closedir(dir);
}
