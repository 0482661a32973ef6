/*
 * Reads and writes extension packages: first the record of files, functions and constants, then a
 * data block with the files' contents. Each type has one Fields template for both directions, so
 * the stream order is written down once. After the record, LoadFromExeStream tidies the functions,
 * deciphers the block and walks the files in record order, turning script files into function
 * scripts and writing the others to the temporary folder. The block carries no file names, so
 * order alone matches contents to files.
 */
#include "runner/resources/Extension_Class.h"

#include <memory>
#include <type_traits>

#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Random.h"

namespace {

// The key stands at the front of the block and must stay readable, as it is read before the rest
// can be deciphered.
constexpr int32_t kDataOffset = 5;  // the data block is enciphered from here on

// Leading and trailing spaces and control characters removed.
std::string Trim(const std::string& s) {
  // The casts below keep bytes above 127 from counting as control characters where char is signed.
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') first++;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') last--;
  return s.substr(first, last - first);
}

bool HasData(const CExtensionFile& file) { return file.s_kind != ekNoData; }

// A count and the records of items; false at the first record that fails.
template <typename Items, typename Io>
bool ItemFields(Items& items, Io&& io) {
  int32_t count = static_cast<int32_t>(items.size());
  if (!io.Count(count, 0)) return false;
  // The count has been read and accepted by now; a refused count leaves the old items in place.
  if constexpr (Fields_Reading<Items>) items.clear();
  for (size_t i = 0; i < size_t(count); i++) {
    if constexpr (Fields_Reading<Items>) items.emplace_back();
    if (!std::remove_cvref_t<Items>::value_type::Fields(items[i], io)) return false;
  }
  return true;
}

// The lines of a text: a carriage return, a line feed or both end a line.
std::vector<std::string> Lines(const std::string& text) {
  // Begins with one empty line, and each line end opens another. "a\r\nb\n" gives "a", "b" and an
  // empty last line, which is dropped at the end; an empty text gives no lines at all.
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

// Only the very start of a line counts, so an indented #define stays part of the body above it.
bool IsDefine(const std::string& line) { return line.rfind("#define", 0) == 0; }

}  // namespace

std::vector<RScriptSection> Extension_ScriptSections(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<RScriptSection> sections;
  size_t i = 0;
  while (i < lines.size() && !IsDefine(lines[i])) i++;
  while (i < lines.size()) {
    RScriptSection& section = sections.emplace_back();
    // 7 is the length of "#define", so "#define  jump " gives the name "jump".
    section.name = Trim(lines[i].substr(7));
    section.line = ++i;
    for (; i < lines.size() && !IsDefine(lines[i]); i++) {
      // The break goes before every body line but the first, so a body of "a" and "b" becomes
      // "a\r\nb" with no line end after it.
      if (i > section.line) section.body += "\r\n";
      section.body += lines[i];
    }
  }
  return sections;
}

template <typename Self, typename Io>
bool CExtensionConstant::Fields(Self& r, Io&& io) {
  if (!io.Version(Extension_RecordVersion)) return false;
  io(r.s_name);
  io(r.s_value);
  return true;
}

bool CExtensionConstant::LoadFromExeStream(CStream& str) { return Fields(*this, RReadFields{str}); }

void CExtensionConstant::SaveToExeStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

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

template <typename Self, typename Io>
bool CExtensionFunction::Fields(Self& r, Io&& io) {
  if (!io.Version(Extension_RecordVersion)) return false;
  io(r.s_name);
  io(r.s_extname);
  io(r.s_kind);
  io(r.s_id);
  io(r.s_argcount);
  for (auto& type : r.s_argtype) io(type);
  io(r.s_returntype);
  // Reading turns any result type other than string into real, so later code has two cases to
  // handle. Writing leaves the value as it is.
  if constexpr (Fields_Reading<Self>)
    if (r.s_returntype != etString) r.s_returntype = etReal;
  return true;
}

bool CExtensionFunction::LoadFromExeStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CExtensionFunction::SaveToExeStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

