/*
 * Holds a script's text and its compiled code, only the text being stored. Loading drops the old
 * code, so Compile must follow before there is code to run.
 */
#include "runner/resources/Script_Class.h"

#include "code/Code_Script.h"
#include "code/Script_Context.h"
#include "runner/foundation/Support_Fields.h"

// The interpreter remembers scripts' code while Code_Script_Epoch stands: every change of s_code
// moves it on.
CScript::~CScript() { ++Script().Code_Script_Epoch; }

void CScript::Clear() {
  s_text.clear();
  s_code.reset();
  ++Script().Code_Script_Epoch;
}

template <typename Self, typename Io>
bool CScript::Fields(Self& r, Io&& io) {
  if (!io.Version(Script_RecordVersion)) return false;
  io(r.s_text);
  return true;
}

bool CScript::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CScript::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CScript::Compile() {
  s_code = std::make_unique<CCode>(s_text, false);
  // Moved on before compiling, because the old code is already gone whether or not the new text
  // compiles.
  ++Script().Code_Script_Epoch;
  return s_code->Compile();
}
