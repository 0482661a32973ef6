#include "runner/application/Runner_ReadGame.h"

#include <exception>
#include <memory>
#include <string>

#include "media/DPlay_Main.h"
#include "media/Media_Context.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "run/World_Context.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/application/Runner_Container.h"
#include "runner/application/Runner_Form.h"
#include "runner/application/Runner_Load.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/foundation/Support_Various.h"

namespace {

bool Fail(const char* message) {
  UI_ShowMessage(message);
  return false;
}

// The header as read, before anything acts on it. Reading stops at the first step that fails;
// Runner_ApplyHeader acts in the header's order and reports that failure where it always showed.
enum class THeaderStep { Version, Options, Content, Resources, Done };

struct TGameHeader {
  THeaderStep failed = THeaderStep::Done;
  std::exception_ptr error;  // what the failed step raised, if it raised
  bool debug = false;
  TOptions options;
  std::string file;
  std::unique_ptr<CStream> content;
  std::unique_ptr<CStream> resources;  // unscrambled in the stream's own buffer
};

TGameHeader Runner_ParseHeader(CStream& stream) {
  TGameHeader h;
  THeaderStep step = THeaderStep::Version;
  try {
    bool ok = stream.ReadInteger() == GameData_HeaderVersion;
    if (ok) {
      stream.ReadInteger();  // build day
      h.debug = stream.ReadBoolean();
      stream.ReadInteger();  // build seconds
      step = THeaderStep::Options;
      ok = Option_ReadFromStream(stream, h.options);
    }
    if (!ok) {
      h.failed = step;
      return h;
    }
    step = THeaderStep::Content;
    h.file = stream.ReadString();
    h.content = stream.ReadStreamC();
    step = THeaderStep::Resources;
    h.resources = stream.TakeStreamE();
  } catch (...) {
    h.failed = step;
    h.error = std::current_exception();
  }
  return h;
}

bool Runner_ApplyHeader(TGameHeader& h) {
  auto failed_at = [&h](THeaderStep step) {
    if (h.failed == step && h.error) std::rethrow_exception(h.error);
    return h.failed == step;
  };
  if (failed_at(THeaderStep::Version)) return Fail("Error: Wrong version number.");
  World().Runner_DebugMode = h.debug;
  Option_SetDefaults();
  if (failed_at(THeaderStep::Options)) return Fail("Error: Error in resource data.");
  Foundation().ROptions = std::move(h.options);
  LoadScreen_SetProgress(1, "Reading data");
  LoadScreen_Show(World().Runner_DebugMode);
  failed_at(THeaderStep::Content);  // fails only by raising
  if (!GameData_WriteTempFile(h.file, h.content->Memory(), static_cast<size_t>(h.content->Size())))
    return Fail("Error: Error in resource data.");
  failed_at(THeaderStep::Resources);
  return Runner_ReadResources(*h.resources);
}

// Where the game file stands once its container has been found and deciphered.
enum class TFileOutcome { Unreadable, NotAGame, Damaged, Read };

TFileOutcome Runner_Decipher(CStream& stream, int64_t marker) {
  // A damaged or cut container fails the check: reported like any other bad data.
  if (!GameData_Unseal(stream, marker)) return TFileOutcome::Damaged;
  stream.SetPosition(marker + 16);  // past the marker, the key word and the check word
  return TFileOutcome::Read;
}

TFileOutcome Runner_FindAndDecipher(CStream& stream) {
  int64_t marker = GameData_FindMarker(stream.Memory(), static_cast<size_t>(stream.Size()));
  return marker < 0 ? TFileOutcome::NotAGame : Runner_Decipher(stream, marker);
}

bool Runner_Report(TFileOutcome outcome, TGameHeader& header) {
  switch (outcome) {
    case TFileOutcome::Unreadable: return Fail("Error: Cannot read the game file.");
    case TFileOutcome::NotAGame: return Fail("Error: Not a valid game file.");
    case TFileOutcome::Damaged: return Fail("Error: Error in resource data.");
    case TFileOutcome::Read: break;
  }
  return Runner_ApplyHeader(header);
}

// The header of a deciphered stream, read and acted on; the outcome's message otherwise.
bool Runner_ReadDeciphered(TFileOutcome outcome, CStream& stream) {
  TGameHeader header;
  if (outcome == TFileOutcome::Read) header = Runner_ParseHeader(stream);
  return Runner_Report(outcome, header);
}

// The game file read, deciphered and its header taken apart, without acting on any of it.
struct TGameFile {
  std::exception_ptr error;
  TFileOutcome outcome = TFileOutcome::Unreadable;
  TGameHeader header;
};

TGameFile Runner_FetchGameFile() {
  TGameFile f;
  try {
    const std::string exe = Runner_ExePath();
    CStream::InitFastCRC();
    CStream stream;
    // Only the container is read when it stands right behind the image; otherwise the whole file.
    if (exe.empty())
      f.outcome = TFileOutcome::Unreadable;
    else if (Runner_LoadContainer(exe, stream))
      f.outcome = Runner_Decipher(stream, 0);
    else if (!stream.LoadFromFile(exe))
      f.outcome = TFileOutcome::Unreadable;
    else
      f.outcome = Runner_FindAndDecipher(stream);
    if (f.outcome == TFileOutcome::Read) f.header = Runner_ParseHeader(stream);
  } catch (...) {
    f.error = std::current_exception();
  }
  return f;
}

// The game file read ahead, this file's own: Runner_ReadAhead reads it while the start timer
// waits and Runner_ReadGameFile takes it.
std::unique_ptr<TGameFile>& Runner_AheadFile() {
  static std::unique_ptr<TGameFile> file;
  return file;
}

}  // namespace

