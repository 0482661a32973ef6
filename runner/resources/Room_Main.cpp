#include "runner/resources/Room_Main.h"

#include "runner/resources/Resource_Names.h"

TResourceList<CRoom> Room_List("__newroom");
int32_t Instance_LastId = 0;
int32_t Tile_LastId = 0;
std::vector<int32_t> Room_Order;

bool Room_LoadFromStream(CStream& stream) {
  if (!Resource_LoadAndShareNames(Room_List, rkRoom, stream)) return false;
  Instance_LastId = stream.ReadInteger();
  Tile_LastId = stream.ReadInteger();
  return true;
}

void Room_SaveToStream(CStream& stream) {
  Room_List.SaveToStream(stream);
  stream.WriteInteger(Instance_LastId);
  stream.WriteInteger(Tile_LastId);
}

int32_t Room_Count() { return Room_List.Count(); }

bool Room_LoadOrder(CStream& stream) {
  Room_Order.clear();
  if (stream.ReadInteger() != Room_OrderVersion) return false;
  int32_t count = stream.ReadInteger();
  if (count <= 0 || static_cast<uint64_t>(count) * 4 > stream.Remaining()) return false;
  Room_Order.resize(static_cast<size_t>(count));
  for (int32_t& room : Room_Order) room = stream.ReadInteger();
  return true;
}

void Room_SaveOrder(CStream& stream) {
  stream.WriteInteger(Room_OrderVersion);
  stream.WriteInteger(static_cast<int32_t>(Room_Order.size()));
  for (int32_t room : Room_Order) stream.WriteInteger(room);
}

int32_t Room_First() { return Room_Order.empty() ? -1 : Room_Order.front(); }
int32_t Room_Last() { return Room_Order.empty() ? -1 : Room_Order.back(); }

int32_t Room_Previous(int32_t room) {
  size_t n = Room_Order.size();
  if (n < 2) return -1;
  for (size_t i = 1; i < n; i++)
    if (Room_Order[i] == room) return Room_Order[i - 1];
  return Room_Order[n - 2];
}

int32_t Room_Next(int32_t room) {
  size_t n = Room_Order.size();
  if (n < 2) return -1;
  for (size_t i = n - 1; i-- > 0;)
    if (Room_Order[i] == room) return Room_Order[i + 1];
  return Room_Order[1];
}
