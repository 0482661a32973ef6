#pragma once
// Extension packages: files (outside libraries, script files, other files) with the functions and
// constants they add to the game. At load a package unpacks its files into a folder of the
// temporary directory and takes the code of its script functions from its script files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

inline constexpr int32_t Extension_RecordVersion = 700;

// File kinds.
enum : int32_t { ekLibrary = 1, ekScript = 2, ekNoData = 3, ekOther = 4 };
// Argument and result types.
enum : int32_t { etString = 1, etReal = 2 };
// A function of more than this many arguments takes reals only.
inline constexpr int32_t Extension_MaxTypedArgs = 4;
// The call convention of a library function that means C; every other value is the standard one.
inline constexpr int32_t Extension_CdeclKind = 12;

// One "#define <name>" section of a script file: the body is the lines up to the next section,
// joined with carriage return and line feed; line is the index of its first line in the file.
struct RScriptSection {
  std::string name;
  size_t line = 0;
  std::string body;
};
// The sections in file order; text before the first belongs to none. A carriage return, a line
// feed or both end a line.
std::vector<RScriptSection> Extension_ScriptSections(const std::string& text);

class CExtensionConstant {
 public:
  bool LoadFromExeStream(CStream& str);
  void SaveToExeStream(CStream& str) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);

  std::string s_name;
  std::string s_value;  // an expression text
};

class CExtensionFunction {
 public:
  void Clear();
  bool LoadFromExeStream(CStream& str);
  void SaveToExeStream(CStream& str) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // The type of argument 0..15; 2 (real) for any other index.
  int32_t ArgTypeAt(int32_t index) const;

  std::string s_name;     // the name the game uses
  std::string s_extname;  // the name inside the file
  int32_t s_kind = 0;     // library functions: Extension_CdeclKind or the standard convention
  int32_t s_id = 0;
  int32_t s_argcount = -1;  // -1: any number
  std::array<int32_t, 17> s_argtype{};
  int32_t s_returntype = etReal;
  std::string s_script;  // a script function's code until it is compiled

  CExtensionFunction() { Clear(); }
};

class CExtensionFile {
 public:
  bool LoadFromExeStream(CStream& str);
  void SaveToExeStream(CStream& str) const;
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // nullptr when none.
  CExtensionFunction* FunctionFindName(const std::string& fname);
  CExtensionFunction* FunctionFindId(int32_t id);
  CExtensionConstant* ConstantFindName(const std::string& fname);
  // Gives each function the body of the "#define <external name>" section of a script file's
  // text; every function's script is emptied first, and only script files have sections.
  void CreateScripts(const std::string& text);

  std::string s_filename;
  int32_t s_kind = ekOther;
  std::string s_init;   // initialization function, empty for none
  std::string s_final;  // finalization function, empty for none
  std::vector<CExtensionFunction> s_functions;
  std::vector<CExtensionConstant> s_constants;
};

class CExtensionPackage {
 public:
  CExtensionPackage() { Clear(); }
  void Clear();
  // Reads the package record and its data block: the library and other files are written into
  // the package's folder of the temporary directory, the script files become the functions'
  // scripts. False for a wrong version, a folder or file name that is no plain name, or a file
  // that cannot be written.
  bool LoadFromExeStream(CStream& str);
  // The writer's side: contents holds each file's bytes in file order (those of files without
  // data are not used); the data block is enciphered with key.
  void SaveToExeStream(CStream& str, const std::vector<std::string>& contents, int32_t key) const;
  // The fields of the package record before its data block.
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // The first match over the files in order; nullptr when none.
  CExtensionFunction* FunctionFindName(const std::string& fname);
  CExtensionFunction* FunctionFindId(int32_t id);
  CExtensionConstant* ConstantFindName(const std::string& fname);

  std::string s_name;
  std::string s_folder;  // in the temporary directory
  std::vector<CExtensionFile> s_includes;
};
