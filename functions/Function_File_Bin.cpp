// Binary files: 32 slots of byte-addressed files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>

#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"

namespace {

using Args = RValue*;

// The highest slot number a script can hold. The arrays have one element more, so a slot number is
// used directly as the index.
constexpr int kSlots = 32;

// The position is kept here and passed with each read and write; the descriptor's own offset plays
// no part.
struct TBinFile {
  int fd = -1;
  int64_t position = 0;
};

// The open binary files, this file's own: only the file_bin_ built-ins below reach them by slot.
std::array<TBinFile, kSlots + 1> File_BinFiles;  // slot 0 is never used
// This flag alone decides whether a slot is in use; descriptor and position mean something only
// while it is true.
std::array<bool, kSlots + 1> File_BinOpen{};

// The open slot named by the argument, or nullptr after reporting message.
TBinFile* OpenSlot(const RValue& arg, RValue& r, const char* message = "File is not opened.") {
  int32_t slot = Arg_Int(arg);
  // The range is tested before the array is indexed, so 0, 33 or a negative number is reported
  // like a closed slot.
  if (slot >= 1 && slot <= kSlots && File_BinOpen[slot]) return &File_BinFiles[slot];
  Function_Error(r, message);
  return nullptr;
}

// A failed or refused open reports and leaves the result -1.
void Bin_Open(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  auto fail = [&r](const std::string& message) {
    Function_Error(r, message);
    Result_Real(r, -1);
  };
  // Takes the lowest free slot: with 1 and 3 open the next file gets 2. With all 32 open the
  // search stops at 33.
  int slot = 1;
  while (slot <= kSlots && File_BinOpen[slot]) slot++;
  if (slot > kSlots) return fail("Cannot open another file (maximum exceeded).");
  const std::string& name = Arg_Text(a[0]);
  const int32_t mode = Arg_Int(a[1]);
  std::string path = File_GamePath(name);
  struct stat st;
  // Opening creates a missing file, so even reading one with a path that is not there is a write.
  const bool writes = mode != 0 || stat(path.c_str(), &st) != 0;
  // In secure mode, mode 0 on an existing file skips this test, while a missing file or another
  // mode goes through it.
  if (writes && Run_SecureWriteRefused(name))
    return fail("In secure mode you cannot write file " + name);
  // Any mode other than 0 and 1 opens for both reading and writing.
  const int access = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  // There is no O_TRUNC, so existing content survives opening. O_CLOEXEC keeps the descriptor out
  // of programs the game starts.
  int fd = open(path.c_str(), access | O_CREAT | O_CLOEXEC, 0666);
  // A directory, or a file that cannot be examined, is closed again and made to look like a failed
  // open, so one message covers all of them.
  if (fd >= 0 && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) return fail("Error opening binary file.");
  File_BinFiles[slot] = {fd, 0};
  // The slot is marked only after every check has passed; a failed open uses up none.
  File_BinOpen[slot] = true;
  Result_Real(r, slot);
}

void Bin_Rewrite(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r, "Trying to rewrite unopened file.");
  if (!f) return;
  if (ftruncate(f->fd, 0) != 0) return Function_Error(r, "Error rewriting file.");
  // ftruncate does not touch the position. Left at 10, the next byte would be written there, after
  // ten zero bytes.
  f->position = 0;
}

void Bin_Close(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r, "Trying to close unopened file.");
  if (!f) return;
  // The slot is given up before closing, so it is free again even when close reports an error, and
  // the descriptor is not closed twice.
  File_BinOpen[Arg_Int(a[0])] = false;
  int fd = f->fd;
  f->fd = -1;
  if (close(fd) != 0) Function_Error(r, "Error closing file.");
}

void Bin_Position(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TBinFile* f = OpenSlot(a[0], r)) Result_Real(r, static_cast<double>(f->position));
}

void Bin_Size(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r);
  if (!f) return;
  struct stat st;
  // Asked from the file each time, so bytes just written are counted.
  if (fstat(f->fd, &st) != 0) return Function_Error(r, "Error retrieving file size.");
  Result_Real(r, static_cast<double>(st.st_size));
}

void Bin_Seek(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r);
  if (!f) return;
  // Positions are 64-bit: a real holds every byte position of a file exactly up to 2^53.
  const double position = std::nearbyint(Arg_Real(a[1]));
  // Written as a negation so that NaN fails too. The upper limit is 2^63, the first value that no
  // longer fits int64_t. A position past the end is accepted: reading there fails, while writing
  // fills the gap with zeros.
  if (!(position >= 0 && position < 9.2233720368547758e18))
    return Function_Error(r, "Error seeking.");
  f->position = static_cast<int64_t>(position);
}

void Bin_ReadByte(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r);
  if (!f) return;
  uint8_t byte;
  // At the end of the file pread gives 0 bytes, which is reported like any other failure, and the
  // position stays where it was.
  if (pread(f->fd, &byte, 1, f->position) != 1) return Function_Error(r, "Error reading byte.");
  f->position++;
  Result_Real(r, byte);
}

void Bin_WriteByte(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TBinFile* f = OpenSlot(a[0], r);
  if (!f) return;
  // Only the low 8 bits are kept: 256 writes 0 and -1 writes 255.
  uint8_t byte = static_cast<uint8_t>(Arg_Int(a[1]));
  // A file opened with mode 0 fails here, and the position advances only after a successful write.
  if (pwrite(f->fd, &byte, 1, f->position) != 1) return Function_Error(r, "Error writing byte.");
  f->position++;
}

}  // namespace

void File_ClearBinSlots() {
  for (int slot = 0; slot <= kSlots; slot++) {
    // The flag is tested first because a slot that was never opened has no descriptor to close.
    // Files still open when the module is registered again are closed here.
    if (File_BinOpen[slot]) close(File_BinFiles[slot].fd);
    File_BinFiles[slot] = {};
    File_BinOpen[slot] = false;
  }
}

void Function_File_RegisterBin() {
  Code_Function_Add("file_bin_open", Bin_Open, 2);
  Code_Function_Add("file_bin_rewrite", Bin_Rewrite, 1);
  Code_Function_Add("file_bin_close", Bin_Close, 1);
  Code_Function_Add("file_bin_position", Bin_Position, 1);
  Code_Function_Add("file_bin_size", Bin_Size, 1);
  Code_Function_Add("file_bin_seek", Bin_Seek, 2);
  Code_Function_Add("file_bin_read_byte", Bin_ReadByte, 1);
  Code_Function_Add("file_bin_write_byte", Bin_WriteByte, 2);
}
