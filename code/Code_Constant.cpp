#include "code/Code_Constant.h"

#include <vector>

RNameList Code_Constant_Resources[rkCount];
RNameList Code_Constant_Triggers;

namespace {
std::vector<std::string> Names;
std::vector<RValue> Values;
std::unordered_map<std::string, int32_t> Newest;  // name -> last entry
}  // namespace

void Code_Constant_Add(const std::string& name, const RValue& value) {
  Newest[name] = static_cast<int32_t>(Names.size());
  Names.push_back(name);
  Values.push_back(value);
}

void Code_Constant_AddReal(const std::string& name, double value) { Code_Constant_Add(name, Code_Real(value)); }

bool Code_Constant_Find(const std::string& name, RValue& value) {
  for (const RNameList& kind : Code_Constant_Resources) {
    int32_t index = kind.Find(name);
    if (index >= 0) {
      value = Code_Real(index);
      return true;
    }
  }
  if (int32_t index = Code_Constant_Triggers.Find(name); index >= 0) {
    value = Code_Real(index);
    return true;
  }
  if (auto it = Newest.find(name); it != Newest.end()) {
    value = Values[static_cast<size_t>(it->second)];
    return true;
  }
  return false;
}

void Code_Constant_Clear() {
  Names.clear();
  Values.clear();
  Newest.clear();
}

void Code_Constant_ClearResources() {
  for (RNameList& kind : Code_Constant_Resources) kind.Clear();
  Code_Constant_Triggers.Clear();
}