bool Runner_ReadAhead() {
  if (!Runner_AheadFile()) Runner_AheadFile() = std::make_unique<TGameFile>(Runner_FetchGameFile());
  const TGameFile& f = *Runner_AheadFile();
  return !f.error && f.outcome == TFileOutcome::Read && f.header.failed == THeaderStep::Done;
}

bool Runner_ReadGameFile() {
  std::string exe = Runner_ExePath();
  std::string name = exe.substr(exe.rfind('/') + 1);
  Application_SetTitle(name.substr(0, name.rfind('.')));
  Runner_ReadAhead();
  std::unique_ptr<TGameFile> file = std::move(Runner_AheadFile());
  if (file->error) std::rethrow_exception(file->error);
  return Runner_Report(file->outcome, file->header);
}

bool Runner_ReadGameData(CStream& stream) {
  return Runner_ReadDeciphered(Runner_FindAndDecipher(stream), stream);
}

bool Runner_ReadContainer(CStream& stream, int64_t marker) {
  return Runner_ReadDeciphered(Runner_Decipher(stream, marker), stream);
}

bool Runner_ReadHeader(CStream& stream) {
  TGameHeader header = Runner_ParseHeader(stream);
  return Runner_ApplyHeader(header);
}

bool Runner_ReadResources(CStream& r) {
  RWorld& w = World();
  int32_t n = r.ReadInteger();
  if (n < 0 || static_cast<uint64_t>(n) * 4 > r.Remaining())
    return Fail("Error: Error in resource data.");
  r.SetPosition(r.Position() + int64_t(n) * 4);
  r.ReadInteger();  // flags
  w.Runner_GameId = r.ReadInteger();
  r.Read(w.Runner_GameGuid.data(), w.Runner_GameGuid.size());
  Media().MP_GameGuid = w.Runner_GameGuid;  // only this game's sessions are found
  for (const TGameDataChunk& chunk : GameData_Chunks) {
    LoadScreen_SetProgress(chunk.percent, chunk.text);
    if (!chunk.load(r)) return Fail("Error: Error in resource data.");
  }
  return true;
}

bool GameData_WriteTempFile(const std::string& name, const uint8_t* data, size_t size) {
  return File_WriteTempFile("", name, data, size);
}

void GameData_WriteResources(CStream& resources, const TGameDataDesc& desc) {
  resources.WriteInteger(0);  // no unused Integers
  resources.WriteInteger(0);  // flags
  resources.WriteInteger(desc.game_id);
  resources.Write(desc.guid.data(), desc.guid.size());
  for (const TGameDataChunk& chunk : GameData_Chunks) chunk.save(resources, desc);
}

void GameData_WriteHeader(CStream& body, const TGameDataDesc& desc, const TOptions& options,
                          const CStream& resources) {
  body.WriteInteger(GameData_HeaderVersion);
  body.WriteInteger(0);  // build day
  body.WriteBoolean(desc.debug);
  body.WriteInteger(0);  // build seconds
  Option_SaveToStream(body, options);
  body.WriteString(desc.d3dx_name);
  CStream d3dx;
  d3dx.Write(desc.d3dx.data(), desc.d3dx.size());
  body.WriteStreamC(d3dx);
  body.WriteStreamE(resources);
}

void GameData_WriteGame(CStream& out, const TGameDataDesc& desc, const TOptions& options) {
  CStream resources, body;
  GameData_WriteResources(resources, desc);
  GameData_WriteHeader(body, desc, options, resources);
  GameData_Seal(body, out);
}
