/*
 * Turns a JSON list of extension packages into entries of World().Extension_Packages and puts the
 * files' bytes into desc.extension_files. GamePack_ReadExtensions starts both lists afresh and
 * takes each package through its field table, then ReadFile takes each file through its own,
 * followed by the file's functions and constants. Nested lists wait as raw JSON until the entry
 * around them is read, because checking them needs its kind and file name. One id counter and one
 * set of written names are shared by all packages. Script bodies and constant values go to
 * GamePack_DeferCode instead of being compiled during the walk.
 */
#include "tools/gamepack/GamePack_Extensions.h"

#include <filesystem>
#include <set>
#include <utility>

#include "code/Code_Constant.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/resources/Extension_Main.h"
#include "tools/gamepack/GamePack_Compile.h"

namespace {

// The refusal in Arguments spells this number out, so the two have to change together.
constexpr int32_t kMaxArgs = 16;
constexpr int32_t kStdcallKind = 11;

// One of words (numbered from first on), refused with the words listed.
int32_t Word(TAt path, TValue v, const std::vector<std::pair<const char*, int32_t>>& words) {
  std::string listed;
  for (size_t i = 0; i < words.size(); i++) {
    if (v.is_string() && v.get<std::string>() == words[i].first) return words[i].second;
    // The separator depends on the position: two words give "cdecl or stdcall", four give
    // "library, script, none or other".
    listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i].first);
  }
  throw EDescription(path, "expected " + listed);
}

int32_t ValueType(TAt path, TValue v) {
  return Word(path, v, {{"real", etReal}, {"string", etString}});
}

void CheckName(TAt path, const std::string& name, const char* what) {
  if (!Code_Constant_IsValidName(name))
    throw EDescription(path, std::string("not a valid ") + what + " name: \"" + name +
                                 "\" (letters, digits and _, not beginning with a digit)");
}

// ---- functions

void Arguments(TAt path, TValue v, CExtensionFunction& f) {
  if (v == "any") {
    // -1 marks a free number of arguments and leaves s_argtype as it was. ReadFunctions refuses it
    // for library files, since the file's kind is not known here.
    f.s_argcount = -1;
    return;
  }
  if (!v.is_array() || v.size() > kMaxArgs)
    throw EDescription(path, "expected \"any\" or a list of at most 16 argument types");
  f.s_argcount = static_cast<int32_t>(v.size());
  for (size_t i = 0; i < v.size(); i++) {
    f.s_argtype[i] = ValueType(GamePack_At(path, i), v[i]);
    // The test looks at the length of the whole list and not at i, so a string at the front of a
    // long list is refused too, under its own path.
    if (f.s_argtype[i] == etString && v.size() > Extension_MaxTypedArgs)
      throw EDescription(GamePack_At(path, i),
                         "a function of more than 4 arguments takes reals only");
  }
}

const TFieldTable<CExtensionFunction> kFunction(
    "/extensions/*/files/*/functions/*",
    {
        {"name", [](TAt p, TValue v, CExtensionFunction& f) { f.s_name = GamePack_Text(p, v); }},
        {"external",
         [](TAt p, TValue v, CExtensionFunction& f) { f.s_extname = GamePack_Text(p, v); }},
        {"calltype",
         [](TAt p, TValue v, CExtensionFunction& f) {
           f.s_kind = Word(p, v, {{"cdecl", Extension_CdeclKind}, {"stdcall", kStdcallKind}});
         }},
        {"args", Arguments},
        {"returns",
         [](TAt p, TValue v, CExtensionFunction& f) { f.s_returntype = ValueType(p, v); }},
    });

// ---- files

struct TFile {
  // Binds to an entry that already stands in the package, so the field readers fill it in place.
  // What is needed only while reading stays in this struct.
  explicit TFile(CExtensionFile& entry) : f(entry) {}
  CExtensionFile& f;
  std::string file;
  // An empty list and not JSON null, so that leaving out "functions" or "constants" passes
  // CheckListOf.
  TJson functions = TJson::array();
  TJson constants = TJson::array();
};

