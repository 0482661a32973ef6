#pragma once
// Script values, the compiled tree, the code object (compiled in Code_Compile.cpp), the error
// latch, name lists and text conversions: the types every module of the script engine shares.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// What a value holds; stored as its kind, in memory and in every stream that keeps values. Only
// the interpreter's registers hold the last two: a var local not written in this run (and the
// program's value before anything set it), and the program's value standing for a string that
// grows in place (RPending).
enum RValueKind : int32_t { vkReal = 0, vkString = 1, vkAbsent = 2, vkPending = 3 };

// The only value type of the script language. Copies and moves of a real never touch the
// text, so passing reals around never allocates.
struct RValue {
  RValueKind kind = vkReal;
  double val = 0.0;  // value when kind is vkReal
  std::string str;   // UTF-8 text when kind is vkString

  RValue() = default;
  RValue(RValueKind k, double v, std::string s) : kind(k), val(v), str(std::move(s)) {}
  RValue(const RValue& o) : kind(o.kind), val(o.val) {
    if (o.kind != vkReal) str = o.str;
  }
  RValue(RValue&& o) noexcept : kind(o.kind), val(o.val) {
    if (o.kind != vkReal) str = std::move(o.str);
  }
  RValue& operator=(const RValue& o) {
    kind = o.kind;
    val = o.val;
    if (o.kind != vkReal) CopyText(o);
    return *this;
  }
  RValue& operator=(RValue&& o) noexcept {
    kind = o.kind;
    val = o.val;
    if (o.kind != vkReal) str = std::move(o.str);
    return *this;
  }

 private:
  // Out of line, so that copying a real stays a few instructions wherever it is inlined.
  [[gnu::noinline]] void CopyText(const RValue& o) { str = o.str; }
};

// The interpreter reads the kind as the first 32 bits of a value.
static_assert(sizeof(RValueKind) == 4 && offsetof(RValue, kind) == 0 && offsetof(RValue, val) == 8);

inline RValue Code_Real(double v) {
  RValue r;
  r.val = v;
  return r;
}
inline RValue Code_String(std::string s) { return RValue{vkString, 0.0, std::move(s)}; }
// A real keeps whatever text the value held before, so reals never allocate.
inline void Code_SetReal(RValue& v, double x) {
  v.kind = vkReal;
  v.val = x;
}
inline void Code_CopyValue(RValue& to, const RValue& from) { to = from; }

// Node kinds of the compiled tree; statement kinds are the codes of their keywords.
enum : int32_t {
  nkEmpty = -2,
  nkNone = -1,
  nkConstant = 5,
  nkFunction = 6,
  nkVariable = 7,
  nkDirectVariable = 8,
  nkIf = 13,
  nkWhile = 16,
  nkDo = 17,
  nkFor = 18,
  nkRepeat = 20,
  nkExit = 21,
  nkBreak = 22,
  nkContinue = 23,
  nkWith = 24,
  nkReturn = 25,
  nkSwitch = 26,
  nkCase = 27,
  nkDefault = 28,
  nkVar = 29,
  nkGlobalVar = 30,
  nkAssign = 101,
  nkBlock = 1000,
  nkUnary = 1010,
  nkBinary = 1011,
};

struct RToken;
using RTokenList = std::vector<RToken>;
struct CProgram;

// One node of the compiled tree; a node owns its children.
struct RToken {
  int32_t kind = nkNone;
  int32_t ind = 0;       // function id, variable id or operator code
  int32_t ind2 = 0;      // owner of a direct variable
  int32_t itemnumb = 0;  // number of children, always items.size()
  int32_t position = 0;  // 1-based character offset that errors of this node report
  RValue value;          // value of a constant node
  RTokenList items;
};

void Code_InitToken(RToken& node, int32_t position);
void Code_FreeToken(RToken& node);
// Appends a fresh child (kind -1) at the given position and returns it.
RToken& Code_AddToken(RToken& parent, int32_t position);

// What a piece of code is: a program, an expression, or an expression that compiled to a constant.
enum RCodeKind : int32_t { ckProgram = 1, ckExpression = 2, ckConstant = 3 };

// One piece of script text: a program or an expression, compiled once.
class CCode {
 public:
  CCode(std::u16string str, bool isexp);
  CCode(std::string_view utf8, bool isexp);

  bool Compile();
  const std::u16string& GetText() const { return i_str; }

  const RToken& Token() const { return i_token; }
  RCodeKind Kind() const { return i_kind; }
  bool Compiled() const { return i_compiled; }
  const RValue& Value() const { return i_value; }
  int32_t Args() const { return i_Args; }
  bool ArgsArray() const { return i_ArgArray; }
  // The form the interpreter runs, made from the tree when the code compiles.
  const CProgram* Program() const { return i_program.get(); }
  // The name of the file the text came from ("" when none), which its errors name.
  const std::string& File() const { return i_file; }
  void SetFile(std::string name) { i_file = std::move(name); }

 private:
  RCodeKind i_kind;
  bool i_compiled = false;
  std::u16string i_str;
  RToken i_token;
  RValue i_value;
  int32_t i_Args = 0;
  bool i_ArgArray = false;
  std::shared_ptr<const CProgram> i_program;
  std::string i_file;
};

// Names in registration order with a hash index that finds the first slot of a name.
struct RNameList {
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> first;

  int32_t Add(const std::string& name);  // appends; returns the new index
  // Renames slot index, appending empty names up to it when it lies past the end.
  void Set(int32_t index, const std::string& name);
  int32_t Find(const std::string& name) const;  // first index, or -1
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(names.size()); }
};

// Text conversions; invalid sequences become U+FFFD.
std::u16string Code_Utf8ToUtf16(std::string_view s);
std::string Code_Utf16ToUtf8(std::u16string_view s);
