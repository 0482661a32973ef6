/*
 * Splits file names into folder, drive and extension purely as text, without looking at the disk,
 * and offers the parts to game code. Most of the splitting rests on NameStart, which finds where
 * the last part begins; drives are read from the front instead. Two helpers serve other built-ins
 * as well: the caller decides whether a request deserves refusal, often with File_HasPath, and
 * File_SecureRefuses turns that into an error in secure mode only.
 */
#include "functions/Function_File_Name.h"

#include <algorithm>

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "run/World_Context.h"

namespace {

using Args = RValue*;

// Folder, drive and extension delimiters of the filename_ built-ins.
bool IsDelimiter(char c) { return c == '\\' || c == '/' || c == ':'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Index just past the last delimiter, 0 when there is none.
size_t NameStart(const std::string& name) {
  size_t i = name.size();
  while (i > 0 && !IsDelimiter(name[i - 1])) i--;
  // "C:\a\b.txt" gives 5; a name ending in a delimiter gives its full length, so its last part is
  // empty.
  return i;
}

// Index of the extension's dot, npos when the name has none.
size_t ExtStart(const std::string& name) {
  size_t dot = name.rfind('.');
  // A dot before the last part belongs to a folder: in "a.b/c" the dot is at 1 and the name starts
  // at 4, so there is no extension.
  return dot != std::string::npos && dot >= NameStart(name) ? dot : std::string::npos;
}

std::string DirOf(const std::string& name) {
  size_t i = NameStart(name);
  // Drops the closing separator unless it marks a root: "C:\dir\x" gives "C:\dir", but "C:\x"
  // keeps "C:\".
  if (i > 1 && IsSeparator(name[i - 1]) && !IsDelimiter(name[i - 2])) i--;
  return name.substr(0, i);
}

std::string DriveOf(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2);
  if (name.size() < 2 || !IsSeparator(name[0]) || !IsSeparator(name[1])) return {};
  // Two separators, the server, a separator, the share.
  size_t server_end = name.find_first_of("\\/", 2);
  if (server_end == std::string::npos) return name;
  size_t share_end = name.find_first_of("\\/", server_end + 1);
  // "\\server\share\file" gives "\\server\share".
  return share_end == std::string::npos ? name : name.substr(0, share_end);
}

void File_Name(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Arg_Text(a[0]).substr(NameStart(Arg_Text(a[0]))));
}
void File_Path(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Arg_Text(a[0]).substr(0, NameStart(Arg_Text(a[0]))));
}
void File_Dir(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, DirOf(Arg_Text(a[0])));
}
void File_Drive(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, DriveOf(Arg_Text(a[0])));
}
void File_Ext(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  size_t dot = ExtStart(name);
  Result_Text(r, dot == std::string::npos ? std::string() : name.substr(dot));
}
void File_ChangeExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  // npos is the largest size_t, so min keeps the whole name when it has no extension. The new one
  // is added as given, its dot included.
  Result_Text(r, name.substr(0, std::min(ExtStart(name), name.size())) + Arg_Text(a[1]));
}

}  // namespace

bool File_HasPath(const std::string& name) {
  return name.find_first_of("\\/") != std::string::npos;
}

bool File_SecureRefuses(RValue& result, bool refused, const std::string& message) {
  if (!World().Run_SecureMode || !refused) return false;
  Function_Error(result, message);
  return true;
}

void Function_File_RegisterNames() {
  Code_Function_Add("filename_name", File_Name, 1);
  Code_Function_Add("filename_path", File_Path, 1);
  Code_Function_Add("filename_dir", File_Dir, 1);
  Code_Function_Add("filename_drive", File_Drive, 1);
  Code_Function_Add("filename_ext", File_Ext, 1);
  Code_Function_Add("filename_change_ext", File_ChangeExt, 2);
}
