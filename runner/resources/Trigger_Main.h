#pragma once
// Triggers: named conditions evaluated at one of the step moments, and their list. The list keeps
// no names (a trigger's name is in its record); its common routines are the members of
// World().Trigger_List (Trigger_List.Exists, Trigger_List.Get, ...).
#include <cstdint>
#include <memory>
#include <string>

#include "code/Code_Main.h"
#include "runner/foundation/Resource_List.h"

inline constexpr int32_t Trigger_RecordVersion = 800;

class CTrigger {
 public:
  void Clear();  // frees the code; empty texts; moment 1
  // The entry record (name inside it); false for a wrong version.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
  // Compiles the condition as a program; a failure is a fatal error naming the trigger.
  bool Prepare();

  std::string i_name;
  std::string i_condition;        // the condition's code, whose returned value decides
  std::unique_ptr<CCode> i_code;  // the compiled condition
  std::string i_constname;        // the constant that stands for the trigger's index
  int32_t i_moment = 1;           // 0 normal step, 1 begin step, 2 end step

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
};

// The triggers chunk; the constant names go to the compiler.
bool Trigger_LoadFromStream(CStream& stream);
void Trigger_SaveToStream(CStream& stream);
int32_t Trigger_Count();
// The trigger's own name, "<Deleted>" for an empty or missing slot.
std::string Trigger_GetName(int32_t index);
// The lowest occupied index whose constant name is exactly name; -1 when none.
int32_t Trigger_FindByConstName(const std::string& name);
// Prepares every trigger in index order; false at the first failure.
bool Trigger_PrepareAll();
