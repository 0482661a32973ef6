#include "tools/gamepack/GamePack_Describe.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "run/Event_Library.h"
#include "tools/gamepack/GamePack_Fonts.h"
#include "tools/gamepack/GamePack_Objects.h"
#include "tools/gamepack/GamePack_Resources.h"
#include "tools/gamepack/GamePack_Rooms.h"

using nlohmann::json;

namespace {

// The sections whose records cannot be written yet: only empty ones.
const char* const kPending[] = {"included_files", "extensions"};

// The sections read after all others, in this order: fonts may refer to sprites, time lines and
// objects to any object, rooms to objects and backgrounds, the order to rooms.
const char* const kLast[] = {"fonts", "timelines", "objects", "rooms", "room_order"};

struct TSetting {
  std::function<void(const std::string& path, const json& value, TOptions& o,
                     const std::string& dir)>
      read;
};

TSetting Flag(bool TOptions::*field) {
  return {[field](const std::string& path, const json& v, TOptions& o, const std::string&) {
    if (!v.is_boolean()) throw EDescription(path, "expected true or false");
    o.*field = v.get<bool>();
  }};
}

TSetting Number(int32_t TOptions::*field, int64_t low, int64_t high) {
  return {[=](const std::string& path, const json& v, TOptions& o, const std::string&) {
    if (!GamePack_Integer(v, low, high, o.*field))
      throw EDescription(
          path, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  }};
}

TSetting Image(std::unique_ptr<TPicture> TOptions::*field) {
  return {[field](const std::string& path, const json& v, TOptions& o, const std::string& dir) {
    if (v.is_null()) {
      (o.*field).reset();
      return;
    }
    if (!v.is_string()) throw EDescription(path, "expected a PNG file name or null");
    std::vector<TPicture> frames;
    std::string file = dir + "/" + v.get<std::string>();
    if (!Picture_LoadFile(file, frames) || frames.empty())
      throw EDescription(path, "cannot read the picture " + file);
    o.*field = std::make_unique<TPicture>(std::move(frames[0]));
  }};
}

const std::map<std::string, TSetting>& Settings() {
  static const std::map<std::string, TSetting> table = {
      {"fullscreen", Flag(&TOptions::fullscreen)},
      {"interpolate", Flag(&TOptions::interpolate)},
      {"noborder", Flag(&TOptions::noborder)},
      {"showcursor", Flag(&TOptions::showcursor)},
      {"scale", Number(&TOptions::scale, INT32_MIN, INT32_MAX)},
      {"sizeable", Flag(&TOptions::sizeable)},
      {"stayontop", Flag(&TOptions::stayontop)},
      {"windowcolor", Number(&TOptions::windowcolor, 0, 0xFFFFFF)},
      {"setresolution", Flag(&TOptions::setresolution)},
      {"colordepth", Number(&TOptions::colordepth, 0, 2)},
      {"resolution", Number(&TOptions::resolution, 0, 6)},
      {"frequency", Number(&TOptions::frequency, 0, 5)},
      {"nobuttons", Flag(&TOptions::nobuttons)},
      {"vsync", Flag(&TOptions::vsync)},
      {"noscreensaver", Flag(&TOptions::noscreensaver)},
      {"keyf4", Flag(&TOptions::keyf4)},
      {"keyf1", Flag(&TOptions::keyf1)},
      {"keyesc", Flag(&TOptions::keyesc)},
      {"keyf5f6", Flag(&TOptions::keyf5f6)},
      {"keyf9", Flag(&TOptions::keyf9)},
      {"closeasesc", Flag(&TOptions::closeasesc)},
      {"priority", Number(&TOptions::priority, 0, 2)},
      {"freezeonfocus", Flag(&TOptions::freezeonfocus)},
      {"showprogress", Flag(&TOptions::showprogress)},
      {"backimage", Image(&TOptions::backimage)},
      {"frontimage", Image(&TOptions::frontimage)},
      {"loadimage", Image(&TOptions::loadimage)},
      {"loadtransparent", Flag(&TOptions::loadtransparent)},
      {"loadalpha", Number(&TOptions::loadalpha, 0, 255)},
      {"scaleprogress", Flag(&TOptions::scaleprogress)},
      {"showerrors", Flag(&TOptions::showerrors)},
      {"logerrors", Flag(&TOptions::logerrors)},
      {"aborterrors", Flag(&TOptions::aborterrors)},
      {"uninitzero", Flag(&TOptions::uninitzero)},
      {"argerrors", Flag(&TOptions::argerrors)},
  };
  return table;
}

}  // namespace

bool GamePack_Integer(const json& v, int64_t low, int64_t high, int32_t& out) {
  if (!v.is_number_integer()) return false;
  int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX
                                                                                : v.get<int64_t>();
  if (n < low || n > high) return false;
  out = static_cast<int32_t>(n);
  return true;
}

void GamePack_Describe(const std::string& json_text, const std::string& game_dir,
                       TGameDataDesc& desc, TOptions& options) {
  json game;
  try {
    game = json::parse(json_text);
  } catch (const json::parse_error& e) {
    throw EDescription("", std::string("not valid JSON: ") + e.what());
  }
  if (!game.is_object()) throw EDescription("", "expected an object");
  options = TOptions{};
  desc = TGameDataDesc{};
  GamePack_ClearResources();
  GamePack_ClearObjects();
  GamePack_ClearRooms();
  Action_LibraryInitCode.clear();
  std::random_device random;
  for (auto& byte : desc.guid) byte = static_cast<uint8_t>(random());

  for (const auto& [key, value] : game.items()) {
    std::string path = "/" + key;
    if (std::find(std::begin(kLast), std::end(kLast), key) != std::end(kLast)) continue;
    if (key == "game_id") {
      if (!GamePack_Integer(value, INT32_MIN, INT32_MAX, desc.game_id))
        throw EDescription(path, "expected a 32-bit integer");
    } else if (key == "debug") {
      if (!value.is_boolean()) throw EDescription(path, "expected true or false");
      desc.debug = value.get<bool>();
    } else if (key == "settings") {
      if (!value.is_object()) throw EDescription(path, "expected an object");
      for (const auto& [name, setting] : value.items()) {
        auto found = Settings().find(name);
        if (found == Settings().end())
          throw EDescription(path + "/" + name, "not a field of the settings");
        found->second.read(path + "/" + name, setting, options, game_dir);
      }
    } else if (key == "game_information") {
      if (!value.is_object()) throw EDescription(path, "expected an object");
      if (!value.empty())
        throw EDescription(path + "/" + value.begin().key(), "cannot be written yet");
    } else if (key == "init_code") {
      if (!value.is_array()) throw EDescription(path, "expected a list");
      for (size_t i = 0; i < value.size(); i++) {
        if (!value[i].is_string())
          throw EDescription(path + "/" + std::to_string(i), "expected a code text");
        Action_LibraryInitCode.push_back(value[i].get<std::string>());
      }
    } else if (GamePack_IsResourceSection(key)) {
      GamePack_ReadResources(key, path, value, game_dir);
    } else if (std::find(std::begin(kPending), std::end(kPending), key) != std::end(kPending)) {
      if (!value.is_array()) throw EDescription(path, "expected a list");
      if (!value.empty()) throw EDescription(path + "/0", "this kind cannot be written yet");
    } else {
      throw EDescription(path, "not a field of the game description");
    }
  }

  GamePack_ShareScriptNames();
  const json none = json::array();
  auto section = [&game, &none](const char* key) -> const json& {
    auto found = game.find(key);
    return found == game.end() ? none : *found;
  };
  GamePack_ReadFonts("/fonts", section("fonts"));
  GamePack_NameObjects("/objects", section("objects"));
  GamePack_ReadResources("timelines", "/timelines", section("timelines"), game_dir);
  GamePack_ReadObjects("/objects", section("objects"));
  GamePack_ReadRooms("/rooms", section("rooms"));
  if (game.contains("room_order")) {
    GamePack_ReadRoomOrder("/room_order", section("room_order"));
  } else {
    GamePack_DefaultRoomOrder();
  }
}
