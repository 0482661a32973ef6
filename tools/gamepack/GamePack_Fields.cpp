/*
 * Checks JSON values for the section readers and keeps the registries of field and name tables. A
 * field table first has its entry's keys checked by GamePack_CheckFieldNames, then calls a reader
 * for each field given. These readers return a checked value or throw EDescription with the
 * field's path; GamePack_Integer instead returns false, so that its callers can word the refusal.
 * Misspelt names pass through GamePack_Suggest, which ranks the known names by beginning, shared
 * words and spelling.
 */
#include "tools/gamepack/GamePack_Fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "runner/foundation/Support_Stream.h"

namespace {

// A static inside a function is built on first use. Tables are globals of several source files
// whose order of construction is not fixed, so a plain global vector might not exist yet when the
// first one enrols.
std::vector<TEnrolledNames>& FieldTables() {
  static std::vector<TEnrolledNames> tables;
  return tables;
}

std::vector<TEnrolledNames>& NameTables() {
  static std::vector<TEnrolledNames> tables;
  return tables;
}

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool Same(char x, char y) {
  // tolower is undefined for negative values, which a plain char can hold for letters beyond
  // ASCII, hence the casts.
  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

// Edits (insert, delete, change, swap of neighbours) between a and b, letter case ignored.
size_t Distance(const std::string& a, const std::string& b) {
  // d[i][j] is the number of edits between the first i letters of a and the first j of b. Row and
  // column 0 compare with the empty string, which costs one edit for each letter.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); j++) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); i++)
    for (size_t j = 1; j <= b.size(); j++) {
      // In order: drop a letter of a, insert one of b, or change one into the other, which is free
      // when they match.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (Same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // Two swapped neighbours count as one edit: for "ab" and "ba" this takes d[0][0] + 1 = 1,
      // where changing both letters would cost 2.
      if (i > 1 && j > 1 && Same(a[i - 1], b[j - 2]) && Same(a[i - 2], b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The words of a name (split at "_", in lower case), a word that means the same as another taken
// as that one: text is string, colour is color.
std::vector<std::string> Words(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  // Goes one step past the end, so that the last word is finished by the same lines as one that
  // ends at "_".
  for (size_t i = 0; i <= name.size(); i++) {
    if (i < name.size() && name[i] != '_') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
      continue;
    }
    // Replaced once the word is whole, so "draw_text_colour" gives draw, string, color while
    // "texture" stays as it is.
    if (word == "text") word = "string";
    if (word == "colour") word = "color";
    // Leading, trailing or doubled underscores leave empty words, which are dropped so that they
    // can't count as shared.
    if (!word.empty()) words.push_back(word);
    word.clear();
  }
  return words;
}

// How near a candidate is to a name, the better first: one that begins with the name, then one
// that has more of the name's words, then one fewer edits away.
struct TNearness {
  bool prefix = false;
  size_t shared = 0, distance = SIZE_MAX;
  // Less means better. Equal candidates compare false both ways, so the one met first is kept.
  bool operator<(const TNearness& o) const {
    if (prefix != o.prefix) return prefix;
    if (shared != o.shared) return shared > o.shared;
    return distance < o.distance;
  }
};

// Whether c begins with name and goes on within its last word ("instance_creat" of
// "instance_create"), or with further words after a name of two or more ("string_char" of
// "string_char_at"), rather than one word that begins many names ("draw").
bool Continues(const std::string& name, const std::string& c, size_t words) {
  // Names under four letters begin too many others to count. The second test also makes
  // c[name.size()] below a real letter of c.
  if (name.size() < 4 || c.size() <= name.size()) return false;
  for (size_t i = 0; i < name.size(); i++)
    if (!Same(name[i], c[i])) return false;
  return c[name.size()] != '_' || words >= 2;
}

const TNameTable kMoments("step moments", "a step moment",
                          {{"normal", 0}, {"begin", 1}, {"end", 2}});

}  // namespace

const std::vector<TEnrolledNames>& GamePack_FieldTables() { return FieldTables(); }
const std::vector<TEnrolledNames>& GamePack_NameTables() { return NameTables(); }

void GamePack_EnrolFields(const char* where, std::vector<std::string> names) {
  FieldTables().push_back({where, std::move(names)});
}

void GamePack_CheckFieldNames(TAt path, TValue entry, const char* where,
                              const std::vector<std::string>& names) {
  // A std::string, so that the comparisons below look at the text and not at pointers.
  const std::string table = where;
  if (!entry.is_object())
    throw EDescription(path, table == "/" ? "the game description must be an object: { … }"
                                          : "expected an object");
  const char* of = table == "/"           ? "the game description"
                   : table == "/settings" ? "the settings"
                                          : "this entry";
  // The library keeps an object's keys sorted, so with several unknown fields the one refused is
  // the first by name, not the first written.
  for (const auto& [name, value] : entry.items())
    if (std::find(names.begin(), names.end(), name) == names.end())
      throw EDescription(path + "/" + name,
                         std::string("not a field of ") + of + GamePack_Suggest(name, names));
}

TNameTable::TNameTable(const char* title, const char* what,
                       std::vector<std::pair<std::string, int32_t>> names)
    : n_title(title), n_what(what), n_names(std::move(names)) {
  std::vector<std::string> listed;
  // names has been moved from by now, so the list is taken from n_names.
  for (const auto& [name, number] : n_names) listed.push_back(name);
  NameTables().push_back({title, std::move(listed)});
}

int32_t GamePack_Named(TAt path, TValue v, const char* what, const char* title,
                       const std::vector<std::pair<std::string, int32_t>>& names, int32_t last) {
  int32_t n = 0;
  if (v.is_string()) {
    for (const auto& [name, number] : names)
      if (name == v.get<std::string>()) return number;
  } else if (GamePack_Integer(v, 0, last, n)) {
    // A number within 0 to last is taken even when no name stands for it. An unknown string, a
    // fraction or a number out of range goes on to the refusal.
    return n;
  }
  constexpr size_t kListed = 12;  // more are left to the reference
  std::vector<std::string> listed;
  std::string expected;
  for (const auto& [name, number] : names) {
    listed.push_back(name);
    expected += (expected.empty() ? "" : ", ") + name;
  }
  if (names.size() > kListed)
    expected = std::string("one of the ") + title + " (docs/game-format.md)";
  std::string shown = v.is_string() ? v.get<std::string>() : v.dump();
  // For "begn" as a step moment this reads: not a step moment: begn (did you mean begin?);
  // expected normal, begin, end or a number from 0 to 2.
  throw EDescription(path, std::string("not ") + what + ": " + shown +
                               (v.is_string() ? GamePack_Suggest(shown, listed) : "") +
                               "; expected " + (expected.empty() ? "" : expected + " or ") +
                               "a number from 0 to " + std::to_string(last));
}

std::string GamePack_Text(TAt path, TValue v) {
  if (!v.is_string()) throw EDescription(path, "expected a string");
  return v.get<std::string>();
}

bool GamePack_Flag(TAt path, TValue v) {
  if (!v.is_boolean()) throw EDescription(path, "expected true or false");
  return v.get<bool>();
}

bool GamePack_Integer(TValue v, int64_t low, int64_t high, int32_t& out) {
  // Goes by how the number is written: 3 is an integer, 3.0 is not. On false, out keeps its value.
  if (!v.is_number_integer()) return false;
  // An unsigned value above INT64_MAX would turn negative when read as int64_t:
  // 18446744073709551615 would become -1 and pass where -1 is allowed.
  int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX
                                                                                : v.get<int64_t>();
  if (n < low || n > high) return false;
  // Narrowed without a further check, so low and high have to lie within int32_t.
  out = static_cast<int32_t>(n);
  return true;
}

int32_t GamePack_Whole(TAt path, TValue v, int64_t low, int64_t high) {
  int32_t n = 0;
  if (!GamePack_Integer(v, low, high, n))
    throw EDescription(
        path, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  return n;
}

double GamePack_Number(TAt path, TValue v, double low, double high) {
  // Written as "not within" rather than "below or above", so that a NaN, for which every
  // comparison is false, is refused too.
  if (!v.is_number() || !(v.get<double>() >= low && v.get<double>() <= high))
    throw EDescription(path, "expected a number from " + Shown(low) + " to " + Shown(high));
  return v.get<double>();
}

int32_t GamePack_Moment(TAt path, TValue v) { return kMoments.Read(path, v, 2); }

std::string GamePack_ReadFile(TAt path, const std::string& file) {
  CStream data;
  if (!data.LoadFromFile(file)) throw EDescription(path, "cannot read the file " + file);
  // Built from pointer and size, so zero bytes within the file are kept.
  return std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size()));
}

std::string GamePack_Article(const char* kind) {
  return std::string(std::string("aeiou").find(kind[0]) == std::string::npos ? "a " : "an ") + kind;
}

std::string GamePack_Suggest(const std::string& name, const std::vector<std::string>& candidates) {
  const std::vector<std::string> words = Words(name);
  // Near enough: about one edit in three letters, and never the whole name.
  const size_t allowed = std::max<size_t>(1, name.size() / 3);
  const std::string* best = nullptr;
  TNearness best_nearness;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    TNearness n;
    n.prefix = Continues(name, c, words.size());
    const std::vector<std::string> theirs = Words(c);
    for (const std::string& w : words)
      if (std::find(theirs.begin(), theirs.end(), w) != theirs.end()) n.shared++;
    n.distance = Distance(name, c);
    // Order plays no part: "draw_colour_set" shares all three words with "draw_set_color". A
    // single shared word is not enough, as it would match a whole family of names.
    bool all_words = words.size() >= 2 && n.shared == words.size();
    // The second test matters for one-letter names, where the single edit allowed would turn the
    // name into any other letter.
    bool close = n.distance <= allowed && n.distance < name.size();
    // A candidate has to be near in one of the three ways before it is ranked, so the best of a
    // bad lot is not suggested.
    if ((n.prefix || all_words || close) && (!best || n < best_nearness)) {
      best = &c;
      best_nearness = n;
    }
  }
  return best ? " (did you mean " + *best + "?)" : "";
}

void GamePack_NotA(TAt path, TValue v, const char* kind,
                   const std::vector<std::string>& candidates) {
  std::string shown = v.is_string() ? v.get<std::string>() : v.dump();
  throw EDescription(path, "not " + GamePack_Article(kind) + " of the game: " + shown +
                               (v.is_string() ? GamePack_Suggest(shown, candidates) : ""));
}
