#include "run/Action_Class.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "platform/ui/MessageBox.h"
#include "runner/foundation/Support_Stream.h"

namespace {

// A stored count of argument types, texts or arguments: 0..8.
bool ReadCount(CStream& str, int32_t& count) {
  count = str.ReadInteger();
  return count >= 0 && count <= Action_MaxArguments;
}

// Argument types 1 and 15 are literal strings; 2 is a string unless it begins with a quote.
bool IsLiteral(int32_t type, const std::string& text) {
  if (type == 2) return text.empty() || (text[0] != '\'' && text[0] != '"');
  return type == 1 || type == 15;
}

}  // namespace

CAction::CAction(int32_t kind) : act_kind(kind) { Clear(); }

CAction CAction::CreateCode(const std::string& code) {
  CAction a(akCode);
  a.act_exetype = aeCode;
  a.act_argtypecount = a.act_argstringcount = Action_MaxArguments;
  a.act_argstring[0] = code;
  return a;
}

void CAction::Clear() {
  for (std::string& s : act_argstring) s.clear();
  for (auto& code : act_argcode) code.reset();
  act_functionid = -1;
}

bool CAction::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Action_RecordVersion) return false;
  act_libid = str.ReadInteger();
  act_id = str.ReadInteger();
  act_kind = str.ReadInteger();
  act_userelative = str.ReadBoolean();
  act_isquestion = str.ReadBoolean();
  act_useapplyto = str.ReadBoolean();
  act_exetype = str.ReadInteger();
  act_functionname = str.ReadString();
  if (!Code_Function_Find(act_functionname, act_functionid) && act_exetype == aeFunction)
    UI_ShowMessage("Failed to locate action function " + act_functionname);
  act_codestring = str.ReadString();
  if (!ReadCount(str, act_argumentcount) || !ReadCount(str, act_argtypecount)) return false;
  for (int32_t i = 0; i < act_argtypecount; i++) act_argtype[i] = str.ReadInteger();
  act_who = str.ReadInteger();
  act_relative = str.ReadBoolean();
  if (!ReadCount(str, act_argstringcount)) return false;
  for (int32_t i = 0; i < act_argstringcount; i++) act_argstring[i] = str.ReadString();
  act_isnot = str.ReadBoolean();
  return true;
}

void CAction::SaveToStream(CStream& str) const {
  str.WriteInteger(Action_RecordVersion);
  str.WriteInteger(act_libid);
  str.WriteInteger(act_id);
  str.WriteInteger(act_kind);
  str.WriteBoolean(act_userelative);
  str.WriteBoolean(act_isquestion);
  str.WriteBoolean(act_useapplyto);
  str.WriteInteger(act_exetype);
  str.WriteString(act_functionname);
  str.WriteString(act_codestring);
  str.WriteInteger(act_argumentcount);
  str.WriteInteger(act_argtypecount);
  for (int32_t i = 0; i < act_argtypecount; i++) str.WriteInteger(act_argtype[i]);
  str.WriteInteger(act_who);
  str.WriteBoolean(act_relative);
  str.WriteInteger(act_argstringcount);
  for (int32_t i = 0; i < act_argstringcount; i++) str.WriteString(act_argstring[i]);
  str.WriteBoolean(act_isnot);
}

bool CAction::Compile() {
  if (act_kind == akVariable || act_kind == akCode) {
    act_codestring = act_kind == akCode
                         ? act_argstring[0]
                         : act_argstring[0] + (act_relative ? " += " : " = ") + act_argstring[1];
    act_kind = akNormal;
    act_argumentcount = 0;
  }
  act_codecode.reset();
  if (act_exetype == aeCode) {
    act_codecode = std::make_unique<CCode>(act_codestring, false);
    if (!act_codecode->Compile()) {
      Code_Error_Runtime("COMPILATION ERROR in code action\r" + Code_ErrorText, true);
      return false;
    }
  }
  act_codestring.clear();
  for (auto& code : act_argcode) code.reset();

  for (int32_t i = 0; i < act_argumentcount; i++) {
    std::string& text = act_argstring[i];
    if (IsLiteral(act_argtype[i], text)) {
      act_argvalue[i] = Code_String(text);
      act_argtype[i] = -1;
    } else {
      act_argtype[i] = 0;
      auto code = std::make_unique<CCode>(text, true);
      if (!code->Compile()) {
        Code_Error_Runtime(
            "COMPILATION ERROR in argument " + std::to_string(i) + "\r" + Code_ErrorText, true);
        return false;
      }
      if (code->Kind() == 3) {
        act_argvalue[i] = code->Value();
        act_argtype[i] = -1;
      } else {
        act_argcode[i] = std::move(code);
      }
    }
    text.clear();
  }
  return true;
}
