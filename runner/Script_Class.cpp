/*
 * Keeps a script's text and its compiled code. Loading drops both before it reads the new text, so
 * Compile must run again afterwards.
 */
#include "runner/Script_Class.h"

#include "runner/Support_Stream.h"

void CScript::Clear() {
  s_text.clear();
  s_code.reset();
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
  return s_code->Compile();
}
