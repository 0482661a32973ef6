#include "run/Run_Save.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "code/Code_Error.h"
#include "code/Variable_Main.h"
#include "graphics/world/Room_Draw.h"
#include "platform/filename/FileWrite.h"
#include "platform/filename/GamePath.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

constexpr uint64_t kRoomSlotSize = 4;  // the present flag
constexpr size_t kHeadSize = 8;        // the version and the game id
// No saved game is larger: a larger file is taken for a damaged one, and a game state that
// would make one is not saved.
constexpr int64_t kLargestSave = int64_t{256} << 20;

// A saved game read in full, not yet part of the run state.
struct RSavedGame {
  int32_t roomindex = 0, transition = 0, score = 0, lives = 0;
  double health = 0;
  int32_t cursor = -1, stepcount = 0;
  bool autodraw = true;
  std::vector<std::unique_ptr<CRoom>> rooms;
  int32_t lastinstance = 0, lasttile = 0;
};

void Report(const std::string& message) { Code_Error_Runtime(message, false); }

// Appending the many small values one by one costs far more than writing them over bytes that
// are already there: the stream is sized to a guess first and cut to what was written.
template <typename Write>
void WriteSized(CStream& str, int64_t guess, Write write) {
  str.SetSize(guess);
  str.SetPosition(0);
  write();
  str.SetSize(str.Position());
}

// A generous guess of the size of the file.
int64_t GuessSize() {
  constexpr int64_t kFixed = 64 << 10, kRoom = 4 << 10, kTile = 96, kInstance = 512, kVariable = 64;
  int64_t bytes = kFixed;
  auto instance = [&bytes](const CInstance* inst) {
    bytes += kInstance + kVariable * inst->i_vars.Count();
  };
  for (const std::unique_ptr<CRoom>& room : World().Run_RoomCopies) {
    if (!room) continue;
    bytes += kRoom + kTile * room->TileNumber();
    for (int32_t i = 0; i < room->Number(); i++) instance(room->GetInstance(i));
    for (int32_t i = 0; i < room->Number_Deact(); i++) instance(room->GetInstanceDeact(i));
  }
  return bytes;
}

void WriteGame(CStream& str) {
  RWorld& w = World();
  str.WriteInteger(Game_SaveVersion);
  str.WriteInteger(w.Runner_GameId);
  for (int32_t v : {w.Run_CurrentRoomIndex, w.Run_TransitionKind, w.Run_Score, w.Run_Lives})
    str.WriteInteger(v);
  str.WriteReal(w.Run_Health);
  str.WriteInteger(w.Run_CursorSprite);
  str.WriteInteger(w.Run_StepCount);
  str.WriteBoolean(w.Run_AutomaticDraw);
  Variable_SaveGlobals(str);
  str.WriteInteger(static_cast<int32_t>(w.Run_RoomCopies.size()));
  for (const std::unique_ptr<CRoom>& room : w.Run_RoomCopies) {
    str.WriteBoolean(room != nullptr);
    if (room) room->SaveGameToStream(str);
  }
  str.WriteInteger(w.Instance_LastId);
  str.WriteInteger(w.Tile_LastId);
}

// Every instance, active or deactivated, is of an object that exists.
bool ObjectsExist(const CRoom& room) {
  for (int32_t i = 0; i < room.Number(); i++)
    if (!World().Object_List.Exists(room.GetInstance(i)->objectindex())) return false;
  for (int32_t i = 0; i < room.Number_Deact(); i++)
    if (!World().Object_List.Exists(room.GetInstanceDeact(i)->objectindex())) return false;
  return true;
}

// Everything after the version and the game id. False for data cut short, a count that cannot
// fit or an index of nothing; the globals are read into the live list, which the caller puts
// back then.
bool ReadGame(CStream& str, RSavedGame& game) {
  for (int32_t* v : {&game.roomindex, &game.transition, &game.score, &game.lives})
    *v = str.ReadInteger();
  game.health = str.ReadReal();
  game.cursor = str.ReadInteger();
  game.stepcount = str.ReadInteger();
  game.autodraw = str.ReadBoolean();
  if (!Variable_LoadGlobals(str)) return false;
  const int32_t n = str.ReadInteger();
  if (n < 0 || static_cast<uint64_t>(n) * kRoomSlotSize > str.Remaining()) return false;
  game.rooms.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; i++) {
    if (!str.ReadBoolean()) continue;
    auto room = std::make_unique<CRoom>();
    if (!World().Room_List.Exists(i) || !room->LoadGameFromStream(str) || !ObjectsExist(*room))
      return false;
    game.rooms[static_cast<size_t>(i)] = std::move(room);
  }
  game.lastinstance = str.ReadInteger();
  game.lasttile = str.ReadInteger();
  return game.roomindex >= 0 && game.roomindex < n &&
         game.rooms[static_cast<size_t>(game.roomindex)];
}

