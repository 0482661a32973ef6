#include "tools/gamepack/GamePack_Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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
#include "tools/gamepack/GamePack_Fields.h"
#include "tools/gamepack/GamePack_Objects.h"

using nlohmann::json;

namespace {

void ReadConstants(const std::string& path, const json& value) {
  if (!value.is_array()) throw EDescription(path, "expected a list");
  Constant_Clear();
  for (size_t i = 0; i < value.size(); i++) {
    std::string at = path + "/" + std::to_string(i), name, text = "0";
    GamePack_ReadFields(at, value[i],
                        {{"name", GamePack_Text(name)}, {"value", GamePack_Text(text)}});
    if (name.empty()) throw EDescription(at + "/name", "a constant needs a name");
    Constant_Names.push_back(name);
    Constant_Values.push_back(text);
    Constant_Count++;
  }
}

void ReadTrigger(const std::string& at, const json& entry, CTrigger& t, std::string& name) {
  t.i_name = name;
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(t.i_name)},
                       {"condition", GamePack_Text(t.i_condition)},
                       {"moment", GamePack_Moment(t.i_moment)},
                       {"constant", GamePack_Text(t.i_constname)}});
}

void ReadSound(const std::string& at, const json& entry, CSound& s, std::string& name,
               const std::string& dir) {
  std::string file;
  int32_t kind = 0, effects = 0;
  bool preload = true;
  double volume = 1, pan = 0;
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(name)},
                       {"file", GamePack_Text(file)},
                       {"kind", GamePack_Whole(kind, 0, 3)},
                       {"effects", GamePack_Whole(effects, 0, INT32_MAX)},
                       {"preload", GamePack_Flag(preload)},
                       {"volume", GamePack_Real(volume, 0, 1)},
                       {"pan", GamePack_Real(pan, -1, 1)}});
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
      double x = GamePack_Number(point + "/0", v[i][0], -limit, limit);
      double y = GamePack_Number(point + "/1", v[i][1], -limit, limit);
      double speed = v[i].size() == 3 ? GamePack_Number(point + "/2", v[i][2], 0, limit) : 100;
      p.AddPoint(x, y, speed);
    }
  };
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(name)},
                       {"kind", GamePack_Whole(kind, 0, 1)},
                       {"closed", GamePack_Flag(closed)},
                       {"precision", GamePack_Whole(precision, 0, 8)},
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
    GamePack_Text(s.s_text)(path, v);
    has_code = true;
  };
  GamePack_ReadFields(
      at, entry, {{"name", GamePack_Text(name)}, {"code", code}, {"file", GamePack_Text(file)}});
  if (has_code && !file.empty()) throw EDescription(at + "/file", "give code or file, not both");
  if (!file.empty()) s.s_text = GamePack_ReadFile(at + "/file", dir + "/" + file);
}

void ReadTimeLine(const std::string& at, const json& entry, CTimeLine& t, std::string& name) {
  TField moments = [&t](const std::string& path, const json& v) {
    if (!v.is_array()) throw EDescription(path, "expected a list of moments");
    int64_t last = INT64_MIN;
    for (size_t i = 0; i < v.size(); i++) {
      std::string moment = GamePack_At(path, i);
      int32_t step = 0;
      json actions = json::array();
      GamePack_ReadFields(
          moment, v[i],
          {{"step", GamePack_Whole(step, 0, INT32_MAX)},
           {"actions", [&actions](const std::string&, const json& a) { actions = a; }}});
      if (step <= last) throw EDescription(moment + "/step", "steps must ascend");
      last = step;
      t.AddMoment(step);
      GamePack_ReadEvent(moment + "/actions", actions, *t.GetEvent(t.Find(step)));
    }
  };
  GamePack_ReadFields(at, entry, {{"name", GamePack_Text(name)}, {"moments", moments}});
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
      GamePack_Whole(edges[i], 0, INT32_MAX)(path + "/" + std::to_string(i), v[i]);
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
    for (size_t i = 0; i < v.size(); i++)
      GamePack_Text(images[i])(path + "/" + std::to_string(i), v[i]);
  };
  TField mask = [&](const std::string& path, const json& v) {
    GamePack_ReadFields(path, v,
                        {{"separate", GamePack_Flag(separate)},
                         {"kind", GamePack_Whole(kind, 0, 3)},
                         {"tolerance", GamePack_Whole(tolerance, 0, 255)},
                         {"bbox", BoundingBox(bbmode, box)}});
  };
  GamePack_ReadFields(at, entry,
                      {{"name", GamePack_Text(name)},
                       {"images", images_field},
                       {"xorig", GamePack_Whole(xorig, INT32_MIN, INT32_MAX)},
                       {"yorig", GamePack_Whole(yorig, INT32_MIN, INT32_MAX)},
                       {"mask", mask}});
  for (size_t i = 0; i < images.size(); i++) {
    auto picture = ReadPicture(at + "/images/" + std::to_string(i), dir + "/" + images[i]);
    if (i == 0)
      s.CreateFromBitmap(picture.get(), 2, false, xorig, yorig);
    else
      s.AddFromBitmap(picture.get(), false, false);
  }
  s.SetXOrigin(xorig);
  s.SetYOrigin(yorig);
  s.ComputeMask(separate, bbmode, box, kind, tolerance);
}

void ReadBackground(const std::string& at, const json& entry, CBackground& b, std::string& name,
                    const std::string& dir) {
  std::string image;
  GamePack_ReadFields(at, entry, {{"name", GamePack_Text(name)}, {"image", GamePack_Text(image)}});
  if (!image.empty())
    b.CreateFromBitmap(ReadPicture(at + "/image", dir + "/" + image).get(), false, false);
}

}  // namespace

bool GamePack_IsResourceSection(const std::string& key) {
  static const char* const sections[] = {"constants",   "triggers", "sounds",  "sprites",
                                         "backgrounds", "paths",    "scripts", "timelines"};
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
    GamePack_ReadList<CTrigger>(Trigger_List, "trigger", path, value, ReadTrigger);
  } else if (key == "sounds") {
    GamePack_ReadList<CSound>(Sound_List, "sound", path, value,
                              std::bind(ReadSound, _1, _2, _3, _4, game_dir));
  } else if (key == "sprites") {
    GamePack_ReadList<CSprite>(Sprite_List, "sprite", path, value,
                               std::bind(ReadSprite, _1, _2, _3, _4, game_dir));
  } else if (key == "backgrounds") {
    GamePack_ReadList<CBackground>(Background_List, "background", path, value,
                                   std::bind(ReadBackground, _1, _2, _3, _4, game_dir));
  } else if (key == "paths") {
    GamePack_ReadList<CPath>(Path_List, "path", path, value, ReadPath);
  } else if (key == "scripts") {
    GamePack_ReadList<CScript>(Script_List, "script", path, value,
                               std::bind(ReadScript, _1, _2, _3, _4, game_dir));
  } else if (key == "timelines") {
    GamePack_ReadList<CTimeLine>(TimeLine_List, "timeline", path, value, ReadTimeLine);
  }
}
