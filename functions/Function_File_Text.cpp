// Text files: 32 slots for the file_text_ built-ins and the single file of the file_ built-ins.
// Bytes are read and written unchanged; every write goes to the file before the built-in returns.
// A read ends with its error past a line of 64 MiB, so that no file (not even a device without
// end) makes one read take more.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "platform/signal/Signal.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"

namespace {

using Args = RValue*;

constexpr int kSlots = 32;
constexpr int kEnd = -1;    // Peek at the end of the file
constexpr int kError = -2;  // Peek after a failed read
constexpr size_t kLongestLine = size_t{64} << 20;

enum TTextState { tsClosed = 0, tsReading = 1, tsWriting = 2 };

class TTextFile {
 public:
  bool Open(const std::string& path, int flags) {
    fd_ = open(path.c_str(), flags | O_CLOEXEC, 0666);
    struct stat st;
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
      Close();
      errno = EISDIR;
    }
    buffer_.clear();
    at_ = 0;
    return fd_ >= 0;
  }
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }
  // The next byte without consuming it, kEnd or kError.
  int Peek() {
    if (at_ == buffer_.size()) {
      if (Signal_Stopping()) return kError;  // a signal stops the game: the read ends here
      buffer_.resize(65536);
      ssize_t n;
      do n = read(fd_, buffer_.data(), buffer_.size());
      while (n < 0 && errno == EINTR && !Signal_Stopping());
      buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
      at_ = 0;
      if (n <= 0) return n == 0 ? kEnd : kError;
    }
    return static_cast<unsigned char>(buffer_[at_]);
  }
  void Skip() { at_++; }
  // Moves to the next line break (or the end), appending what it passes to out when given;
  // false on a read error or a line past kLongestLine.
  bool ToLineEnd(std::string* out) {
    for (size_t taken = 0;;) {
      const int c = Peek();
      if (c < 0) return c == kEnd;
      const char* from = buffer_.data() + at_;
      const char* end = buffer_.data() + buffer_.size();
      const char* stop = std::find_if(from, end, [](char x) { return x == '\r' || x == '\n'; });
      const size_t n = static_cast<size_t>(stop - from);
      if (n > kLongestLine - taken) return false;
      if (out) out->append(from, n);
      taken += n;
      at_ += n;
      if (stop != end) return true;
    }
  }
  bool AtLineEnd() {
    int c = Peek();
    return c == '\r' || c == '\n' || c < 0;
  }
  bool Write(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::vector<char> buffer_;
  size_t at_ = 0;
};

// Slots 1..32 of the file_text_ built-ins; slot 0 is the single file. This file's own: only the
// built-ins below reach them by slot.
std::array<TTextFile, kSlots + 1> File_TextFiles;
std::array<int32_t, kSlots + 1> File_TextState{};

// The messages of one family of built-ins.
struct TTextMessages {
  const char* not_reading;
  const char* not_reading_eof;
  const char* not_writing;
};
constexpr TTextMessages kSlotMessages{"File is not opened for reading.",
                                      "File is not opened for reading.",
                                      "File is not opened for writing."};
constexpr TTextMessages kSingleMessages{"File not opened for reading.",
                                        "File is not opened for reading.",
                                        "File not opened for writing."};

// The file in slot when its state is wanted, else nullptr after reporting message.
TTextFile* InState(int32_t slot, int32_t wanted, RValue& r, const char* message) {
  if (slot >= 0 && slot <= kSlots && File_TextState[slot] == wanted) return &File_TextFiles[slot];
  Function_Error(r, message);
  return nullptr;
}

// The characters up to the end of the line; the line break stays.
bool ReadString(TTextFile& f, std::string& out) { return f.ToLineEnd(&out); }

// Skips the rest of the line and its break (CR LF, LF or CR).
bool ReadLine(TTextFile& f) {
  if (!f.ToLineEnd(nullptr)) return false;
  int c = f.Peek();
  if (c == '\r') {
    f.Skip();
    c = f.Peek();
  }
  if (c == '\n') f.Skip();
  return c != kError;
}

