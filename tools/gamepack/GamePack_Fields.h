#pragma once
// Reading the fields of game.json entries: each field is read by a routine that checks its value
// and refuses it with the field's JSON path.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runner/Resource_List.h"
#include "tools/gamepack/GamePack_Describe.h"

using TField = std::function<void(const std::string& path, const nlohmann::json& value)>;
using TFields = std::map<std::string, TField>;

// Reads the fields of one entry; a field that is not in the table is refused.
void GamePack_ReadFields(const std::string& path, const nlohmann::json& entry,
                         const TFields& fields);
// The same with several tables: every field of the first table is read before any of the
// second, and so on; a field in none of them is refused.
void GamePack_ReadFieldsInOrder(const std::string& path, const nlohmann::json& entry,
                                std::initializer_list<const TFields*> tables);

TField GamePack_Text(std::string& out);
TField GamePack_Flag(bool& out);
TField GamePack_Whole(int32_t& out, int64_t low, int64_t high);
TField GamePack_Real(double& out, double low, double high);
double GamePack_Number(const std::string& path, const nlohmann::json& v, double low, double high);
// A step moment by its name (normal, begin, end) or number.
TField GamePack_Moment(int32_t& out);
// The text of a file; refused when it cannot be read.
std::string GamePack_ReadFile(const std::string& path, const std::string& file);
// Path of entry i of the list at path.
inline std::string GamePack_At(const std::string& path, size_t i) {
  return path + "/" + std::to_string(i);
}

// "a sprite", "an object".
inline std::string GamePack_Article(const char* kind) {
  return std::string(std::string("aeiou").find(kind[0]) == std::string::npos ? "a " : "an ") + kind;
}

// A resource of list by its name or index; null (and -1) is none when none is allowed.
template <typename T>
int32_t GamePack_Resource(const TResourceList<T>& list, const char* kind, const std::string& path,
                          const nlohmann::json& v, bool none = true) {
  if (none && (v.is_null() || v == -1)) return -1;
  int32_t index = -1;
  if (v.is_string()) {
    index = list.FindByName(v.get<std::string>());
  } else if (!GamePack_Integer(v, 0, INT32_MAX, index)) {
    throw EDescription(
        path, "expected the name or index of " + GamePack_Article(kind) + (none ? " or null" : ""));
  }
  if (!list.Exists(index))
    throw EDescription(path, "not " + GamePack_Article(kind) + " of the game");
  return index;
}
template <typename T>
TField GamePack_ResourceField(const TResourceList<T>& list, const char* kind, int32_t& out,
                              bool none = true) {
  return [&list, kind, &out, none](const std::string& path, const nlohmann::json& v) {
    out = GamePack_Resource(list, kind, path, v, none);
  };
}

// A list section: entries in order, null a deleted slot. read fills an entry and may change its
// name, which starts as the kind's word and the index.
template <typename T>
void GamePack_ReadList(
    TResourceList<T>& list, const char* word, const std::string& path, const nlohmann::json& value,
    const std::function<void(const std::string&, const nlohmann::json&, T&, std::string&)>& read) {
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
