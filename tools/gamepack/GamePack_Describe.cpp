/*
 * Reads the text of game.json into the writer's description, the options and the resource lists of
 * the shared World(). GamePack_Describe first resets that state, then lets the kGame table pass
 * each section to its reader, and finally has the collected code checked, once all names are
 * known. Errors leave as EDescription and may leave the lists partly filled; the next call starts
 * by resetting them. GamePack_Summary reads the same lists, so it is meaningful after a successful
 * description.
 */
#include "tools/gamepack/GamePack_Describe.h"

#include <random>

#include "run/Event_Library.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "tools/gamepack/GamePack_Compile.h"
#include "tools/gamepack/GamePack_Extensions.h"
#include "tools/gamepack/GamePack_Fields.h"
#include "tools/gamepack/GamePack_Fonts.h"
#include "tools/gamepack/GamePack_Help.h"
#include "tools/gamepack/GamePack_Json.h"
#include "tools/gamepack/GamePack_Objects.h"
#include "tools/gamepack/GamePack_Resources.h"
#include "tools/gamepack/GamePack_Rooms.h"
#include "tools/gamepack/GamePack_Settings.h"

namespace {

// What the section readers share. It owns nothing: the references are to the arguments of
// GamePack_Describe and are good for the length of that call.
struct TGame {
  TGameDataDesc& desc;
  TOptions& options;
  const std::string& dir;
};

// A section whose records cannot be written yet: only an empty list.
void Pending(TAt path, TValue v, TGame&) {
  if (!v.is_array()) throw EDescription(path, "expected a list");
  // The first element is named as the culprit, hence the "/0" on the path; an empty list passes
  // and changes nothing.
  if (!v.empty()) throw EDescription(path + "/0", "this kind cannot be written yet");
}

// Adapts a reader that wants just the game folder to the signature of the table. The reader is a
// template argument, so each use is a plain function with nothing to capture.
template <void (*Read)(TAt, TValue, const std::string&)>
void Section(TAt path, TValue v, TGame& g) {
  Read(path, v, g.dir);
}

// Stores each text at once, in list order, but leaves its compilation to the csInitCode stage,
// which follows the constants, triggers, scripts, time lines and objects.
void InitCode(TAt path, TValue v, TGame&) {
  if (!v.is_array()) throw EDescription(path, "expected a list");
  for (size_t i = 0; i < v.size(); i++) {
    std::string at = GamePack_At(path, i);
    if (!v[i].is_string()) throw EDescription(at, "expected a code text");
    std::string text = v[i].get<std::string>();
    World().Action_LibraryInitCode.push_back(text);
    // The path and text are captured by copy: the check runs from GamePack_CheckCode, long after
    // these locals are gone. The file name is empty because the code stands in game.json itself.
    GamePack_DeferCode(csInitCode, [at, text] { GamePack_CompileText(at, "", text, false); });
  }
}

// Sections that refer to others come after them: the extensions' functions come before any code
// that calls them, fonts may refer to sprites, time lines and
// objects to any object, rooms to objects and backgrounds, the order to rooms.
const TFieldTable<TGame> kGame(
    "/", {
             {"game_id",
              [](TAt p, TValue v, TGame& g) {
                if (!GamePack_Integer(v, INT32_MIN, INT32_MAX, g.desc.game_id))
                  throw EDescription(p, "expected a 32-bit integer");
              }},
             {"debug", [](TAt p, TValue v, TGame& g) { g.desc.debug = GamePack_Flag(p, v); }},
             {"settings",
              [](TAt p, TValue v, TGame& g) { GamePack_ReadSettings(p, v, g.options, g.dir); }},
             {"extensions",
              [](TAt p, TValue v, TGame& g) { GamePack_ReadExtensions(p, v, g.dir, g.desc); }},
             {"constants", Section<GamePack_ReadConstants>},
             {"triggers", Section<GamePack_ReadTriggers>},
             {"sounds", Section<GamePack_ReadSounds>},
             {"sprites", Section<GamePack_ReadSprites>},
             {"backgrounds", Section<GamePack_ReadBackgrounds>},
             {"paths", Section<GamePack_ReadPaths>},
             {"scripts", Section<GamePack_ReadScripts>},
             {"fonts", Section<GamePack_ReadFonts>},
             {"objects", Section<GamePack_ReadObjects>},
             {"timelines", Section<GamePack_ReadTimeLines>},
             {"rooms", [](TAt p, TValue v, TGame&) { GamePack_ReadRooms(p, v); }},
             {"room_order", [](TAt p, TValue v, TGame&) { GamePack_ReadRoomOrder(p, v); }},
             {"included_files", Pending},
             {"game_information", Section<GamePack_ReadHelp>},
             {"init_code", InitCode},
         });

}  // namespace

void GamePack_Describe(const std::string& json_text, const std::string& game_dir,
                       TGameDataDesc& desc, TOptions& options) {
  TJson game = GamePack_ParseJson(json_text);
  // The resets come before any reading because the resource lists, deferred checks and script
  // names live outside this function; what an earlier call left there would otherwise mix with
  // this game.
  options = TOptions{};
  desc = TGameDataDesc{};
  GamePack_ClearResources();
  GamePack_ClearObjects();
  GamePack_ClearRooms();
  GamePack_ClearCode();
  Extension_Clear();
  GamePack_ClearHelp();
  // Shared here so the compiler's names match the lists as they stand before any section is read;
  // GamePack_CheckCode shares them again once the sections have filled the lists.
  GamePack_ShareNames();
  World().Action_LibraryInitCode.clear();
  std::random_device random;
  // The guid comes from the random device and not from the text, so describing the same game twice
  // does not give the same bytes.
  for (auto& byte : desc.guid) byte = static_cast<uint8_t>(random());

  TGame entry{desc, options, game_dir};
  kGame.Read("", game, entry);
  // Must follow the reading of the sections, since a default order needs the rooms. The test is
  // for the key, not for an empty list: an order given as [] is kept as it is.
  if (!game.contains("room_order")) GamePack_DefaultRoomOrder();
  // Comes after the whole description is read, so code may name a resource from a later section.
  // The first check that fails throws and ends the description.
  GamePack_CheckCode();
  // The game starts in the first room of the order: without one it stops before anything runs.
  // An empty room order given as such packs, for games that are only read back.
  if (World().Room_Order.empty() && !game.contains("room_order"))
    throw EDescription("/rooms", "the game has no room: it needs one to start in");
}

std::string GamePack_Summary() {
  RWorld& w = World();
  struct TCount {
    int32_t count;
    const char *one, *many;
  };
  // A generic lambda, because the lists have different types.
  auto count = [](const auto& list) { return int32_t(GamePack_Names(list).size()); };
  const TCount counts[] = {
      {count(w.Sprite_List), "sprite", "sprites"},
      {count(w.Sound_List), "sound", "sounds"},
      {count(w.Background_List), "background", "backgrounds"},
      {count(w.Path_List), "path", "paths"},
      {count(w.Script_List), "script", "scripts"},
      {count(w.Font_List), "font", "fonts"},
      {count(w.TimeLine_List), "time line", "time lines"},
      {count(w.Object_List), "object", "objects"},
      {count(w.Room_List), "room", "rooms"},
  };
  std::string summary;
  // Kinds with a count of zero are left out: 3 sprites, no sounds and 1 room give "3 sprites, 1
  // room". The order is that of the array above.
  for (const TCount& c : counts)
    if (c.count > 0)
      summary += (summary.empty() ? "" : ", ") + std::to_string(c.count) + " " +
                 (c.count == 1 ? c.one : c.many);
  return summary.empty() ? "no resources" : summary;
}
