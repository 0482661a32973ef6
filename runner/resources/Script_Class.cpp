#include "runner/resources/Script_Class.h"

#include "code/Code_Script.h"
#include "runner/foundation/Support_Stream.h"

// The interpreter remembers scripts' code while Code_Script_Epoch stands: every change of s_code
// moves it on.
CScript::~CScript() { ++Code_Script_Epoch; }

void CScript::Clear() {
  s_text.clear();
  s_code.reset();
  ++Code_Script_Epoch;
}

bool CScript::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Script_RecordVersion) return false;
  s_text = str.ReadString();
  return true;
}

void CScript::SaveToStream(CStream& str) const {
  str.WriteInteger(Script_RecordVersion);
  str.WriteString(s_text);
}

bool CScript::Compile() {
  s_code = std::make_unique<CCode>(s_text, false);
  ++Code_Script_Epoch;
  return s_code->Compile();
}