// Reads the version and the game id; false, with the error reported, when they refuse the file.
bool HeadAccepted(CStream& str, const std::string& failed) {
  const char* refusal = nullptr;
  try {
    if (str.ReadInteger() != Game_SaveVersion)
      refusal = "Cannot load game saved with other version.";
    else if (str.ReadInteger() != World().Runner_GameId)
      refusal = "This is a save file for a different game!";
  } catch (const EStreamError&) {
    refusal = failed.c_str();
  }
  if (refusal) Report(refusal);
  return !refusal;
}

void Apply(RSavedGame& game) {
  RWorld& w = World();
  w.Run_CurrentRoomIndex = game.roomindex;
  w.Run_TransitionKind = game.transition;
  w.Run_Score = game.score;
  w.Run_Lives = game.lives;
  w.Run_Health = game.health;
  w.Run_CursorSprite = game.cursor;
  w.Run_StepCount = game.stepcount;
  w.Run_AutomaticDraw = game.autodraw;
  w.Run_RoomCopies = std::move(game.rooms);
  w.Run_CurrentRoom = w.Run_RoomCopies[static_cast<size_t>(game.roomindex)].get();
  w.Instance_LastId = game.lastinstance;
  w.Tile_LastId = game.lasttile;
  if (w.Run_CurrentRoom) GR_Screen_Fit_Region_To_Views(*w.Run_CurrentRoom);
}

}  // namespace

std::string Game_SaveFileName() { return "_save" + std::to_string(World().Runner_GameId) + ".sav"; }

// Through a temporary file of its own, so that another copy of the game saving under the same
// name, a full disk or the end of the program never leaves a cut file.
void Game_Save(const std::string& fname) {
  if (Run_SecureWriteRefused(fname))
    return Report("In secure mode you cannot save game to file " + fname);
  CStream str;
  WriteSized(str, GuessSize(), [&str] { WriteGame(str); });
  const std::string_view bytes(reinterpret_cast<const char*>(str.Memory()),
                               static_cast<size_t>(str.Size()));
  if (str.Size() > kLargestSave || !File_WriteWhole(File_GamePath(fname), bytes))
    Report("Failed to save game to file " + fname);
}

void Game_Load(const std::string& fname) {
  const std::string path = File_GamePath(fname);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  const std::string failed = "Failed to load game from file " + fname;
  // The version and the game id are judged before the rest is read, and again in what was read.
  CStream str;
  if (!str.LoadHeadFromFile(path, kHeadSize)) return Report(failed);
  if (!HeadAccepted(str, failed)) return;
  if (!str.LoadFromFile(path, kLargestSave)) return Report(failed);
  if (!HeadAccepted(str, failed)) return;
  // The globals are read in place and put back from this copy when the rest fails; it is guessed
  // as large as the file, up to a limit.
  constexpr int64_t kGlobalsGuess = 1 << 20;
  CStream globals;
  WriteSized(globals, std::min(str.Size(), kGlobalsGuess),
             [&globals] { Variable_SaveGlobals(globals); });
  globals.SetPosition(0);
  RSavedGame game;
  bool ok = false;
  try {
    ok = ReadGame(str, game);
  } catch (const std::exception&) {
  }
  if (!ok) {
    Variable_LoadGlobals(globals);
    return Report(failed);
  }
  Apply(game);
}

void Run_LoadGame() {
  RWorld& w = World();
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  IO_Clear();
  const RRunEvent running = Run_RunningEvent();
  Run_SetRunningEvent(w.Run_PendingLoadEvent);
  Game_Load(w.Run_PendingLoadFile);
  Run_SetRunningEvent(running);
}