// The text-number reader: optional blanks and minus signs, digits, one decimal mark (full stop
// or comma), more digits; the first other character ends the number and is consumed. No exponent.
// The digits are gathered as a whole number and divided once, so 0.7 reads as the nearest real.
bool ReadReal(TTextFile& f, double& value) {
  double digits = 0, sign = 1, scale = 1;
  bool fraction = false, digit = false;
  int c;
  for (size_t taken = 0; (c = f.Peek()) >= 0 && c != '\r' && c != '\n'; taken++) {
    if (taken == kLongestLine) {
      c = kError;
      break;
    }
    f.Skip();
    if ((c == ' ' || c == '\t') && !digit) continue;
    if (c == '-' && !digit) {
      sign = -1;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (!fraction || digits < 1e18) {  // later decimals are beyond a real's precision
        digits = digits * 10 + (c - '0');
        if (fraction) scale *= 10;
      }
    } else if ((c == '.' || c == ',') && !fraction) {
      fraction = true;
      digit = false;
    } else {
      break;
    }
  }
  value = Code_Operator_Checked(sign * (digits / scale), digits, scale);
  return c != kError;
}

// The text-number format: a space, a minus for negatives, the integer part, and when the
// fraction's millionths are not 0 a full stop and exactly six digits (the rest is dropped).
std::string FormatReal(double x) {
  std::string out = x >= 0 ? " " : " -";
  x = std::fabs(x);
  double whole = std::floor(x);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  out += buf;
  double millionths = std::floor((x - whole) * 1000000.0);
  if (millionths != 0) {
    std::snprintf(buf, sizeof buf, ".%06.0f", millionths);
    out += buf;
  }
  return out;
}

int FreeSlot() {
  int slot = 1;
  while (slot <= kSlots && File_TextState[slot] != tsClosed) slot++;
  return slot;
}

// Opens name in slot; the kind is 'r' read, 'w' write, 'a' append. A missing file to read is
// not reported; refusals and failures are.
enum class TOpen { Done, Missing, Refused, Failed };
TOpen OpenText(int slot, const std::string& name, char kind, RValue& r) {
  if (kind != 'r') {
    std::string refusal = kind == 'w' ? "In secure mode you cannot write file " + name
                                      : "In secure mode you cannot append to file " + name;
    if (File_SecureRefuses(r, Run_SecureWriteRefused(name), refusal)) return TOpen::Refused;
  }
  std::string path = File_GamePath(name);
  const int flags = kind == 'r'   ? O_RDONLY
                    : kind == 'w' ? O_WRONLY | O_CREAT | O_TRUNC
                                  : O_WRONLY | O_CREAT | O_APPEND;
  if (!File_TextFiles[slot].Open(path, flags)) {
    if (kind == 'r' && errno == ENOENT) return TOpen::Missing;
    Function_Error(r, kind == 'r'   ? "Error opening file for reading."
                      : kind == 'w' ? "Error opening file for writing."
                                    : "Error opening file for appending.");
    return TOpen::Failed;
  }
  File_TextState[slot] = kind == 'r' ? tsReading : tsWriting;
  return TOpen::Done;
}

void WriteText(TTextFile& f, const std::string& text, RValue& r) {
  if (!f.Write(text)) Function_Error(r, "Error writing to file.");
}

// Handlers shared by both families: F is the slot of the call, M its messages.
using TSlotOf = int32_t (*)(Args a);
int32_t SlotArg(Args a) {
  int32_t slot = Arg_Int(a[0]);
  return slot >= 1 && slot <= kSlots ? slot : -1;
}
int32_t SingleSlot(Args) { return 0; }
// The text argument of a write: after the slot, or first for the single file.
template <TSlotOf F>
const RValue& WriteArg(Args a) {
  return a[F == SingleSlot ? 0 : 1];
}

template <TSlotOf F, const TTextMessages& M>
void Text_ReadString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TTextFile* f = InState(F(a), tsReading, r, M.not_reading);
  std::string text;
  if (!f) return;
  if (!ReadString(*f, text)) return Function_Error(r, "Error reading string.");
  Result_Text(r, std::move(text));
}
template <TSlotOf F, const TTextMessages& M>
void Text_ReadReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TTextFile* f = InState(F(a), tsReading, r, M.not_reading);
  if (!f) return;
  double value;
  bool ok = ReadReal(*f, value);
  if (!ok) Function_Error(r, "Error reading real.");
  Result_Real(r, value);
}
template <TSlotOf F, const TTextMessages& M>
void Text_ReadLn(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TTextFile* f = InState(F(a), tsReading, r, M.not_reading);
  if (f && !ReadLine(*f)) Function_Error(r, "Error reading line.");
}
template <TSlotOf F, const TTextMessages& M>
void Text_Eof(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TTextFile* f = InState(F(a), tsReading, r, M.not_reading_eof)) Result_Bool(r, f->Peek() < 0);
}
template <TSlotOf F, const TTextMessages& M>
void Text_Eoln(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TTextFile* f = InState(F(a), tsReading, r, M.not_reading_eof)) Result_Bool(r, f->AtLineEnd());
}
template <TSlotOf F, const TTextMessages& M>
void Text_WriteString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TTextFile* f = InState(F(a), tsWriting, r, M.not_writing))
    WriteText(*f, Arg_Text(WriteArg<F>(a)), r);
}
template <TSlotOf F, const TTextMessages& M>
void Text_WriteReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TTextFile* f = InState(F(a), tsWriting, r, M.not_writing))
    WriteText(*f, FormatReal(Arg_Real(WriteArg<F>(a))), r);
}
template <TSlotOf F, const TTextMessages& M>
void Text_WriteLn(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TTextFile* f = InState(F(a), tsWriting, r, M.not_writing)) WriteText(*f, "\r\n", r);
}

