#pragma once
// The script resource: a named piece of code the game calls like a function.
#include <cstdint>
#include <memory>
#include <string>

#include "code/Code_Main.h"

class CStream;

inline constexpr int32_t Script_RecordVersion = 800;

class CScript {
 public:
  CScript() = default;
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;
  ~CScript();

  void Clear();  // frees the code, empties the text
  // The entry record; false for a wrong version.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Compiles the text as a program, once; the compiler's result.
  bool Compile();

  std::string s_text;
  std::unique_ptr<CCode> s_code;  // null until compiled; changed only by Compile and Clear

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
};
