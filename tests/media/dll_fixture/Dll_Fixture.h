#pragma once
// A scratch folder holding copies of the test library (DLL_FIXTURE_FILE) under the names a test
// needs; removed with the object.
#include <stdlib.h>

#include <filesystem>
#include <string>

class DllFixtureFolder {
 public:
  DllFixtureFolder() {
    char pattern[] = "/tmp/dll_fixture_XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~DllFixtureFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  DllFixtureFolder(const DllFixtureFolder&) = delete;
  DllFixtureFolder& operator=(const DllFixtureFolder&) = delete;

  // Copies the library to path/name, making the folders on the way; returns the full path.
  std::string Add(const std::string& name) const {
    const std::filesystem::path to = std::filesystem::path(path) / name;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(DLL_FIXTURE_FILE, to,
                               std::filesystem::copy_options::overwrite_existing);
    return to.string();
  }

  std::string path;
};
