#pragma once
// Outside libraries: opening them by file name, looking up their functions, and calling those
// with up to 16 arguments, each a double or a zero-terminated string, for a double or a string.
//
// Calling convention: this platform (x86-64) has one C calling convention. The two call types
// games name, cdecl and stdcall, differ only on 32-bit x86 (in who removes the arguments from
// the stack); here both are that one convention, so a call never depends on its call type.
#include <cstdint>
#include <memory>
#include <string>

using LibraryHandle = void*;  // nullptr: no library

// Opens a library with everything bound now and its symbols kept to itself. A relative name is
// taken from base_folder (made absolute; an empty base opens no relative name), so a bare name is
// never searched for in the current directory or the system's library path. A name ending in
// ".dll" (any case) is tried as it is, then with ".so" in place of ".dll", then as "lib" + its
// stem + ".so" in the same folder. Each path is found as game file names are (File_GamePath: a
// backslash separates folders, letter case is ignored where the path does not exist as written).
// nullptr when none opens.
LibraryHandle Library_Open(const std::string& name, const std::string& base_folder);
// Closes what Library_Open opened (nullptr is ignored).
void Library_Close(LibraryHandle library);
// The entry point of an exported function, nullptr when the library has none of that name.
void* Library_Symbol(LibraryHandle library, const std::string& name);

constexpr int32_t kLibrary_MaxArgs = 16;
enum : int32_t { kLibrary_Real = 0, kLibrary_Text = 1 };  // kinds of arguments and results

// One argument or result, read as its kind says.
union RLibraryValue {
  double real;
  const char* text;
};

// The shape of a call (argument kinds and result kind), prepared once and used for every call.
class CLibraryCall {
 public:
  CLibraryCall();
  ~CLibraryCall();
  CLibraryCall(CLibraryCall&&) noexcept;
  CLibraryCall& operator=(CLibraryCall&&) noexcept;

  // argkinds holds argnumb kinds; anything but kLibrary_Text is a real, and the same for the
  // result. False for a count outside 0..kLibrary_MaxArgs.
  bool Prepare(int32_t argnumb, const int32_t* argkinds, int32_t resultkind);
  bool Prepared() const { return c_shape != nullptr; }
  // Calls entry with args[0 .. argnumb - 1]; allocates nothing. Only after a successful Prepare.
  RLibraryValue Call(void* entry, const RLibraryValue* args) const;

 private:
  struct RShape;
  std::unique_ptr<RShape> c_shape;
};
