/*
 * Reads and writes the chunks of the game data through a table whose rows pair a reader with its
 * writer. A reader takes its chunk from the stream and returns false to refuse it; the writer puts
 * out the same layout. Lists go through temporary resource lists of a placeholder entry, so
 * reading them checks and skips but stores nothing. The room order is the one chunk whose content
 * is kept, in GameData_RoomOrder.
 */
#include "runner/GameData_Chunks.h"

#include "platform/ui/MessageBox.h"
#include "runner/GameData_Format.h"
#include "runner/Resource_List.h"
#include "runner/Support_Stream.h"

std::vector<int32_t> GameData_RoomOrder;

namespace {

// The entry of a kind whose records are not read yet: an occupied slot is bad data for now.
struct TPendingEntry {
  bool LoadFromStream(CStream&) { return false; }
  void SaveToStream(CStream&) const {}
  void Assign(const TPendingEntry&) {}
};

// The list is a temporary, so a successful read only moves the stream past the chunk.
bool ReadList(CStream& stream) { return TResourceList<TPendingEntry>("").LoadFromStream(stream); }
void WriteList(CStream& stream, const TGameDataDesc&) {
  TResourceList<TPendingEntry>("").SaveToStream(stream);
}

bool ReadTriggers(CStream& stream) {
  return TResourceList<TPendingEntry>("", 1, false).LoadFromStream(stream);
}

bool ReadRooms(CStream& stream) {
  if (!ReadList(stream)) return false;
  // Both ids are dropped, but they must be consumed so that the stream ends up behind the chunk.
  stream.ReadInteger();  // last instance id
  stream.ReadInteger();  // last tile id
  return true;
}
void WriteRooms(CStream& stream, const TGameDataDesc& desc) {
  WriteList(stream, desc);
  stream.WriteInteger(0);  // last instance id and last tile id: none used without rooms
  stream.WriteInteger(0);
}

// Chunks of a version and a count of records: only empty ones can be read so far.
template <int32_t Version>
bool ReadNone(CStream& stream) {
  // The order of the operands matters: the version comes first in the stream, and the count is
  // read only when the version matches.
  return stream.ReadInteger() == Version && stream.ReadInteger() == 0;
}
template <int32_t Version>
void WriteNone(CStream& stream, const TGameDataDesc&) {
  stream.WriteInteger(Version);
  stream.WriteInteger(0);
}

bool ReadExtensions(CStream& stream) {
  if (stream.ReadInteger() != GameData_ExtensionVersion) return false;
  // Any count other than 0, a negative one included, brings up the message; a wrong version fails
  // without one.
  if (stream.ReadInteger() == 0) return true;
  UI_ShowMessage("Error in loading extension packages.");
  return false;
}

bool ReadHelp(CStream& stream) {
  if (stream.ReadInteger() != GameData_ListVersion) return false;
  // The text is inflated and then dropped. Damaged compressed data throws EStreamError here
  // instead of returning false.
  stream.ReadStreamC();  // shown by the game information window
  return true;
}
void WriteHelp(CStream& stream, const TGameDataDesc& desc) {
  // The settings are gathered in a stream of their own because they are compressed as one block;
  // only the version stays outside it.
  CStream help;
  help.WriteInteger(0xE1FFFF);  // background colour of the text
  help.WriteBoolean(false);     // embedded
  help.WriteString(desc.help_caption);
  help.WriteInteger(-1);  // left and top: centred
  help.WriteInteger(-1);
  help.WriteInteger(600);
  help.WriteInteger(400);
  help.WriteBoolean(true);   // border
  help.WriteBoolean(true);   // sizeable
  help.WriteBoolean(false);  // stay on top
  help.WriteBoolean(true);   // modal
  help.WriteStream(CStream());
  stream.WriteInteger(GameData_ListVersion);
  stream.WriteStreamC(help);
}

bool ReadRoomOrder(CStream& stream) {
  // Cleared before any check, so a refused chunk leaves the order empty.
  GameData_RoomOrder.clear();
  if (stream.ReadInteger() != GameData_RoomOrderVersion) return false;
  int32_t count = stream.ReadInteger();
  // The size is checked before the resize, so a damaged count cannot cause a huge allocation. The
  // product is taken in 64 bits and cannot wrap: 3 rooms need 12 bytes left. An order without
  // rooms is refused.
  if (count <= 0 || static_cast<uint64_t>(count) * 4 > stream.Remaining()) return false;
  GameData_RoomOrder.resize(static_cast<size_t>(count));
  for (int32_t& room : GameData_RoomOrder) room = stream.ReadInteger();
  return true;
}
void WriteRoomOrder(CStream& stream, const TGameDataDesc& desc) {
  stream.WriteInteger(GameData_RoomOrderVersion);
  stream.WriteInteger(static_cast<int32_t>(desc.room_order.size()));
  for (int32_t room : desc.room_order) stream.WriteInteger(room);
}

}  // namespace

// The array size is fixed at 16: a new row needs a larger size, and a removed one a smaller size,
// or the last row would hold null functions.
const std::array<TGameDataChunk, 16> GameData_Chunks{{
    {0, "Loading extension packages", ReadExtensions, WriteNone<GameData_ExtensionVersion>},
    {5, "Loading triggers", ReadTriggers, WriteList},
    {6, "Loading constants", ReadNone<GameData_ListVersion>, WriteNone<GameData_ListVersion>},
    {7, "Loading sounds", ReadList, WriteList},
    {10, "Loading sprites", ReadList, WriteList},
    {23, "Loading backgrounds", ReadList, WriteList},
    {30, "Loading paths", ReadList, WriteList},
    {32, "Loading scripts", ReadList, WriteList},
    {34, "Loading fonts", ReadList, WriteList},
    {36, "Loading time lines", ReadList, WriteList},
    {38, "Loading objects", ReadList, WriteList},
    {40, "Loading rooms", ReadRooms, WriteRooms},
    {43, "Loading included files", ReadNone<GameData_ListVersion>, WriteNone<GameData_ListVersion>},
    {45, "Loading help", ReadHelp, WriteHelp},
    {47, "Loading library init code", ReadNone<GameData_InitCodeVersion>,
     WriteNone<GameData_InitCodeVersion>},
    {49, "Loading room order", ReadRoomOrder, WriteRoomOrder},
}};
