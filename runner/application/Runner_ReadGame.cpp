#include "runner/application/Runner_ReadGame.h"

#include <memory>

#include "media/DPlay_Main.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "run/Run_Global.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/application/Runner_Container.h"
#include "runner/application/Runner_Form.h"
#include "runner/application/Runner_Load.h"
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

}  // namespace

bool Runner_ReadGameFile() {
  std::string exe = Runner_ExePath();
  std::string name = exe.substr(exe.rfind('/') + 1);
  Application_SetTitle(name.substr(0, name.rfind('.')));
  CStream stream;
  CStream::InitFastCRC();
  if (exe.empty()) return Fail("Error: Cannot read the game file.");
  // Only the container is read when it stands right behind the image; otherwise the whole file.
  if (Runner_LoadContainer(exe, stream)) return Runner_ReadContainer(stream, 0);
  if (!stream.LoadFromFile(exe)) return Fail("Error: Cannot read the game file.");
  return Runner_ReadGameData(stream);
}

bool Runner_ReadGameData(CStream& stream) {
  int64_t marker = GameData_FindMarker(stream.Memory(), static_cast<size_t>(stream.Size()));
  if (marker < 0) return Fail("Error: Not a valid game file.");
  return Runner_ReadContainer(stream, marker);
}

bool Runner_ReadContainer(CStream& stream, int64_t marker) {
  // A damaged or cut container fails the check: reported like any other bad data.
  if (!GameData_Unseal(stream, marker)) return Fail("Error: Error in resource data.");
  stream.SetPosition(marker + 16);  // past the marker, the key word and the check word
  return Runner_ReadHeader(stream);
}

bool Runner_ReadHeader(CStream& stream) {
  if (stream.ReadInteger() != GameData_HeaderVersion) return Fail("Error: Wrong version number.");
  stream.ReadInteger();  // build day
  Runner_DebugMode = stream.ReadBoolean();
  stream.ReadInteger();  // build seconds
  if (!Option_LoadFromStream(stream)) return Fail("Error: Error in resource data.");
  LoadScreen_SetProgress(1, "Reading data");
  LoadScreen_Show(Runner_DebugMode);
  std::string file = stream.ReadString();
  std::unique_ptr<CStream> content = stream.ReadStreamC();
  if (!GameData_WriteTempFile(file, content->Memory(), static_cast<size_t>(content->Size())))
    return Fail("Error: Error in resource data.");
  return Runner_ReadResources(stream);
}

bool Runner_ReadResources(CStream& stream) {
  std::unique_ptr<CStream> r = stream.TakeStreamE();
  int32_t n = r->ReadInteger();
  if (n < 0 || static_cast<uint64_t>(n) * 4 > r->Remaining())
    return Fail("Error: Error in resource data.");
  r->SetPosition(r->Position() + int64_t(n) * 4);
  r->ReadInteger();  // flags
  Runner_GameId = r->ReadInteger();
  r->Read(Runner_GameGuid.data(), Runner_GameGuid.size());
  MP_GameGuid = Runner_GameGuid;  // only this game's sessions are found
  for (const TGameDataChunk& chunk : GameData_Chunks) {
    LoadScreen_SetProgress(chunk.percent, chunk.text);
    if (!chunk.load(*r)) return Fail("Error: Error in resource data.");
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
