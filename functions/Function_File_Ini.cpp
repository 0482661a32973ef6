// The one open INI file: loaded whole when opened, written back after every change through a
// temporary file (a full disk or the end of the program never leaves it cut). Section and key
// names compare without regard to case. No name or value adds a line: each line break in them
// (carriage return and line feed, or either alone) is written and looked up as one space.
// Byte strings as they are: no wide-character conversion is needed. The packaged header holds
// its template bodies behind SI_IMPLEMENTATION; this is the one unit that uses it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "platform/filename/FileRead.h"
#include "platform/filename/FileWrite.h"
#include "run/Run_Secure.h"

namespace {

using Args = RValue*;

struct TIniFile {
  std::string name;  // as the game gave it
  std::string path;
  CSimpleIniA ini{false, false, false};
  bool unsaved = false;  // a change the last write-back did not store
};
// The open INI file, this file's own: only the ini_ built-ins below reach it.
std::unique_ptr<TIniFile> File_IniFile;

bool WriteBack(TIniFile& file) {
  std::string text;
  file.unsaved = file.ini.Save(text, false) < 0 || !File_WriteWhole(file.path, text);
  return !file.unsaved;
}

// The text with every line break made one space.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the pair is one break
    out += c == '\r' || c == '\n' ? ' ' : c;
  }
  return out;
}
// A section or key name of an argument, as the file holds it.
std::string Name(const RValue& arg) { return OneLine(Arg_Text(arg)); }

void CloseIni() {
  if (File_IniFile && File_IniFile->unsaved) WriteBack(*File_IniFile);
  File_IniFile.reset();
}

// The general number format: up to 15 significant digits, fixed notation from 0.00001 up to
// 15 integer digits, else a mantissa and "E" with the exponent ("1.5E-7", "1E20"); "INF",
// "-INF" and "NAN" for what is not a number.
std::string FormatGeneral(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = x < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent < 0)
    return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

// The open INI file, or nullptr after reporting message.
TIniFile* Open(RValue& r, const char* message) {
  if (!File_IniFile) Function_Error(r, message);
  return File_IniFile.get();
}

// The open INI file for a change: refused in secure mode when its name has a path.
TIniFile* ForChange(RValue& r, const char* message) {
  TIniFile* file = Open(r, message);
  if (file && File_SecureRefuses(r, Run_SecureWriteRefused(file->name),
                                 "In secure mode you cannot write file " + file->name))
    return nullptr;
  return file;
}

void Changed(TIniFile& file, RValue& r) {
  if (!WriteBack(file)) Function_Error(r, "Error writing to file.");
}

constexpr const char* kRead = "Trying to read from undefined INI file";
constexpr const char* kWrite = "Trying to write to undefined INI file";
constexpr const char* kChange = "Trying to change undefined INI file";

void Ini_Open(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CloseIni();
  auto file = std::make_unique<TIniFile>();
  file->name = Arg_Text(a[0]);
  file->path = File_GamePath(file->name);
  file->ini.SetSpaces(false);  // "key=value"
  // A missing or unreadable file, or a folder, is an empty INI file. One larger than a text file
  // may be is not opened, so that nothing written later replaces what it holds.
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(file->path, error);
  if (regular && std::filesystem::file_size(file->path, error) > File_LargestText) return;
  std::string text;
  if (regular && File_ReadWhole(file->path, File_LargestText, text)) file->ini.LoadData(text);
  File_IniFile = std::move(file);
}

void Ini_Close(CInstance*, CInstance*, int32_t, Args, RValue&) { CloseIni(); }

void Ini_ReadString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = Open(r, kRead);
  if (!file) return;
  Result_Text(r,
              file->ini.GetValue(Name(a[0]).c_str(), Name(a[1]).c_str(), Arg_Text(a[2]).c_str()));
}

void Ini_ReadReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = Open(r, kRead);
  if (!file) return;
  std::string fallback = FormatGeneral(Arg_Real(a[2]));
  Result_Real(r, File_IniTextToReal(
                     file->ini.GetValue(Name(a[0]).c_str(), Name(a[1]).c_str(), fallback.c_str())));
}

void Ini_WriteString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = ForChange(r, kWrite);
  if (!file) return;
  file->ini.SetValue(Name(a[0]).c_str(), Name(a[1]).c_str(), OneLine(Arg_Text(a[2])).c_str());
  Changed(*file, r);
}

void Ini_WriteReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = ForChange(r, kWrite);
  if (!file) return;
  file->ini.SetValue(Name(a[0]).c_str(), Name(a[1]).c_str(), FormatGeneral(Arg_Real(a[2])).c_str());
  Changed(*file, r);
}

void Ini_KeyExists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TIniFile* file = Open(r, kRead))
    Result_Bool(r, file->ini.GetValue(Name(a[0]).c_str(), Name(a[1]).c_str()) != nullptr);
}

void Ini_SectionExists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (TIniFile* file = Open(r, kRead))
    Result_Bool(r, file->ini.GetSectionSize(Name(a[0]).c_str()) >= 0);
}

void Ini_KeyDelete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = ForChange(r, kChange);
  if (!file) return;
  file->ini.Delete(Name(a[0]).c_str(), Name(a[1]).c_str());
  Changed(*file, r);
}

void Ini_SectionDelete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  TIniFile* file = ForChange(r, kChange);
  if (!file) return;
  file->ini.Delete(Name(a[0]).c_str(), nullptr);
  Changed(*file, r);
}

}  // namespace

double File_IniTextToReal(const std::string& text) {
  // The mantissa's digits as a whole number with the count of those after the point, so that
  // the value is scaled once and "0.75" reads as the nearest real.
  double m = 0, s = 1, e = 0, t = 1;
  int decimals = 0;
  bool point = false, exponent = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (point || exponent) break;
      point = true;
    } else if (c == 'E' || c == 'e') {
      if (exponent) break;
      exponent = true;
    } else if (c == '-') {
      (exponent ? t : s) = -(exponent ? t : s);
    } else if (c >= '0' && c <= '9') {
      int d = c - '0';
      if (exponent) {
        e = e * 10 + d;
      } else if (!point || m < 1e18) {  // later decimals are beyond a real's precision
        m = m * 10 + d;
        if (point) decimals++;
      }
    } else {
      break;
    }
  }
  if (m == 0) return 0;
  double power = e * t - decimals;
  double value = power < 0 ? m / std::pow(10.0, -power) : m * std::pow(10.0, power);
  return Code_Operator_Checked(s * value, m, e);
}

void Function_File_RegisterIni() {
  Code_Function_Add("ini_open", Ini_Open, 1);
  Code_Function_Add("ini_close", Ini_Close, 0);
  Code_Function_Add("ini_read_string", Ini_ReadString, 3);
  Code_Function_Add("ini_read_real", Ini_ReadReal, 3);
  Code_Function_Add("ini_write_string", Ini_WriteString, 3);
  Code_Function_Add("ini_write_real", Ini_WriteReal, 3);
  Code_Function_Add("ini_key_exists", Ini_KeyExists, 2);
  Code_Function_Add("ini_section_exists", Ini_SectionExists, 1);
  Code_Function_Add("ini_key_delete", Ini_KeyDelete, 2);
  Code_Function_Add("ini_section_delete", Ini_SectionDelete, 1);
}
