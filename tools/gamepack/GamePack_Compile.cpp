#include "tools/gamepack/GamePack_Compile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "run/Event_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "tools/gamepack/GamePack_Hint.h"

namespace {

std::vector<std::function<void()>> Checks[csStageCount];

// What the compiler recorded: "Error in code at line N:\r   LINE\r   ^\rat position C: MESSAGE"
// for a program, "Error in expression:TEXT\r position C: MESSAGE" for an expression.
struct TCompileError {
  int32_t line = 0;  // 0 when the text does not say
  int32_t position = 0;
  std::string message;
};

TCompileError ParseError(const std::string& text, bool expression) {
  TCompileError e;
  e.message = text;
  const std::string head = "Error in code at line ";
  if (!expression && text.compare(0, head.size(), head) == 0)
    e.line = std::atoi(text.c_str() + head.size());
  const std::string mark = expression ? "\r position " : "\rat position ";
  size_t at = text.rfind(mark);
  if (at == std::string::npos) return e;
  e.position = std::atoi(text.c_str() + at + mark.size());
  size_t colon = text.find(": ", at + mark.size());
  if (colon != std::string::npos) e.message = text.substr(colon + 2);
  return e;
}

// Line n of text as the compiler counts lines: a carriage return ends one, and so does a line
// feed that does not follow a carriage return (one that does is the first column of the next).
std::u16string LineOf(const std::u16string& text, int32_t n) {
  size_t start = 0;
  for (size_t i = 0; i < text.size() && n > 1; i++)
    if (text[i] == u'\r' || (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))) {
      n--;
      start = i + 1;
    }
  size_t first = start < text.size() && text[start] == u'\n' ? start + 1 : start;
  size_t end = text.find_first_of(u"\r\n", first);
  return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// The line that holds the error and a caret under its position (1-based in the line).
std::vector<std::string> Shown(const std::u16string& line, int32_t position) {
  std::u16string caret;
  for (size_t i = 0; i + 1 < size_t(std::max(position, 1)) && i < line.size(); i++)
    caret += line[i] == u'\t' ? u'\t' : u' ';
  return {"    " + Code_Utf16ToUtf8(line), "    " + Code_Utf16ToUtf8(caret) + "^"};
}

template <typename T>
void Share(const TResourceList<T>& list, RResourceKind kind) {
  RNameList& names = Script().Code_Constant_Resources[kind];
  names.Clear();
  for (int32_t i = 0; i < list.Count(); i++)
    names.Add(list.Exists(i) ? list.GetName(i) : std::string());
}

}  // namespace

std::vector<std::string> GamePack_FunctionNames() {
  std::vector<std::string> names = Script().Code_Constant_Resources[rkScript].names;
  for (const RExtensionFunction& f : Script().Code_Function_Extensions) names.push_back(f.name);
  for (const RFunction& f : Script().Code_Function_Table) names.push_back(f.f_name);
  return names;
}

std::string GamePack_SuggestFunction(const std::string& name) {
  static const char* const kPrinters[] = {"print", "println", "printf",     "puts",
                                          "echo",  "trace",   "console_log"};
  for (const char* printer : kPrinters)
    if (name == printer) return " (did you mean show_debug_message?)";
  return GamePack_Suggest(name, GamePack_FunctionNames());
}

void GamePack_ClearCode() {
  for (auto& stage : Checks) stage.clear();
}

void GamePack_DeferCode(TCodeStage stage, std::function<void()> check) {
  Checks[stage].push_back(std::move(check));
}

void GamePack_ShareNames() {
  RWorld& w = World();
  Share(w.Object_List, rkObject);
  Share(w.Sprite_List, rkSprite);
  Share(w.Sound_List, rkSound);
  Share(w.Background_List, rkBackground);
  Share(w.Path_List, rkPath);
  Share(w.Font_List, rkFont);
  Share(w.TimeLine_List, rkTimeLine);
  Share(w.Script_List, rkScript);
  Share(w.Room_List, rkRoom);
  Script().Code_Constant_Triggers.Clear();
  for (int32_t i = 0; i < w.Trigger_List.Count(); i++)
    Script().Code_Constant_Triggers.Add(
        w.Trigger_List.Exists(i) ? w.Trigger_List.Get(i)->i_constname : "");
}

void GamePack_CheckCode() {
  RFoundation& f = Foundation();
  Code_Constant_Init();  // the game's own constants are defined by the first stage
  GamePack_ShareNames();
  // The actions report their errors as the runner does: nothing is shown, logged or ended.
  f.ROptions.showerrors = f.ROptions.logerrors = f.ROptions.aborterrors = false;
  for (auto& stage : Checks)
    for (auto& check : stage) check();
}

void GamePack_CompileText(TAt path, const std::string& file, const std::string& text,
                          bool expression) {
  CCode code(text, expression);
  if (!code.Compile()) GamePack_RefuseCode(path, file, text, expression);
}

bool GamePack_CompileEvent(CEvent& event, int32_t& action, int32_t& argument) {
  bool compiled = event.Compile();
  Script().Code_Aborting =
      false;  // its report was the fatal one of a start that gamepack only checks
  if (compiled) return true;
  action = World().Run_EventAction;
  argument = -1;
  const std::string mark = "COMPILATION ERROR in argument ";
  if (size_t at = Script().Code_ErrorLast.find(mark); at != std::string::npos)
    argument = std::atoi(Script().Code_ErrorLast.c_str() + at + mark.size());
  return false;
}

void GamePack_RefuseCode(TAt path, const std::string& file, const std::string& text,
                         bool expression) {
  TCompileError e = ParseError(Script().Code_ErrorText, expression);
  // An expression's error gives no line; on one line it is the first.
  if (e.line == 0 && text.find_first_of("\r\n") == std::string::npos) e.line = 1;
  std::vector<std::string> shown;
  if (e.line > 0) {
    std::u16string line = LineOf(Code_Utf8ToUtf16(text), e.line);
    // The compiler counts the line feed of a carriage return and line feed as the next line's
    // first column; the position is given as an editor shows it.
    if (!line.empty() && line[0] == u'\n') {
      line.erase(0, 1);
      e.position--;
    }
    // An error at the end of code that ends with a line break stands at that break: it is shown
    // at the last character of the code instead.
    for (int32_t n = e.line - 1; e.position <= 0 && n >= 1; n--) {
      std::u16string before = LineOf(Code_Utf8ToUtf16(text), n);
      if (!before.empty() && before[0] == u'\n') before.erase(0, 1);
      size_t last = before.find_last_not_of(u" \t");
      if (last == std::u16string::npos) continue;
      e.line = n;
      e.position = int32_t(last) + 1;
      line = before;
    }
    shown = Shown(line, e.position);
  }
  std::string reason = (e.line > 0 ? "line " + std::to_string(e.line) + ", " : "") + "position " +
                       std::to_string(e.position) + ": " + e.message;
  const std::string unknown = "Unknown function or script: ";
  if (e.message.compare(0, unknown.size(), unknown) == 0)
    reason += GamePack_SuggestFunction(e.message.substr(unknown.size()));
  std::string hint = GamePack_CodeHint(Code_Utf8ToUtf16(text), e.message, e.line, e.position);
  if (!hint.empty()) shown.push_back(hint);
  throw EDescription(path, reason, file, shown);
}
