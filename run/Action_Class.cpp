/*
 * Reads, writes and compiles one action record. Fields serves both loading and saving, so the two
 * keep one layout. Compile then turns the code text and the argument texts into code objects or
 * ready values and clears what it has used, so saving the source has to come before it, and a
 * second Compile no longer has that source.
 */
#include "run/Action_Class.h"

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "platform/ui/MessageBox.h"
#include "runner/foundation/Support_Fields.h"

namespace {

// A stored count of argument types, texts or arguments: 0..8.
bool CountFits(int32_t count) { return count >= 0 && count <= Action_MaxArguments; }

// Argument types 1 and 15 are literal strings; 2 is a string unless it begins with a quote.
bool IsLiteral(int32_t type, const std::string& text) {
  // For type 2, hello is taken as it stands, while 'hello' in quotes is compiled as an expression;
  // an empty text is a literal.
  if (type == 2) return text.empty() || (text[0] != '\'' && text[0] != '"');
  return type == 1 || type == 15;
}

}  // namespace

CAction::CAction(int32_t kind) : act_kind(kind) { Clear(); }

// The code travels as argument 0, from where Compile moves it to act_codestring.
CAction CAction::CreateCode(const std::string& code) {
  CAction a(akCode);
  a.act_exetype = aeCode;
  a.act_argtypecount = a.act_argstringcount = Action_MaxArguments;
  a.act_argstring[0] = code;
  return a;
}

// act_codecode is left alone here; Compile resets it.
void CAction::Clear() {
  for (std::string& s : act_argstring) s.clear();
  for (auto& code : act_argcode) code.reset();
  act_functionid = -1;
}

// The order of the io calls is the order in the stream. Each count is checked before its loop, as
// it bounds an index into the argument arrays; a false return while loading leaves the fields read
// so far in place.
template <typename Self, typename Io>
bool CAction::Fields(Self& r, Io&& io) {
  if (!io.Version(Action_RecordVersion)) return false;
  io(r.act_libid);
  io(r.act_id);
  io(r.act_kind);
  io(r.act_userelative);
  io(r.act_isquestion);
  io(r.act_useapplyto);
  io(r.act_exetype);
  io(r.act_functionname);
  // The function's index is not stored, so reading looks it up by name, which needs the name and
  // act_exetype read already. A miss is reported only for function actions, and loading goes on.
  if constexpr (Fields_Reading<Self>)
    if (!Code_Function_Find(r.act_functionname, r.act_functionid) && r.act_exetype == aeFunction)
      UI_ShowMessage("Failed to locate action function " + r.act_functionname);
  io(r.act_codestring);
  io(r.act_argumentcount);
  // Compile's argument loop relies on this bound as well.
  if (!CountFits(r.act_argumentcount)) return false;
  io(r.act_argtypecount);
  if (!CountFits(r.act_argtypecount)) return false;
  for (size_t i = 0; i < size_t(r.act_argtypecount); i++) io(r.act_argtype[i]);
  io(r.act_who);
  io(r.act_relative);
  io(r.act_argstringcount);
  if (!CountFits(r.act_argstringcount)) return false;
  for (size_t i = 0; i < size_t(r.act_argstringcount); i++) io(r.act_argstring[i]);
  io(r.act_isnot);
  return true;
}

bool CAction::LoadFromStream(CStream& str) {
  // A record may store fewer texts than the array holds; clearing first keeps old ones out of the
  // remaining slots.
  Clear();
  return Fields(*this, RReadFields{str});
}

void CAction::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CAction::Compile() {
  // A code action's stored code text, which its code replaces, may name the file it came from.
  std::string file = act_kind == akCode && act_codestring.find_first_of("\r\n") == std::string::npos
                         ? act_codestring
                         : "";
  // Arguments x and 5 become "x += 5" when relative, else "x = 5".
  if (act_kind == akVariable || act_kind == akCode) {
    act_codestring = act_kind == akCode
                         ? act_argstring[0]
                         : act_argstring[0] + (act_relative ? " += " : " = ") + act_argstring[1];
    // With no arguments left, the loop below does not compile the texts just used a second time.
    act_kind = akNormal;
    act_argumentcount = 0;
  }
  act_codecode.reset();
  if (act_exetype == aeCode) {
    act_codecode = std::make_unique<CCode>(act_codestring, false);
    act_codecode->SetFile(file);
    if (!act_codecode->Compile()) {
      Code_Error_Runtime("COMPILATION ERROR in code action\r" + Script().Code_ErrorText, true,
                         Script().Code_ErrorSource);
      return false;
    }
  }
  act_codestring.clear();
  // Dropped before the loop, so an argument that is now a plain value keeps no old code beside it.
  for (auto& code : act_argcode) code.reset();

  for (int32_t i = 0; i < act_argumentcount; i++) {
    std::string& text = act_argstring[i];
    // From here act_argtype tells where the argument is: -1 means ready in act_argvalue, 0 means
    // act_argcode has to be run for it.
    if (IsLiteral(act_argtype[i], text)) {
      act_argvalue[i] = Code_String(text);
      act_argtype[i] = -1;
    } else {
      act_argtype[i] = 0;
      auto code = std::make_unique<CCode>(text, true);
      if (!code->Compile()) {
        Code_Error_Runtime(
            "COMPILATION ERROR in argument " + std::to_string(i) + "\r" + Script().Code_ErrorText,
            true);
        // Arguments before i are already converted and their texts cleared.
        return false;
      }
      // A constant needs no run later, so only its value is kept and the code object goes.
      if (code->Kind() == ckConstant) {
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
