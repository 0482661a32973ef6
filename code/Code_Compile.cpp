// The code object's compilation: the four phases make the tree, and the interpreter's program is
// built from it. The code object itself is declared with the shared types in Code_Main.h.
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Exec_Program.h"
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "code/Code_Phase3.h"
#include "code/Code_Phase4.h"
#include "code/Script_Context.h"

CCode::CCode(std::u16string str, bool isexp)
    : i_kind(isexp ? ckExpression : ckProgram), i_str(std::move(str)) {}

CCode::CCode(std::string_view utf8, bool isexp) : CCode(Code_Utf8ToUtf16(utf8), isexp) {}

bool CCode::Compile() {
  if (i_compiled) {
    Script().Code_ErrorPending = false;
    Code_Error_Set(this, 0, "Internal Error: Recompiling compiled code.");
    return false;
  }
  // Compilation is never re-entered, so the token lists keep their storage from one
  // compilation to the next instead of faulting in fresh pages for every large script.
  static RTokenList1 list1;
  static RTokenList2 list2;
  struct Discard {
    ~Discard() {
      constexpr size_t keep = 1 << 20;  // tokens
      list1.n = list2.n = 0;
      if (list1.items.size() > keep) std::vector<RToken1>().swap(list1.items);
      if (list2.items.size() > keep) std::vector<RToken2>().swap(list2.items);
    }
  } discard;
  if (!Code_Phase1_Tokenize(this, list1)) return false;
  if (!Code_Phase2_Resolve(this, list1, list2)) return false;
  RToken root;
  bool parsed = i_kind == ckProgram ? Code_Phase3_ParseProgram(this, list2, root)
                                    : Code_Phase3_ParseExpression(this, list2, root);
  if (!parsed || !Code_Phase4_Optimize(this, root)) return false;  // nothing kept on failure
  i_token = std::move(root);
  if (i_kind == ckExpression && i_token.kind == nkConstant) {
    i_value = i_token.value;
    i_kind = ckConstant;
  }
  if (i_kind != ckConstant) i_program = Code_Exec_Build(i_token, i_kind);
  i_compiled = true;
  i_Args = list2.argMax + 1;
  i_ArgArray = list2.argArray;
  return true;
}
