/*
 * Reads and writes the room list with the last instance and tile ids, and separately the order in
 * which the rooms follow one another. First, last, previous and next are answered from that order
 * alone, by room index; the list is not consulted.
 */
#include "runner/resources/Room_Main.h"

#include "run/World_Context.h"
#include "runner/resources/Resource_Names.h"

bool Room_LoadFromStream(CStream& stream) {
  RWorld& w = World();
  if (!Resource_LoadAndShareNames(w.Room_List, rkRoom, stream)) return false;
  w.Instance_LastId = stream.ReadInteger();
  w.Tile_LastId = stream.ReadInteger();
  return true;
}

void Room_SaveToStream(CStream& stream) {
  RWorld& w = World();
  w.Room_List.SaveToStream(stream);
  stream.WriteInteger(w.Instance_LastId);
  stream.WriteInteger(w.Tile_LastId);
}

int32_t Room_Count() { return World().Room_List.Count(); }

bool Room_LoadOrder(CStream& stream) {
  RWorld& w = World();
  w.Room_Order.clear();
  if (stream.ReadInteger() != Room_OrderVersion) return false;
  int32_t count = stream.ReadInteger();
  // Each entry takes 4 bytes; the product is taken in 64 bits so that a huge count cannot wrap and
  // pass.
  if (count <= 0 || static_cast<uint64_t>(count) * 4 > stream.Remaining()) return false;
  w.Room_Order.resize(static_cast<size_t>(count));
  for (int32_t& room : w.Room_Order) room = stream.ReadInteger();
  return true;
}

void Room_SaveOrder(CStream& stream) {
  stream.WriteInteger(Room_OrderVersion);
  stream.WriteInteger(static_cast<int32_t>(World().Room_Order.size()));
  for (int32_t room : World().Room_Order) stream.WriteInteger(room);
}

int32_t Room_First() { return World().Room_Order.empty() ? -1 : World().Room_Order.front(); }
int32_t Room_Last() { return World().Room_Order.empty() ? -1 : World().Room_Order.back(); }

int32_t Room_Previous(int32_t room) {
  RWorld& w = World();
  size_t n = w.Room_Order.size();
  if (n < 2) return -1;
  // In the order 5, 7, 9 the room before 9 is 7; 5 is not looked for at the first place, so it
  // gets 7 too.
  for (size_t i = 1; i < n; i++)
    if (w.Room_Order[i] == room) return w.Room_Order[i - 1];
  return w.Room_Order[n - 2];
}

int32_t Room_Next(int32_t room) {
  RWorld& w = World();
  size_t n = w.Room_Order.size();
  if (n < 2) return -1;
  // The decrement in the condition makes n - 2 the first place tested, so i + 1 stays inside the
  // order.
  for (size_t i = n - 1; i-- > 0;)
    if (w.Room_Order[i] == room) return w.Room_Order[i + 1];
  return w.Room_Order[1];
}