// The array has 17 entries, but index 16 is outside the range here and gives real.
int32_t CExtensionFunction::ArgTypeAt(int32_t index) const {
  return index >= 0 && index < 16 ? s_argtype[static_cast<size_t>(index)] : etReal;
}

template <typename Self, typename Io>
bool CExtensionFile::Fields(Self& r, Io&& io) {
  if (!io.Version(Extension_RecordVersion)) return false;
  io(r.s_filename);
  io(r.s_kind);
  io(r.s_init);
  io(r.s_final);
  return ItemFields(r.s_functions, io) && ItemFields(r.s_constants, io);
}

bool CExtensionFile::LoadFromExeStream(CStream& str) { return Fields(*this, RReadFields{str}); }

void CExtensionFile::SaveToExeStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

// The result points into s_functions and is valid only until that vector changes.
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

// Matches on s_extname, which LoadFromExeStream has trimmed and filled in beforehand. Functions
// with the same external name share a body, the last of several equal sections wins, and a
// function without a section keeps an empty script.
void CExtensionFile::CreateScripts(const std::string& text) {
  for (CExtensionFunction& f : s_functions) f.s_script.clear();
  if (s_kind != ekScript) return;
  for (const RScriptSection& section : Extension_ScriptSections(text))
    for (CExtensionFunction& f : s_functions)
      if (f.s_extname == section.name) f.s_script = section.body;
}

void CExtensionPackage::Clear() {
  s_name.clear();
  // This random name lasts only until Fields reads the folder from a record.
  s_folder = "temp" + std::to_string(Random_Below(999));
  s_includes.clear();
}

template <typename Self, typename Io>
bool CExtensionPackage::Fields(Self& r, Io&& io) {
  if (!io.Version(Extension_RecordVersion)) return false;
  io(r.s_name);
  io(r.s_folder);
  int32_t count = static_cast<int32_t>(r.s_includes.size());
  if (!io.Count(count, 0)) return false;
  for (size_t i = 0; i < size_t(count); i++) {
    if constexpr (Fields_Reading<Self>) r.s_includes.emplace_back();
    CExtensionFile::Fields(r.s_includes[i], io);  // a file's own result is not looked at
  }
  return true;
}

bool CExtensionPackage::LoadFromExeStream(CStream& str) {
  Clear();
  if (!Fields(*this, RReadFields{str})) return false;
  for (CExtensionFile& file : s_includes)
    for (CExtensionFunction& f : file.s_functions) {
      // Section names are trimmed too, so without this a stray space would keep a function from
      // finding its script.
      f.s_name = Trim(f.s_name);
      f.s_extname = Trim(f.s_extname);
      // Comes after the trimming, so an external name made only of spaces also falls back to
      // s_name.
      if (f.s_extname.empty()) f.s_extname = f.s_name;
      // Five arguments turn every type into real, while four, or -1 for any number, keep the types
      // read.
      if (f.s_argcount > Extension_MaxTypedArgs) f.s_argtype.fill(etReal);
    }

  std::unique_ptr<CStream> block = str.ReadStream();
  const int32_t key = block->ReadInteger();
  // A block that is not longer than the offset has no enciphered part. SaveToExeStream makes the
  // same test, and the two must stay alike.
  if (block->Size() > kDataOffset) block->Decrypt(key, kDataOffset, 0);
  for (CExtensionFile& file : s_includes) {
    // The writer puts no entry in the block for such a file. Reading one here would give every
    // later file the wrong contents.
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
  Fields(*this, RWriteFields{str});
  CStream block;
  block.WriteInteger(key);
  for (size_t i = 0; i < s_includes.size(); i++) {
    if (!HasData(s_includes[i])) continue;
    CStream content;
    // contents is indexed by position in s_includes, so files without data take up a place in it
    // too. If it is too short, the file still gets an empty entry, which keeps the block in step
    // with the record. The reference extends the life of the temporary string the conditional
    // yields.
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
