/*
 * Turns a file name from the game into a path: separators are changed first, and a name that then
 * exists is returned at once. Otherwise the path is rebuilt part by part, and a part that does not
 * exist is replaced by the entry FindFolded picks from the folder reached so far.
 */
#include "platform/filename/GamePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

// lstat does not follow a link, so one whose target is missing still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool SameFolded(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return fold(x) == fold(y);
  });
}

// The entry of folder whose name matches part without regard to case; empty when none.
std::string FindFolded(const std::string& folder, const std::string& part) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string best;
  while (dirent* e = readdir(dir)) {
    std::string entry = e->d_name;
    // readdir gives no set order, so the least name is kept to make the choice repeatable.
    if (SameFolded(entry, part) && (best.empty() || entry < best)) best = entry;
  }
  closedir(dir);
  return best;
}

std::string Join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  return folder.back() == '/' ? folder + part : folder + "/" + part;
}

}  // namespace

std::string File_GamePath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;

  std::string out = path[0] == '/' ? "/" : "";
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const size_t start = at;
    std::string part = path.substr(start, end - start);
    at = end + 1;
    if (part.empty()) continue;
    std::string candidate = Join(out, part);
    if (part != "." && part != ".." && !Exists(candidate)) {
      std::string found = FindFolded(out, part);
      // With only "data" on disk, "Data\New\a.txt" becomes "data/New/a.txt".
      if (found.empty()) return Join(out, path.substr(start));  // the rest as written
      candidate = Join(out, found);
    }
    out = candidate;
  }
  // The loop drops empty parts, and with them a final slash, so it is put back here.
  if (path.back() == '/' && out.back() != '/') out += '/';
  return out;
}
