/*
 * Opens shared libraries by trying candidate paths in turn, and looks up their symbols. A name is
 * first made absolute, then each candidate goes through the game's file lookup to dlopen. A
 * counter rises with each successful open and falls with each close, so every handle should be
 * closed exactly once.
 */
#include "platform/dll/Library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dll/Library_Testing.h"
#include "platform/filename/GamePath.h"

namespace fs = std::filesystem;

namespace {

int32_t open_count = 0;

bool EndsWithDll(const std::string& name) {
  static constexpr char kDll[] = ".dll";
  constexpr size_t n = sizeof kDll - 1;
  // The length test must come first, or name.end() - n would point before the string.
  return name.size() >= n && std::equal(name.end() - n, name.end(), kDll, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// The absolute path of name, or an empty path when it cannot have one.
fs::path AbsolutePath(std::string name, const std::string& base_folder) {
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path path(name);
  if (path.is_relative()) {
    if (base_folder.empty()) return {};
    std::error_code ec;
    fs::path base = fs::absolute(base_folder, ec);
    if (ec) return {};
    path = base / path;
  }
  // Resolves "." and ".." in the text alone, without touching the disk.
  return path.lexically_normal();
}

// The path is found as game file names are (letter case ignored where it does not match).
LibraryHandle OpenFile(const fs::path& path) {
  // RTLD_NOW makes an unresolved function fail the open here, not at its first call.
  LibraryHandle library = dlopen(File_GamePath(path.string()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library) open_count++;
  return library;
}

}  // namespace

LibraryHandle Library_Open(const std::string& name, const std::string& base_folder) {
  if (name.empty()) return nullptr;
  const fs::path path = AbsolutePath(name, base_folder);
  // A name ending in a separator names a folder and is refused.
  if (path.empty() || !path.has_filename()) return nullptr;
  if (LibraryHandle library = OpenFile(path)) return library;
  if (!EndsWithDll(path.filename().string())) return nullptr;
  fs::path so = path;
  // For /g/Foo.DLL the later candidates are /g/Foo.so and /g/libFoo.so.
  so.replace_extension(".so");
  if (LibraryHandle library = OpenFile(so)) return library;
  return OpenFile(path.parent_path() / ("lib" + path.stem().string() + ".so"));
}

void Library_Close(LibraryHandle library) {
  if (!library) return;
  dlclose(library);
  open_count--;
}

void* Library_Symbol(LibraryHandle library, const std::string& name) {
  if (!library || name.empty()) return nullptr;
  return dlsym(library, name.c_str());
}

int32_t Library_OpenCount() { return open_count; }
