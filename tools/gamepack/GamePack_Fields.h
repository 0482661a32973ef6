#pragma once
// Reading the entries of game.json. Every kind of entry has one table of its fields, each read by
// a routine that checks its value and refuses it with the field's JSON path. The tables enrol
// themselves under the JSON path where their entries stand ("/rooms/*/view/*"), and the tables of
// names that fields take (event types, action kinds) under their title, so that the format
// reference can be checked against everything the writer reads.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/foundation/Resource_List.h"

// A description that cannot be written: the JSON path of the field and the reason, the file the
// problem lies in when it is not game.json, and lines that show it further.
struct EDescription : std::runtime_error {
  EDescription(std::string path, const std::string& reason, std::string in_file = "",
               std::vector<std::string> more = {})
      : std::runtime_error(reason),
        field(std::move(path)),
        file(std::move(in_file)),
        detail(std::move(more)) {}
  std::string field;
  std::string file;
  std::vector<std::string> detail;
};

using TJson = nlohmann::json;
using TAt = const std::string&;  // a JSON path
using TValue = const nlohmann::json&;

// One enrolled table: where its entries stand (or, for names, its title) and the names it knows,
// in table order.
struct TEnrolledNames {
  std::string where;
  std::vector<std::string> names;
};
// Every table of fields, in the order they enrolled.
const std::vector<TEnrolledNames>& GamePack_FieldTables();
// Every table of the names that a field takes (event types, action kinds, ...).
const std::vector<TEnrolledNames>& GamePack_NameTables();

template <typename E>
struct TFieldOf {
  const char* name;
  void (*read)(TAt path, TValue value, E& entry);
};

void GamePack_EnrolFields(const char* where, std::vector<std::string> names);
// Refuses the first field of entry that is not one of names of the table at where, suggesting
// the nearest.
void GamePack_CheckFieldNames(TAt path, TValue entry, const char* where,
                              const std::vector<std::string>& names);

// The fields of one kind of entry E.
template <typename E>
class TFieldTable {
 public:
  TFieldTable(const char* where, std::vector<TFieldOf<E>> fields)
      : t_where(where), t_fields(std::move(fields)) {
    for (const TFieldOf<E>& f : t_fields) t_names.emplace_back(f.name);
    GamePack_EnrolFields(where, t_names);
  }
  // Refuses a field that is not in the table, then reads the fields given in table order.
  void Read(TAt path, TValue entry, E& into) const {
    GamePack_CheckFieldNames(path, entry, t_where, t_names);
    for (const TFieldOf<E>& f : t_fields)
      if (auto found = entry.find(f.name); found != entry.end())
        f.read(path + "/" + f.name, *found, into);
  }

 private:
  const char* t_where;
  std::vector<TFieldOf<E>> t_fields;
  std::vector<std::string> t_names;
};

// The number of v: one of names, or a number from 0 to last; refused with the names listed (or,
// when they are many, with where the reference lists them). what: "an event type"; title: "event
// types".
int32_t GamePack_Named(TAt path, TValue v, const char* what, const char* title,
                       const std::vector<std::pair<std::string, int32_t>>& names, int32_t last);

// The names a field takes for numbers: a name, or a number from 0 to the last.
class TNameTable {
 public:
  // title: what the reference calls the table ("event types"); what: one of them ("an event
  // type"); the names in the order the reference lists them.
  TNameTable(const char* title, const char* what,
             std::vector<std::pair<std::string, int32_t>> names);
  // The number of a name, or a number from 0 to last; refused with the names listed otherwise.
  int32_t Read(TAt path, TValue value, int32_t last) const {
    return GamePack_Named(path, value, n_what, n_title, n_names, last);
  }
  const std::vector<std::pair<std::string, int32_t>>& Names() const { return n_names; }

 private:
  const char* n_title;
  const char* n_what;
  std::vector<std::pair<std::string, int32_t>> n_names;
};

// Values, each refused with its path when it is not of its kind.
std::string GamePack_Text(TAt path, TValue v);
bool GamePack_Flag(TAt path, TValue v);
int32_t GamePack_Whole(TAt path, TValue v, int64_t low = INT32_MIN, int64_t high = INT32_MAX);
double GamePack_Number(TAt path, TValue v, double low, double high);
// An integer JSON value within low..high into out; false otherwise.
bool GamePack_Integer(TValue v, int64_t low, int64_t high, int32_t& out);
// A step moment: normal, begin, end or 0 to 2.
int32_t GamePack_Moment(TAt path, TValue v);
// The bytes of a file; refused when it cannot be read.
std::string GamePack_ReadFile(TAt path, const std::string& file);

// Path of entry i of the list at path.
inline std::string GamePack_At(TAt path, size_t i) { return path + "/" + std::to_string(i); }

// "a sprite", "an object".
std::string GamePack_Article(const char* kind);

// " (did you mean NAME?)" for the candidate nearest to name, or "" when none is near: one that
// goes on where name stops, else one that has the most of name's words (all of two or more, or
// as a close spelling), else the closest spelling.
std::string GamePack_Suggest(const std::string& name, const std::vector<std::string>& candidates);

// The names of the occupied slots of a list.
template <typename T>
std::vector<std::string> GamePack_Names(const TResourceList<T>& list) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.Count(); i++)
    if (list.Exists(i)) names.push_back(list.GetName(i));
  return names;
}

// Refuses v at path as not being a resource of kind, suggesting the nearest of candidates.
[[noreturn]] void GamePack_NotA(TAt path, TValue v, const char* kind,
                                const std::vector<std::string>& candidates);

// A resource of list by its name or index; null (and -1) is none when none is allowed.
template <typename T>
int32_t GamePack_Resource(const TResourceList<T>& list, const char* kind, TAt path, TValue v,
                          bool none = true) {
  if (none && (v.is_null() || v == -1)) return -1;
  int32_t index = -1;
  if (v.is_string()) {
    index = list.FindByName(v.get<std::string>());
  } else if (!GamePack_Integer(v, 0, INT32_MAX, index)) {
    throw EDescription(
        path, "expected the name or index of " + GamePack_Article(kind) + (none ? " or null" : ""));
  }
  if (!list.Exists(index)) GamePack_NotA(path, v, kind, GamePack_Names(list));
  return index;
}

// A list section: entries in order, null a deleted slot. read fills an entry and may change its
// name, which starts as the kind's word and the index.
template <typename T>
void GamePack_ReadList(TResourceList<T>& list, const char* word, TAt path, TValue value,
                       const std::function<void(TAt, TValue, T&, std::string&)>& read) {
  if (!value.is_array()) throw EDescription(path, "expected a list");
  list.Clear();
  for (size_t i = 0; i < value.size(); i++) {
    if (value[i].is_null()) {
      list.Append(nullptr, "");
      continue;
    }
    auto entry = std::make_unique<T>();
    std::string name = word + std::to_string(i);
    read(GamePack_At(path, i), value[i], *entry, name);
    list.Append(std::move(entry), std::move(name));
  }
}