const TFieldTable<TFile> kFile(
    "/extensions/*/files/*",
    {
        {"file", [](TAt p, TValue v, TFile& e) { e.file = GamePack_Text(p, v); }},
        {"kind",
         [](TAt p, TValue v, TFile& e) {
           e.f.s_kind = Word(p, v,
                             {{"library", ekLibrary},
                              {"script", ekScript},
                              {"none", ekNoData},
                              {"other", ekOther}});
         }},
        {"init", [](TAt p, TValue v, TFile& e) { e.f.s_init = GamePack_Text(p, v); }},
        {"final", [](TAt p, TValue v, TFile& e) { e.f.s_final = GamePack_Text(p, v); }},
        {"functions", [](TAt, TValue v, TFile& e) { e.functions = v; }},
        {"constants", [](TAt, TValue v, TFile& e) { e.constants = v; }},
    });

const TFieldTable<CExtensionConstant> kConstant(
    "/extensions/*/files/*/constants/*",
    {
        {"name", [](TAt p, TValue v, CExtensionConstant& c) { c.s_name = GamePack_Text(p, v); }},
        {"value", [](TAt p, TValue v, CExtensionConstant& c) { c.s_value = GamePack_Text(p, v); }},
    });

void CheckListOf(TAt path, TValue v) {
  if (!v.is_array()) throw EDescription(path, "expected a list");
}

// A script function's body compiled where it stands in its file, so errors give the file's line.
void DeferScript(TAt at, const std::string& file, const std::string& text,
                 const CExtensionFunction& f) {
  const RScriptSection* found = nullptr;
  // found points into this vector, so it has to live until the body has been copied into placed.
  const std::vector<RScriptSection> sections = Extension_ScriptSections(text);
  for (const RScriptSection& s : sections)
    if (s.name == f.s_extname) found = &s;  // the later section wins
  if (!found)
    throw EDescription(at + "/name", "the script file has no \"#define " + f.s_extname + "\"",
                       file);
  // One line break for each line before the body: with found->line at 3, the body begins on the
  // fourth line of placed, where it stands in the file.
  std::string placed;
  for (size_t i = 0; i < found->line; i++) placed += "\r\n";
  placed += found->body;
  // The lambda captures copies, because at, file and the text belong to the callers and may be
  // gone when it runs.
  GamePack_DeferCode(csScripts,
                     [at, file, placed] { GamePack_CompileText(at, file, placed, false); });
}

// next_id comes from the caller and runs on over files and packages: a file with three functions
// takes 0 to 2, and the next file begins at 3.
void ReadFunctions(TAt path, TFile& e, const std::string& text, int32_t& next_id) {
  CheckListOf(path, e.functions);
  for (size_t i = 0; i < e.functions.size(); i++) {
    const std::string at = GamePack_At(path, i);
    CExtensionFunction& f = e.f.s_functions.emplace_back();
    // Set before the table is read, so a function that gives no "calltype" is cdecl.
    f.s_kind = Extension_CdeclKind;
    kFunction.Read(at, e.functions[i], f);
    CheckName(at + "/name", f.s_name, "function");
    // Has to come before DeferScript, which looks the section up by s_extname.
    if (f.s_extname.empty()) f.s_extname = f.s_name;
    f.s_id = next_id++;
    if (e.f.s_kind == ekLibrary && f.s_argcount < 0)
      throw EDescription(at + "/args", "a library function takes a list of argument types");
    if (e.f.s_kind == ekScript) DeferScript(at, e.file, text, f);
  }
}

void ReadConstants(TAt path, TFile& e) {
  CheckListOf(path, e.constants);
  for (size_t i = 0; i < e.constants.size(); i++) {
    const std::string at = GamePack_At(path, i);
    CExtensionConstant& c = e.f.s_constants.emplace_back();
    // The value of a constant that gives none; it is compiled like a written one.
    c.s_value = "0";
    kConstant.Read(at, e.constants[i], c);
    CheckName(at + "/name", c.s_name, "constant");
    // c is a reference, but capturing it by value copies the whole constant, so the step doesn't
    // depend on the entry staying where it is in s_constants.
    GamePack_DeferCode(csConstants, [at, c] {
      CCode code(c.s_value, true);
      if (!code.Compile()) GamePack_RefuseCode(at + "/value", "", c.s_value, true);
      // The name is registered by the deferred step and not while reading, and just for a value
      // that compiles to a plain constant.
      if (code.Kind() == ckConstant) Code_Constant_Add(c.s_name, code.Value());
    });
  }
}

