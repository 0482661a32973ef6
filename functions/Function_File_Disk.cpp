// Free and total disk space. Linux has no drive letters: the drive of the current directory is
// the file system that holds it, drive C is the root file system, and other letters do not exist.
#include <sys/statvfs.h>

#include <cctype>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_Main.h"

namespace {

using Args = RValue*;

// The file system of the drive argument; false for a drive that does not exist.
bool DriveStats(int32_t argc, const RValue* a, struct statvfs& st) {
  const char* path = ".";
  if (argc > 0 && !Arg_Text(a[0]).empty()) {
    if (std::toupper(static_cast<unsigned char>(Arg_Text(a[0])[0])) != 'C') return false;
    path = "/";
  }
  return statvfs(path, &st) == 0;
}

void DiskFree(CInstance*, CInstance*, int32_t argc, Args a, RValue& r) {
  struct statvfs st;
  Result_Real(r, DriveStats(argc, a, st) ? static_cast<double>(st.f_bavail) * st.f_frsize : -1.0);
}

void DiskSize(CInstance*, CInstance*, int32_t argc, Args a, RValue& r) {
  struct statvfs st;
  Result_Real(r, DriveStats(argc, a, st) ? static_cast<double>(st.f_blocks) * st.f_frsize : -1.0);
}

}  // namespace

void Function_File_RegisterDisk() {
  Code_Function_Add("disk_free", DiskFree, -1);
  Code_Function_Add("disk_size", DiskSize, -1);
}
