#include "runner/resources/Extension_Class.h"

#include <memory>

#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Stream.h"

namespace {

constexpr int32_t kArgTypes = 17;
constexpr int32_t kDataOffset = 5;    // the data block is enciphered from here on

// Leading and trailing spaces and control characters removed.
std::string Trim(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') first++;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') last--;
  return s.substr(first, last - first);
}

bool HasData(const CExtensionFile& file) { return file.s_kind != ekNoData; }

template <typename T>
bool LoadAll(CStream& str, std::vector<T>& items) {
  int32_t count = str.ReadInteger();
  if (count < 0) return false;
  items.clear();
  for (int32_t i = 0; i < count; i++)
    if (!items.emplace_back().LoadFromExeStream(str)) return false;
  return true;
}

template <typename T>
void SaveAll(CStream& str, const std::vector<T>& items) {
  str.WriteInteger(static_cast<int32_t>(items.size()));
  for (const T& item : items) item.SaveToExeStream(str);
}

// The lines of a text: a carriage return, a line feed or both end a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

bool IsDefine(const std::string& line) { return line.rfind("#define", 0) == 0; }

}  // namespace

std::vector<RScriptSection> Extension_ScriptSections(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<RScriptSection> sections;
  size_t i = 0;
  while (i < lines.size() && !IsDefine(lines[i])) i++;
  while (i < lines.size()) {
    RScriptSection& section = sections.emplace_back();
    section.name = Trim(lines[i].substr(7));
    section.line = ++i;
    for (; i < lines.size() && !IsDefine(lines[i]); i++) {
      if (i > section.line) section.body += "\r\n";
      section.body += lines[i];
    }
  }
  return sections;
}

bool CExtensionConstant::LoadFromExeStream(CStream& str) {
  if (str.ReadInteger() != Extension_RecordVersion) return false;
  s_name = str.ReadString();
  s_value = str.ReadString();
  return true;
}

void CExtensionConstant::SaveToExeStream(CStream& str) const {
  str.WriteInteger(Extension_RecordVersion);
  str.WriteString(s_name);
  str.WriteString(s_value);
}

void CExtensionFunction::Clear() {
  s_name.clear();
  s_extname.clear();
  s_script.clear();
  s_kind = 0;
  s_id = 0;
  s_argcount = -1;
  s_argtype.fill(etReal);
  s_returntype = etReal;
}

bool CExtensionFunction::LoadFromExeStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Extension_RecordVersion) return false;
  s_name = str.ReadString();
  s_extname = str.ReadString();
  s_kind = str.ReadInteger();
  s_id = str.ReadInteger();
  s_argcount = str.ReadInteger();
  for (int32_t& type : s_argtype) type = str.ReadInteger();
  s_returntype = str.ReadInteger();
  if (s_returntype != etString) s_returntype = etReal;
  return true;
}

void CExtensionFunction::SaveToExeStream(CStream& str) const {
  str.WriteInteger(Extension_RecordVersion);
  str.WriteString(s_name);
  str.WriteString(s_extname);
  str.WriteInteger(s_kind);
  str.WriteInteger(s_id);
  str.WriteInteger(s_argcount);
  for (int32_t type : s_argtype) str.WriteInteger(type);
  str.WriteInteger(s_returntype);
}

int32_t CExtensionFunction::ArgTypeAt(int32_t index) const {
  return index >= 0 && index < 16 ? s_argtype[static_cast<size_t>(index)] : etReal;
}

bool CExtensionFile::LoadFromExeStream(CStream& str) {
  if (str.ReadInteger() != Extension_RecordVersion) return false;
  s_filename = str.ReadString();
  s_kind = str.ReadInteger();
  s_init = str.ReadString();
  s_final = str.ReadString();
  return LoadAll(str, s_functions) && LoadAll(str, s_constants);
}

void CExtensionFile::SaveToExeStream(CStream& str) const {
  str.WriteInteger(Extension_RecordVersion);
  str.WriteString(s_filename);
  str.WriteInteger(s_kind);
  str.WriteString(s_init);
  str.WriteString(s_final);
  SaveAll(str, s_functions);
  SaveAll(str, s_constants);
}