// Compares with s_name, the name the game uses, not with the external name, and letter case
// counts.
void CheckFunctionNamed(TAt path, const CExtensionFile& file, const std::string& name) {
  for (const CExtensionFunction& f : file.s_functions)
    if (f.s_name == name) return;
  throw EDescription(path, "no function of this file is named \"" + name + "\"");
}

struct TPackage {
  explicit TPackage(CExtensionPackage& package) : p(package) {}
  CExtensionPackage& p;
  TJson files = TJson::array();
};

const TFieldTable<TPackage> kPackage(
    "/extensions/*",
    {
        {"name", [](TAt p, TValue v, TPackage& e) { e.p.s_name = GamePack_Text(p, v); }},
        {"folder",
         [](TAt p, TValue v, TPackage& e) {
           e.p.s_folder = GamePack_Text(p, v);
           if (!File_IsPlainName(e.p.s_folder))
             throw EDescription(p, "expected a plain folder name (no / or \\ or ..)");
         }},
        {"files", [](TAt, TValue v, TPackage& e) { e.files = v; }},
    });

// Files written to the same folder of the temporary directory need names of their own.
using TWritten = std::set<std::pair<std::string, std::string>>;

// The order matters: the table gives the kind and name, the kind decides whether bytes are read,
// script functions need those bytes, and "init" and "final" can be checked only once the functions
// are in.
void ReadFile(TAt at, TValue entry, const std::string& dir, CExtensionPackage& package,
              std::string& content, TWritten& written, int32_t& next_id) {
  CExtensionFile& file = package.s_includes.emplace_back();
  TFile e{file};
  kFile.Read(at, entry, e);
  if (e.file.empty()) throw EDescription(at + "/file", "a file needs a file name");
  // Folders in the path serve to find the file and are dropped from the stored name: "libs/a.dll"
  // is read from there but kept as "a.dll".
  file.s_filename = std::filesystem::path(e.file).filename().string();
  if (!File_IsPlainName(file.s_filename))
    throw EDescription(at + "/file", "expected a file's name");
  // A file of kind "none" leaves content empty, yet the caller has already made its slot, so
  // contents and s_includes stay in step.
  if (file.s_kind != ekNoData) content = GamePack_ReadFile(at + "/file", dir + "/" + e.file);
  const bool on_disk = file.s_kind == ekLibrary || file.s_kind == ekOther;
  // insert reports false when the pair is already there. "x/a.dll" and "y/a.dll" clash within one
  // folder, as both are kept as "a.dll", and so do files of two packages that share a folder.
  if (on_disk && !written.insert({package.s_folder, file.s_filename}).second)
    throw EDescription(at + "/file", "another file of the folder " + package.s_folder +
                                         " is named " + file.s_filename);
  ReadFunctions(at + "/functions", e, content, next_id);
  ReadConstants(at + "/constants", e);
  if (!file.s_init.empty()) CheckFunctionNamed(at + "/init", file, file.s_init);
  if (!file.s_final.empty()) CheckFunctionNamed(at + "/final", file, file.s_final);
}

}  // namespace

void GamePack_ReadExtensions(TAt path, TValue value, const std::string& game_dir,
                             TGameDataDesc& desc) {
  CheckListOf(path, value);
  // Cleared after the list check, so a value that is no list leaves the earlier packages in place.
  Extension_Clear();
  desc.extension_files.clear();
  TWritten written;
  int32_t next_id = 0;
  for (size_t i = 0; i < value.size(); i++) {
    const std::string at = GamePack_At(path, i);
    // The reference is used until the end of this pass; nothing called in between may add to
    // Extension_Packages.
    CExtensionPackage& package = World().Extension_Packages.emplace_back();
    package.s_name = "extension" + std::to_string(i);
    TPackage e{package};
    kPackage.Read(at, value[i], e);
    CheckListOf(at + "/files", e.files);
    // One list for each package and one string for each file, so extension_files[i][j] holds the
    // bytes of s_includes[j] of package i.
    std::vector<std::string>& contents = desc.extension_files.emplace_back();
    for (size_t j = 0; j < e.files.size(); j++)
      ReadFile(GamePack_At(at + "/files", j), e.files[j], game_dir, package,
               contents.emplace_back(), written, next_id);
  }
  // Runs last, when every function of every package is in place with its id.
  Extension_NumberFunctions();
}
