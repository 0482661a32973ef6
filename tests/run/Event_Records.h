/*
 * Builds stored action, event and object records in a stream, so that loaders can be tested
 * against known bytes. A test fills the plain structs, changes single fields to make odd or broken
 * records, and passes them to the Write functions, where an object writes its events and an event
 * its actions. Nothing is checked on the way, and the order of the writes is the record's layout.
 * Bytes() lets two streams be compared whole.
 */
#pragma once
// Action, event and object records written field by field, as the game data holds them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runner/foundation/Support_Stream.h"

// The defaults describe a code action with one argument and eight type and text slots.
struct TestAction {
  int32_t version = 440;
  int32_t lib = 1, id = 603, kind = 7;
  bool userelative = false, question = false, applyto = true;
  int32_t exetype = 2;
  std::string function, code;
  int32_t argcount = 1;
  std::vector<int32_t> types = std::vector<int32_t>(8, 0);
  int32_t who = -1;
  bool relative = false;
  std::vector<std::string> texts = std::vector<std::string>(8);
  bool isnot = false;
};

// A code action of the stored form, the code in the first text.
inline TestAction CodeAction(const std::string& code) {
  TestAction a;
  a.types[0] = 1;
  a.texts[0] = code;
  return a;
}

inline void WriteAction(CStream& s, const TestAction& a) {
  s.WriteInteger(a.version);
  s.WriteInteger(a.lib);
  s.WriteInteger(a.id);
  s.WriteInteger(a.kind);
  s.WriteBoolean(a.userelative);
  s.WriteBoolean(a.question);
  s.WriteBoolean(a.applyto);
  s.WriteInteger(a.exetype);
  s.WriteString(a.function);
  s.WriteString(a.code);
  s.WriteInteger(a.argcount);
  // The list's own length is written, not argcount, so a test can make the two disagree or go past
  // eight.
  s.WriteInteger(static_cast<int32_t>(a.types.size()));
  for (int32_t t : a.types) s.WriteInteger(t);
  s.WriteInteger(a.who);
  s.WriteBoolean(a.relative);
  s.WriteInteger(static_cast<int32_t>(a.texts.size()));
  for (const std::string& t : a.texts) s.WriteString(t);
  s.WriteBoolean(a.isnot);
}

inline void WriteEvent(CStream& s, const std::vector<TestAction>& actions) {
  s.WriteInteger(400);
  s.WriteInteger(static_cast<int32_t>(actions.size()));
  for (const TestAction& a : actions) WriteAction(s, a);
}

struct TestEvent {
  int32_t type, number;
  std::vector<TestAction> actions;
};

struct TestObject {
  int32_t version = 430;
  int32_t sprite = -1;
  bool solid = false, visible = true;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1, mask = -1;
  int32_t last = 11;              // the highest type stored
  std::vector<TestEvent> events;  // by type, each type's in stored order
};

inline void WriteObject(CStream& s, const TestObject& o) {
  s.WriteInteger(o.version);
  s.WriteInteger(o.sprite);
  s.WriteBoolean(o.solid);
  s.WriteBoolean(o.visible);
  s.WriteInteger(o.depth);
  s.WriteBoolean(o.persistent);
  s.WriteInteger(o.parent);
  s.WriteInteger(o.mask);
  s.WriteInteger(o.last);
  // Events are grouped by type and -1 closes each group: with last at 11 and no events, twelve -1
  // values follow. An event whose type is above last is left out.
  for (int32_t t = 0; t <= o.last; t++) {
    for (const TestEvent& e : o.events) {
      if (e.type != t) continue;
      s.WriteInteger(e.number);
      WriteEvent(s, e.actions);
    }
    s.WriteInteger(-1);
  }
}

// A record at position 0, ready to be read.
template <typename Write, typename Item>
CStream Written(Write write, const Item& item) {
  CStream s;
  write(s, item);
  s.SetPosition(0);
  return s;
}

inline std::vector<uint8_t> Bytes(const CStream& s) {
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
}