CExtensionFunction* CExtensionFile::FunctionFindName(const std::string& fname) {
  for (CExtensionFunction& f : s_functions)
    if (f.s_name == fname) return &f;
  return nullptr;
}

CExtensionFunction* CExtensionFile::FunctionFindId(int32_t id) {
  for (CExtensionFunction& f : s_functions)
    if (f.s_id == id) return &f;
  return nullptr;
}

CExtensionConstant* CExtensionFile::ConstantFindName(const std::string& fname) {
  for (CExtensionConstant& c : s_constants)
    if (c.s_name == fname) return &c;
  return nullptr;
}

void CExtensionFile::CreateScripts(const std::string& text) {
  for (CExtensionFunction& f : s_functions) f.s_script.clear();
  if (s_kind != ekScript) return;
  for (const RScriptSection& section : Extension_ScriptSections(text))
    for (CExtensionFunction& f : s_functions)
      if (f.s_extname == section.name) f.s_script = section.body;
}

void CExtensionPackage::Clear() {
  s_name.clear();
  s_folder = "temp" + std::to_string(Random_Below(999));
  s_includes.clear();
}

bool CExtensionPackage::LoadFromExeStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Extension_RecordVersion) return false;
  s_name = str.ReadString();
  s_folder = str.ReadString();
  int32_t count = str.ReadInteger();
  if (count < 0) return false;
  for (int32_t i = 0; i < count; i++) s_includes.emplace_back().LoadFromExeStream(str);
  for (CExtensionFile& file : s_includes)
    for (CExtensionFunction& f : file.s_functions) {
      f.s_name = Trim(f.s_name);
      f.s_extname = Trim(f.s_extname);
      if (f.s_extname.empty()) f.s_extname = f.s_name;
      if (f.s_argcount > Extension_MaxTypedArgs) f.s_argtype.fill(etReal);
    }

  std::unique_ptr<CStream> block = str.ReadStream();
  const int32_t key = block->ReadInteger();
  if (block->Size() > kDataOffset) block->Decrypt(key, kDataOffset, 0);
  for (CExtensionFile& file : s_includes) {
    if (!HasData(file)) continue;
    std::unique_ptr<CStream> content = block->ReadStreamC();
    if (file.s_kind == ekScript) {
      file.CreateScripts(std::string(reinterpret_cast<const char*>(content->Memory()),
                                     static_cast<size_t>(content->Size())));
    } else if (!File_WriteTempFile(s_folder, file.s_filename, content->Memory(),
                                   static_cast<size_t>(content->Size()))) {
      return false;
    }
  }
  return true;
}

void CExtensionPackage::SaveToExeStream(CStream& str, const std::vector<std::string>& contents,
                                        int32_t key) const {
  str.WriteInteger(Extension_RecordVersion);
  str.WriteString(s_name);
  str.WriteString(s_folder);
  str.WriteInteger(static_cast<int32_t>(s_includes.size()));
  for (const CExtensionFile& file : s_includes) file.SaveToExeStream(str);
  CStream block;
  block.WriteInteger(key);
  for (size_t i = 0; i < s_includes.size(); i++) {
    if (!HasData(s_includes[i])) continue;
    CStream content;
    const std::string& bytes = i < contents.size() ? contents[i] : std::string();
    content.Write(bytes.data(), bytes.size());
    block.WriteStreamC(content);
  }
  if (block.Size() > kDataOffset) block.Encrypt(key, kDataOffset, 0);
  str.WriteStream(block);
}

CExtensionFunction* CExtensionPackage::FunctionFindName(const std::string& fname) {
  for (CExtensionFile& file : s_includes)
    if (CExtensionFunction* f = file.FunctionFindName(fname)) return f;
  return nullptr;
}

CExtensionFunction* CExtensionPackage::FunctionFindId(int32_t id) {
  for (CExtensionFile& file : s_includes)
    if (CExtensionFunction* f = file.FunctionFindId(id)) return f;
  return nullptr;
}

CExtensionConstant* CExtensionPackage::ConstantFindName(const std::string& fname) {
  for (CExtensionFile& file : s_includes)
    if (CExtensionConstant* c = file.ConstantFindName(fname)) return c;
  return nullptr;
}
