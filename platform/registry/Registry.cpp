/*
 * Keeps each registry root as a text file of key and value lines, which is parsed whole on each
 * read or write, with nothing cached between calls. A read goes from Load through FindKey and
 * FindValue to a copy of the data, and needs no lock because a save swaps the whole file at once.
 * A write holds RegLock from before Load until after Save and changes the loaded RegStore in
 * between. The typed functions at the end differ in the type letter they pass and in how they turn
 * a number into bytes.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/filename/FileWrite.h"

namespace {

// One value: 's' string (the text), 'b' binary (the bytes), 'i' 32-bit integer (4 bytes, LE).
struct RegValue {
  std::string name;
  char type = 's';
  std::string data;
};
struct RegKey {
  std::string path;  // normalized: no leading, trailing or doubled backslashes
  std::vector<RegValue> values;
};
struct RegStore {
  // In file order. Adding a key can move the others in memory, so a pointer or reference to a
  // RegKey holds only until the next push_back.
  std::vector<RegKey> keys;
};

const char* RootFileName(TRegistryRoot root) {
  switch (root) {
    case TRegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case TRegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case TRegistryRoot::Users: return "HKEY_USERS";
    default: return "HKEY_CURRENT_USER";
  }
}

std::string RootPath(TRegistryRoot root) { return Registry_Folder() + "/" + RootFileName(root); }

// Drops a backslash at the start or after another one, so "\Software\\Corvane\" becomes
// "Software\Corvane"; a path of backslashes alone becomes the empty path, the root itself.
std::string NormalizeKey(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// Folds only A to Z, whatever the locale; other bytes, those of UTF-8 letters among them, must be
// equal.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Fields are separated by single spaces; blanks, controls, '%' and DEL are written as %XX.
std::string Escape(const std::string& s) {
  std::string out;
  char buf[4];
  // Unsigned, or bytes from 0x80 up would be negative where char is signed and count as controls.
  for (unsigned char c : s) {
    if (c <= ' ' || c == '%' || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must be there: in "a%20" the sign is at 1 and 1 + 2 is below the size 4, while
    // "a%2" is refused.
    if (i + 2 >= s.size()) return false;
    int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// "key <path>", then per value "s|b|i <name> <data>"; an empty field is written as "%".
// Lines that do not parse are skipped.
RegStore Load(TRegistryRoot root) {
  RegStore store;
  std::ifstream in(RootPath(root), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, first, second, text, data;
    fields >> kind >> first;
    if (first == "%") first.clear();
    if (kind == "key") {
      if (Unescape(first, text)) store.keys.push_back({NormalizeKey(text), {}});
      continue;
    }
    if (store.keys.empty() || kind.size() != 1 || !Unescape(first, text)) continue;
    fields >> second;
    if (second == "%") second.clear();
    RegValue value{text, kind[0], {}};
    bool ok = false;
    if (kind == "s") ok = Unescape(second, value.data);
    if (kind == "b") ok = FromHex(second, value.data);
    // Registry_ReadInteger copies four bytes without looking at the size, and relies on this
    // check.
    if (kind == "i") ok = FromHex(second, value.data) && value.data.size() == 4;
    if (ok) store.keys.back().values.push_back(std::move(value));
  }
  return store;
}

// Without the mark an empty name would vanish between the spaces and the data be read as the name.
// It cannot be mistaken for text, as Escape writes a real percent sign as %25.
std::string Field(const std::string& s) { return s.empty() ? "%" : s; }

// The root's lock, held while it lives: writers of a root (other copies of the game too) take
// turns, and each reads the store afresh under it, so that no one's change is lost.
class RegLock {
 public:
  // Without waiting: held only when no one else held it.
  enum TWait { Wait, NoWait };
  explicit RegLock(TRegistryRoot root, TWait wait = Wait) {
    std::error_code ec;
    std::filesystem::create_directories(Registry_Folder(), ec);
    // The lock sits on a file of its own because a save replaces the root file, and a lock on the
    // replaced file would not stop a writer that opens the new one. O_CLOEXEC keeps started
    // programs from inheriting the descriptor, which would hold the lock after this object is
    // gone.
    fd_ = open((RootPath(root) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int got;
    // A signal can interrupt the wait, so it is taken up again; with LOCK_NB a lock held elsewhere
    // gives another error and ends the loop.
    while ((got = flock(fd_, wait == Wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    held_ = got == 0;
  }
  ~RegLock() {
    if (fd_ >= 0) close(fd_);
  }
  RegLock(const RegLock&) = delete;
  RegLock& operator=(const RegLock&) = delete;
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The whole store through a temporary file that then takes the root file's place, on the disk
// before it does; readers see the old store or the new one, never a part.
bool Save(TRegistryRoot root, const RegStore& store) {
  std::string text;
  for (const RegKey& key : store.keys) {
    text += "key " + Field(Escape(key.path)) + "\n";
    for (const RegValue& v : key.values) {
      // Binary and integer data go out as hex, two digits a byte, so the integer 1 is written as
      // 01000000.
      std::string data = v.type == 's' ? Escape(v.data) : ToHex(v.data);
      text += std::string(1, v.type) + " " + Field(Escape(v.name)) + " " + Field(data) + "\n";
    }
  }
  return File_WriteWhole(RootPath(root), text, 0600, true);
}

RegKey* FindKey(RegStore& store, const std::string& key) {
  std::string path = NormalizeKey(key);
  for (RegKey& k : store.keys)
    if (SameName(k.path, path)) return &k;
  return nullptr;
}

// Takes the null of a failed FindKey, so that the two can be nested without a check between.
RegValue* FindValue(RegKey* key, const std::string& name) {
  if (!key) return nullptr;
  for (RegValue& v : key->values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// The key with every missing parent added; true when something was added.
RegKey& AddKey(RegStore& store, const std::string& key, bool& added) {
  std::string path = NormalizeKey(key);
  added = false;
  // Takes each prefix that ends before a backslash, then the whole path: "A\B\C" gives "A", "A\B"
  // and, when find returns npos, "A\B\C". The step at++ passes the backslash just found.
  for (size_t at = 0;; at++) {
    at = path.find('\\', at);
    std::string part = path.substr(0, at);
    if (!FindKey(store, part)) {
      store.keys.push_back({part, {}});
      added = true;
    }
    if (at == std::string::npos) break;
  }
  // Looked up afresh, since the additions may have moved the keys.
  return *FindKey(store, path);
}

bool ReadValue(TRegistryRoot root, const std::string& key, const std::string& name, char type,
               std::string& data) {
  RegStore store = Load(root);
  RegValue* v = FindValue(FindKey(store, key), name);
  if (!v || v->type != type) return false;
  data = v->data;
  return true;
}

bool WriteValue(TRegistryRoot root, const std::string& key, const std::string& name, char type,
                std::string data) {
  RegLock lock(root);
  RegStore store = Load(root);
  bool added;
  RegKey& k = AddKey(store, key, added);
  if (RegValue* v = FindValue(&k, name)) {
    // An existing value takes the new type as well, and keeps the spelling of its name from the
    // first write.
    v->type = type;
    v->data = std::move(data);
  } else {
    k.values.push_back({name, type, std::move(data)});
  }
  return Save(root, store);
}

std::string LittleEndian(const void* p, size_t n) {
  std::string bytes(n, '\0');
  std::memcpy(bytes.data(), p, n);  // the machine is little-endian
  return bytes;
}

}  // namespace

std::string Registry_Folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/runner/registry";
}

bool Registry_KeyExists(TRegistryRoot root, const std::string& key) {
  RegStore store = Load(root);
  return FindKey(store, key) != nullptr;
}

bool Registry_CreateKey(TRegistryRoot root, const std::string& key) {
  RegLock lock(root);
  RegStore store = Load(root);
  bool added;
  AddKey(store, key, added);
  // When nothing was added the file already holds the key and is not rewritten.
  return !added || Save(root, store);
}

bool Registry_ValueExists(TRegistryRoot root, const std::string& key, const std::string& name) {
  RegStore store = Load(root);
  return FindValue(FindKey(store, key), name) != nullptr;
}

bool Registry_ReadString(TRegistryRoot root, const std::string& key, const std::string& name,
                         std::string& out) {
  return ReadValue(root, key, name, 's', out);
}

bool Registry_ReadReal(TRegistryRoot root, const std::string& key, const std::string& name,
                       double& out) {
  std::string data;
  if (!ReadValue(root, key, name, 'b', data) || data.size() != sizeof out) return false;
  std::memcpy(&out, data.data(), sizeof out);
  return true;
}

bool Registry_ReadInteger(TRegistryRoot root, const std::string& key, const std::string& name,
                          int32_t& out) {
  std::string data;
  if (!ReadValue(root, key, name, 'i', data)) return false;
  std::memcpy(&out, data.data(), sizeof out);
  return true;
}

bool Registry_WriteString(TRegistryRoot root, const std::string& key, const std::string& name,
                          const std::string& value) {
  return WriteValue(root, key, name, 's', value);
}

bool Registry_WriteReal(TRegistryRoot root, const std::string& key, const std::string& name,
                        double value) {
  return WriteValue(root, key, name, 'b', LittleEndian(&value, sizeof value));
}

bool Registry_WriteInteger(TRegistryRoot root, const std::string& key, const std::string& name,
                           int32_t value) {
  return WriteValue(root, key, name, 'i', LittleEndian(&value, sizeof value));
}

void Registry_RemoveLeftTemporaries() {
  // RegLock creates the folder, so without this test a mere start-up would make one.
  if (!std::filesystem::is_directory(Registry_Folder())) return;
  for (TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine,
                             TRegistryRoot::ClassesRoot, TRegistryRoot::Users}) {
    // Not waiting keeps a busy root from holding up the program; the lock goes at the end of each
    // turn, before the next root's is tried.
    RegLock lock(root, RegLock::NoWait);
    // Every write of a root holds its lock: while this one holds it, no write is under way.
    if (lock.Held()) File_RemoveLeftTemporaries(RootPath(root));
  }
}
