#include "tools/gamepack/GamePack_Fields.h"

#include <cstdio>

#include "runner/Support_Stream.h"

using nlohmann::json;

namespace {

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

void GamePack_ReadFields(const std::string& path, const json& entry, const TFields& fields) {
  GamePack_ReadFieldsInOrder(path, entry, {&fields});
}

void GamePack_ReadFieldsInOrder(const std::string& path, const json& entry,
                                std::initializer_list<const TFields*> tables) {
  if (!entry.is_object()) throw EDescription(path, "expected an object");
  for (const auto& [name, value] : entry.items()) {
    bool known = false;
    for (const TFields* fields : tables) known = known || fields->count(name) > 0;
    if (!known) throw EDescription(path + "/" + name, "not a field of this entry");
  }
  for (const TFields* fields : tables)
    for (const auto& [name, value] : entry.items())
      if (auto field = fields->find(name); field != fields->end())
        field->second(path + "/" + name, value);
}

TField GamePack_Text(std::string& out) {
  return [&out](const std::string& path, const json& v) {
    if (!v.is_string()) throw EDescription(path, "expected a string");
    out = v.get<std::string>();
  };
}

TField GamePack_Flag(bool& out) {
  return [&out](const std::string& path, const json& v) {
    if (!v.is_boolean()) throw EDescription(path, "expected true or false");
    out = v.get<bool>();
  };
}

TField GamePack_Whole(int32_t& out, int64_t low, int64_t high) {
  return [&out, low, high](const std::string& path, const json& v) {
    if (!GamePack_Integer(v, low, high, out))
      throw EDescription(
          path, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  };
}

double GamePack_Number(const std::string& path, const json& v, double low, double high) {
  if (!v.is_number() || !(v.get<double>() >= low && v.get<double>() <= high))
    throw EDescription(path, "expected a number from " + Shown(low) + " to " + Shown(high));
  return v.get<double>();
}

TField GamePack_Real(double& out, double low, double high) {
  return [&out, low, high](const std::string& path, const json& v) {
    out = GamePack_Number(path, v, low, high);
  };
}

TField GamePack_Moment(int32_t& out) {
  return [&out](const std::string& path, const json& v) {
    static const std::map<std::string, int32_t> names = {{"normal", 0}, {"begin", 1}, {"end", 2}};
    auto found = v.is_string() ? names.find(v.get<std::string>()) : names.end();
    if (found != names.end()) {
      out = found->second;
    } else if (!GamePack_Integer(v, 0, 2, out)) {
      throw EDescription(path, "expected normal, begin, end or 0 to 2");
    }
  };
}

std::string GamePack_ReadFile(const std::string& path, const std::string& file) {
  CStream data;
  if (!data.LoadFromFile(file)) throw EDescription(path, "cannot read the file " + file);
  return std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size()));
}