// file_text_open_read, _write, _append: the lowest free slot, or -1.
template <char Kind>
void Text_Open(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int slot = FreeSlot();
  if (slot > kSlots)
    Function_Error(r, "Cannot open another file (maximum exceeded).");
  else if (OpenText(slot, Arg_Text(a[0]), Kind, r) == TOpen::Done)
    return Result_Real(r, slot);
  Result_Real(r, -1);
}

void Text_Close(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int32_t slot = Arg_Int(a[0]);
  if (slot < 1 || slot > kSlots) return Function_Error(r, "Trying to close unexisting text file.");
  if (File_TextState[slot] == tsClosed) return;
  File_TextState[slot] = tsClosed;
  if (!File_TextFiles[slot].Close()) Function_Error(r, "Error closing file.");
}

// The single file: closing before a new open reports nothing.
template <char Kind>
void Single_Open(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (File_TextState[0] != tsClosed) File_TextFiles[0].Close();
  File_TextState[0] = tsClosed;
  OpenText(0, Arg_Text(a[0]), Kind, r);
}

void Single_Close(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  if (File_TextState[0] == tsClosed) return;
  File_TextState[0] = tsClosed;
  if (!File_TextFiles[0].Close()) Function_Error(r, "Error closing file.");
}

}  // namespace

void File_ClearTextSlots() {
  for (int slot = 0; slot <= kSlots; slot++) {
    if (File_TextState[slot] != tsClosed) File_TextFiles[slot].Close();
    File_TextState[slot] = tsClosed;
  }
}

void Function_File_RegisterText() {
  Code_Function_Add("file_text_open_read", Text_Open<'r'>, 1);
  Code_Function_Add("file_text_open_write", Text_Open<'w'>, 1);
  Code_Function_Add("file_text_open_append", Text_Open<'a'>, 1);
  Code_Function_Add("file_text_close", Text_Close, 1);
  Code_Function_Add("file_text_read_string", Text_ReadString<SlotArg, kSlotMessages>, 1);
  Code_Function_Add("file_text_read_real", Text_ReadReal<SlotArg, kSlotMessages>, 1);
  Code_Function_Add("file_text_readln", Text_ReadLn<SlotArg, kSlotMessages>, 1);
  Code_Function_Add("file_text_eof", Text_Eof<SlotArg, kSlotMessages>, 1);
  Code_Function_Add("file_text_eoln", Text_Eoln<SlotArg, kSlotMessages>, 1);
  Code_Function_Add("file_text_write_string", Text_WriteString<SlotArg, kSlotMessages>, 2);
  Code_Function_Add("file_text_write_real", Text_WriteReal<SlotArg, kSlotMessages>, 2);
  Code_Function_Add("file_text_writeln", Text_WriteLn<SlotArg, kSlotMessages>, 1);

  Code_Function_Add("file_open_read", Single_Open<'r'>, 1);
  Code_Function_Add("file_open_write", Single_Open<'w'>, 1);
  Code_Function_Add("file_open_append", Single_Open<'a'>, 1);
  Code_Function_Add("file_close", Single_Close, 0);
  Code_Function_Add("file_read_string", Text_ReadString<SingleSlot, kSingleMessages>, 0);
  Code_Function_Add("file_read_real", Text_ReadReal<SingleSlot, kSingleMessages>, 0);
  Code_Function_Add("file_readln", Text_ReadLn<SingleSlot, kSingleMessages>, 0);
  Code_Function_Add("file_eof", Text_Eof<SingleSlot, kSingleMessages>, 0);
  Code_Function_Add("file_eoln", Text_Eoln<SingleSlot, kSingleMessages>, 0);
  Code_Function_Add("file_write_string", Text_WriteString<SingleSlot, kSingleMessages>, 1);
  Code_Function_Add("file_write_real", Text_WriteReal<SingleSlot, kSingleMessages>, 1);
  Code_Function_Add("file_writeln", Text_WriteLn<SingleSlot, kSingleMessages>, 0);
}
