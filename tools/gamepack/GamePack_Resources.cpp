#include "tools/gamepack/GamePack_Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "runner/Background_Main.h"
#include "runner/Constant_Main.h"
#include "runner/Path_Main.h"
#include "runner/Script_Main.h"
#include "runner/Sound_Main.h"
#include "runner/Sprite_Main.h"
#include "runner/TimeLine_Main.h"
#include "runner/Trigger_Main.h"
#include "tools/gamepack/GamePack_Describe.h"

using nlohmann::json;

namespace {

constexpr int32_t kEventVersion = 400;
constexpr int32_t kActionVersion = 440;
constexpr int kActionArguments = 8;  // argument types and texts stored per action

using TField = std::function<void(const std::string& path, const json& value)>;
using TFields = std::map<std::string, TField>;

// Reads the fields of one entry; a field that is not in the table is refused.
void ReadFields(const std::string& path, const json& entry, const TFields& fields) {
  if (!entry.is_object()) throw EDescription(path, "expected an object");
  for (const auto& [name, value] : entry.items()) {
    auto field = fields.find(name);
    if (field == fields.end()) throw EDescription(path + "/" + name, "not a field of this entry");
    field->second(path + "/" + name, value);
  }
}

TField Text(std::string& out) {
  return [&out](const std::string& path, const json& v) {
    if (!v.is_string()) throw EDescription(path, "expected a string");
    out = v.get<std::string>();
  };
}

TField Flag(bool& out) {
  return [&out](const std::string& path, const json& v) {
    if (!v.is_boolean()) throw EDescription(path, "expected true or false");
    out = v.get<bool>();
  };
}

TField Whole(int32_t& out, int64_t low, int64_t high) {
  return [&out, low, high](const std::string& path, const json& v) {
    if (!GamePack_Integer(v, low, high, out))
      throw EDescription(path, "expected an integer from " + std::to_string(low) + " to " +
                                   std::to_string(high));
  };
}

std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

double Number(const std::string& path, const json& v, double low, double high) {
  if (!v.is_number() || !(v.get<double>() >= low && v.get<double>() <= high))
    throw EDescription(path, "expected a number from " + Shown(low) + " to " + Shown(high));
  return v.get<double>();
}

TField Real(double& out, double low, double high) {
  return [&out, low, high](const std::string& path, const json& v) {
    out = Number(path, v, low, high);
  };
}

// A step moment by its name or number.
TField Moment(int32_t& out) {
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

std::string ReadFile(const std::string& path, const std::string& file) {
  CStream data;
  if (!data.LoadFromFile(file)) throw EDescription(path, "cannot read the file " + file);
  return std::string(reinterpret_cast<const char*>(data.Memory()), size_t(data.Size()));
}

// A list section: entries in order, null a deleted slot. read fills an entry and may change its
// name, which starts as the kind's word and the index.
template <typename T>
void ReadList(TResourceList<T>& list, const char* word, const std::string& path,
              const json& value,
              const std::function<void(const std::string&, const json&, T&, std::string&)>& read) {
  if (!value.is_array()) throw EDescription(path, "expected a list");
  list.Clear();
  for (size_t i = 0; i < value.size(); i++) {
    if (value[i].is_null()) {
      list.Append(nullptr, "");
      continue;
    }
    auto entry = std::make_unique<T>();
    std::string name = word + std::to_string(i);
    read(path + "/" + std::to_string(i), value[i], *entry, name);
    list.Append(std::move(entry), std::move(name));
  }
}

void ReadConstants(const std::string& path, const json& value) {
  if (!value.is_array()) throw EDescription(path, "expected a list");
  Constant_Clear();
  for (size_t i = 0; i < value.size(); i++) {
    std::string at = path + "/" + std::to_string(i), name, text = "0";
    ReadFields(at, value[i], {{"name", Text(name)}, {"value", Text(text)}});
    if (name.empty()) throw EDescription(at + "/name", "a constant needs a name");
    Constant_Names.push_back(name);
    Constant_Values.push_back(text);
    Constant_Count++;
  }
}

void ReadTrigger(const std::string& at, const json& entry, CTrigger& t, std::string& name) {
  t.i_name = name;
  ReadFields(at, entry, {{"name", Text(t.i_name)}, {"condition", Text(t.i_condition)},
                         {"moment", Moment(t.i_moment)}, {"constant", Text(t.i_constname)}});
}

void ReadSound(const std::string& at, const json& entry, CSound& s, std::string& name,
               const std::string& dir) {
  std::string file;
  int32_t kind = 0, effects = 0;
  bool preload = true;
  double volume = 1, pan = 0;
  ReadFields(at, entry, {{"name", Text(name)}, {"file", Text(file)}, {"kind", Whole(kind, 0, 3)},
                         {"effects", Whole(effects, 0, INT32_MAX)}, {"preload", Flag(preload)},
                         {"volume", Real(volume, 0, 1)}, {"pan", Real(pan, -1, 1)}});
  if (!file.empty() && !s.LoadFromFile(dir + "/" + file, kind, preload))
    throw EDescription(at + "/file", "cannot read the file " + dir + "/" + file);
  s.s_kind = kind;
  s.s_preload = preload;
  s.s_effects = effects;
  s.s_volume = volume;
  s.s_pan = pan;
}

void ReadPath(const std::string& at, const json& entry, CPath& p, std::string& name) {
  int32_t kind = p.Kind(), precision = p.Precision();
  bool closed = p.Closed();
  TField points = [&p](const std::string& path, const json& v) {
    if (!v.is_array()) throw EDescription(path, "expected a list of points");
    for (size_t i = 0; i < v.size(); i++) {
      std::string point = path + "/" + std::to_string(i);
      if (!v[i].is_array() || v[i].size() < 2 || v[i].size() > 3)
        throw EDescription(point, "expected [x, y] or [x, y, speed]");
      double limit = 1e9;
      double x = Number(point + "/0", v[i][0], -limit, limit);
      double y = Number(point + "/1", v[i][1], -limit, limit);
      double speed = v[i].size() == 3 ? Number(point + "/2", v[i][2], 0, limit) : 100;
      p.AddPoint(x, y, speed);
    }
  };
  ReadFields(at, entry, {{"name", Text(name)}, {"kind", Whole(kind, 0, 1)},
                         {"closed", Flag(closed)}, {"precision", Whole(precision, 0, 8)},
                         {"points", points}});
  p.SetKind(kind);
  p.SetClosed(closed);
  p.SetPrecision(precision);
}

void ReadScript(const std::string& at, const json& entry, CScript& s, std::string& name,
                const std::string& dir) {
  std::string file;
  bool has_code = false;
  TField code = [&](const std::string& path, const json& v) {
    Text(s.s_text)(path, v);
    has_code = true;
  };
  ReadFields(at, entry, {{"name", Text(name)}, {"code", code}, {"file", Text(file)}});
  if (has_code && !file.empty()) throw EDescription(at + "/file", "give code or file, not both");
  if (!file.empty()) s.s_text = ReadFile(at + "/file", dir + "/" + file);
}

// One stored action record. Only the actions that call no function can be written so far: code
// and the block, else and exit actions.
void WriteAction(const std::string& at, const json& action, CStream& str) {
  static const std::map<std::string, int32_t> kinds = {
      {"begin", 1}, {"end", 2}, {"else", 3}, {"exit", 4}};
  int32_t kind = -1;
  std::string code, kind_name;
  bool has_code = false;
  TField code_field = [&](const std::string& path, const json& v) {
    Text(code)(path, v);
    has_code = true;
  };
  TField kind_field = [&](const std::string& path, const json& v) {
    Text(kind_name)(path, v);
    auto found = kinds.find(kind_name);
    if (found == kinds.end()) throw EDescription(path, "this action kind cannot be written yet");
    kind = found->second;
  };
  TField function = [](const std::string& path, const json&) {
    throw EDescription(path, "function actions cannot be written yet");
  };
  ReadFields(at, action, {{"code", code_field}, {"kind", kind_field}, {"function", function}});
  if (has_code == (kind >= 0)) throw EDescription(at, "expected code or a kind");
  str.WriteInteger(kActionVersion);
  str.WriteInteger(0);  // library and action id: not used by the runner
  str.WriteInteger(0);
  str.WriteInteger(has_code ? 7 : kind);
  str.WriteBoolean(false);  // may be relative
  str.WriteBoolean(false);  // question
  str.WriteBoolean(false);  // applies-to choice
  str.WriteInteger(has_code ? 2 : 0);  // execution kind: run code, or nothing
  str.WriteString("");                 // function name
  str.WriteString("");                 // code text: a code action keeps it in argument 0
  str.WriteInteger(has_code ? 1 : 0);
  str.WriteInteger(kActionArguments);
  for (int i = 0; i < kActionArguments; i++) str.WriteInteger(i == 0 && has_code ? 1 : 0);
  str.WriteInteger(-1);      // applies to self
  str.WriteBoolean(false);   // relative
  str.WriteInteger(kActionArguments);
  for (int i = 0; i < kActionArguments; i++) str.WriteString(i == 0 ? code : "");
  str.WriteBoolean(false);  // not
}

void WriteEvent(const std::string& path, const json& actions, CStream& str) {
  if (!actions.is_array()) throw EDescription(path, "expected a list of actions");
  str.WriteInteger(kEventVersion);
  str.WriteInteger(static_cast<int32_t>(actions.size()));
  for (size_t i = 0; i < actions.size(); i++)
    WriteAction(path + "/" + std::to_string(i), actions[i], str);
}

void ReadTimeLine(const std::string& at, const json& entry, CTimeLine& t, std::string& name) {
  CStream record;
  TField moments = [&record](const std::string& path, const json& v) {
    if (!v.is_array()) throw EDescription(path, "expected a list of moments");
    record.WriteInteger(TimeLine_RecordVersion);
    record.WriteInteger(static_cast<int32_t>(v.size()));
    int64_t last = INT64_MIN;
    for (size_t i = 0; i < v.size(); i++) {
      std::string moment = path + "/" + std::to_string(i);
      int32_t step = 0;
      json actions = json::array();
      ReadFields(moment, v[i], {{"step", Whole(step, 0, INT32_MAX)},
                                {"actions", [&actions](const std::string&, const json& a) {
                                   actions = a;
                                 }}});
      if (step <= last) throw EDescription(moment + "/step", "steps must ascend");
      last = step;
      record.WriteInteger(step);
      WriteEvent(moment + "/actions", actions, record);
    }
  };
  ReadFields(at, entry, {{"name", Text(name)}, {"moments", moments}});
  if (record.Size() == 0) return;
  record.SetPosition(0);
  if (!t.LoadFromStream(record)) throw EDescription(at + "/moments", "cannot be stored");
}

std::unique_ptr<TPicture> ReadPicture(const std::string& path, const std::string& file) {
  TBitmap32 bm;
  if (!bm.LoadFromImageFile(file)) throw EDescription(path, "cannot read the picture " + file);
  return bm.CreateBitmap();
}

// "automatic", "full" or [left, top, right, bottom].
TField BoundingBox(int32_t& mode, TRect& box) {
  return [&mode, &box](const std::string& path, const json& v) {
    if (v == "automatic" || v == "full") {
      mode = v == "automatic" ? MASK_BOX_AUTOMATIC : MASK_BOX_FULL;
      return;
    }
    int32_t edges[4];
    if (!v.is_array() || v.size() != 4)
      throw EDescription(path, "expected automatic, full or [left, top, right, bottom]");
    for (size_t i = 0; i < 4; i++)
      Whole(edges[i], 0, INT32_MAX)(path + "/" + std::to_string(i), v[i]);
    mode = MASK_BOX_GIVEN;
    box = TRect{edges[0], edges[1], edges[2], edges[3]};
  };
}

// A sprite of PNG files, the first giving the size (the others are stretched to it), with the
// mask of a new sprite unless given.
void ReadSprite(const std::string& at, const json& entry, CSprite& s, std::string& name,
                const std::string& dir) {
  int32_t xorig = 0, yorig = 0, kind = MASK_PRECISE, tolerance = 0, bbmode = MASK_BOX_AUTOMATIC;
  bool separate = false;
  TRect box;
  std::vector<std::string> images;
  TField images_field = [&images](const std::string& path, const json& v) {
    if (!v.is_array()) throw EDescription(path, "expected a list of PNG files");
    images.resize(v.size());
    for (size_t i = 0; i < v.size(); i++) Text(images[i])(path + "/" + std::to_string(i), v[i]);
  };
  TField mask = [&](const std::string& path, const json& v) {
    ReadFields(path, v, {{"separate", Flag(separate)}, {"kind", Whole(kind, 0, 3)},
                         {"tolerance", Whole(tolerance, 0, 255)},
                         {"bbox", BoundingBox(bbmode, box)}});
  };
  ReadFields(at, entry, {{"name", Text(name)}, {"images", images_field},
                         {"xorig", Whole(xorig, INT32_MIN, INT32_MAX)},
                         {"yorig", Whole(yorig, INT32_MIN, INT32_MAX)}, {"mask", mask}});
  for (size_t i = 0; i < images.size(); i++) {
    auto picture = ReadPicture(at + "/images/" + std::to_string(i), dir + "/" + images[i]);
    if (i == 0) s.CreateFromBitmap(picture.get(), 2, false, xorig, yorig);
    else s.AddFromBitmap(picture.get(), false, false);
  }
  s.SetXOrigin(xorig);
  s.SetYOrigin(yorig);
  s.ComputeMask(separate, bbmode, box, kind, tolerance);
}

void ReadBackground(const std::string& at, const json& entry, CBackground& b, std::string& name,
                    const std::string& dir) {
  std::string image;
  ReadFields(at, entry, {{"name", Text(name)}, {"image", Text(image)}});
  if (!image.empty())
    b.CreateFromBitmap(ReadPicture(at + "/image", dir + "/" + image).get(), false, false);
}

}  // namespace

bool GamePack_IsResourceSection(const std::string& key) {
  static const char* const sections[] = {"constants", "triggers", "sounds",      "sprites",
                                         "backgrounds", "paths",  "scripts", "timelines"};
  return std::find(std::begin(sections), std::end(sections), key) != std::end(sections);
}

void GamePack_ClearResources() {
  Constant_Clear();
  Trigger_List.Clear();
  Sound_List.Clear();
  Sprite_List.Clear();
  Background_List.Clear();
  Path_List.Clear();
  Script_List.Clear();
  TimeLine_List.Clear();
}

void GamePack_ReadResources(const std::string& key, const std::string& path, const json& value,
                            const std::string& game_dir) {
  using namespace std::placeholders;
  if (key == "constants") {
    ReadConstants(path, value);
  } else if (key == "triggers") {
    ReadList<CTrigger>(Trigger_List, "trigger", path, value, ReadTrigger);
  } else if (key == "sounds") {
    ReadList<CSound>(Sound_List, "sound", path, value,
                     std::bind(ReadSound, _1, _2, _3, _4, game_dir));
  } else if (key == "sprites") {
    ReadList<CSprite>(Sprite_List, "sprite", path, value,
                      std::bind(ReadSprite, _1, _2, _3, _4, game_dir));
  } else if (key == "backgrounds") {
    ReadList<CBackground>(Background_List, "background", path, value,
                          std::bind(ReadBackground, _1, _2, _3, _4, game_dir));
  } else if (key == "paths") {
    ReadList<CPath>(Path_List, "path", path, value, ReadPath);
  } else if (key == "scripts") {
    ReadList<CScript>(Script_List, "script", path, value,
                      std::bind(ReadScript, _1, _2, _3, _4, game_dir));
  } else if (key == "timelines") {
    ReadList<CTimeLine>(TimeLine_List, "timeline", path, value, ReadTimeLine);
  }
}
