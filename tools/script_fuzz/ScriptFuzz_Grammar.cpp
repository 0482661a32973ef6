/*
 * Makes random programs as source text by recursive descent: statements hold expressions, which
 * hold calls, variables and literals. ScriptFuzz_RegisterNames must run before a TProgramMaker is
 * built, because the constructor takes its names from the tables filled there. Program joins a few
 * statements, compiles the text and starts over until a text compiles. The depth passed down
 * shrinks with nesting and ends the recursion, while counters, loops and switches describe the
 * program being made. Functions and arguments that would stall a run are left out or kept small
 * through two lists.
 */
#include "tools/script_fuzz/ScriptFuzz_Grammar.h"

#include <set>

#include "code/Code_Constant.h"
#include "code/Code_ConstantTable.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/Run_Hooks.h"
#include "runner/application/Runner_Modules.h"
#include "tools/script_fuzz/ScriptFuzz_Game.h"

namespace {

const char* const kSleeps = "waits as long as asked without taking window messages (10^308 ms)";
const char* const kInput = "waits for a key or a click that no one gives in a headless run";
const char* const kFontSize =
    "a face of the largest size (2048 pixels) takes 0.6 s to rasterize, 3 s under the address "
    "sanitizer: a few in one program take no window messages for longer than the hang limit";
const char* const kParticles =
    "up to 2^31 - 1 particles are made one by one, gigabytes in seconds, until a signal or the "
    "end of the memory stops them, without taking window messages";

// Matches the function name and the argument's position counted from zero, as Call counts them.
bool Small(const std::string& function, int argument) {
  for (const RFuzzSmallArgument& a : ScriptFuzz_SmallArguments())
    if (function == a.function && argument == a.argument) return true;
  return false;
}

}  // namespace

// The constructor drops these names from the functions that Call picks from. The second string of
// a pair is the reason, kept for the reader and not used in the selection.
const std::vector<std::pair<const char*, const char*>>& ScriptFuzz_LeftOut() {
  static const std::vector<std::pair<const char*, const char*>> left_out = {
      {"sleep", kSleeps},
      {"action_sleep", kSleeps},
      {"keyboard_wait", kInput},
      {"mouse_wait", kInput},
  };
  return left_out;
}

// Positions count from zero, so {"font_add", 1} means its second argument. Call writes a whole
// number from 1 to 100 there instead of a random expression.
const std::vector<RFuzzSmallArgument>& ScriptFuzz_SmallArguments() {
  static const std::vector<RFuzzSmallArgument> small = {
      {"font_add", 1, kFontSize},
      {"font_replace", 2, kFontSize},
      {"part_particles_create", 4, kParticles},
      {"part_particles_create_color", 5, kParticles},
      {"part_emitter_burst", 3, kParticles},
      {"part_emitter_stream", 3, kParticles},
  };
  return small;
}

void ScriptFuzz_RegisterNames() {
  Script_Reset();
  Runner_InitModules(TModulesFor::GamePack);  // the built-in tables
  Run_InstallHooks();
  RScript& s = Script();
  // With the names registered, the compile in Program sees obj_a or rm_b as resources, as the
  // packed game declares them.
  for (const RFuzzResource& r : ScriptFuzz_Resources) s.Code_Constant_Resources[r.kind].Add(r.name);
}

// The functions list keeps pointers into the script's function table, so that table must stay
// unchanged for as long as the maker is used.
TProgramMaker::TProgramMaker(uint32_t seed) : random(seed) {
  std::set<std::string> left_out;
  for (const auto& [name, why] : ScriptFuzz_LeftOut()) left_out.insert(name);
  // Entries without a routine are skipped along with the ones left out by name.
  for (const RFunction& f : Script().Code_Function_Table)
    if (f.f_routine && !left_out.count(f.f_name)) functions.push_back(&f);
  for (int32_t i = 0; i < Script().Variable_BuiltInCount; i++) {
    const RBuiltInVariable& v = Script().Variable_BuiltInTable[i];
    if (v.b_name.empty()) continue;
    readable.push_back(v.b_name);
    // Variables that cannot be set stay out of writable, the list that assignment targets are
    // drawn from.
    if (v.b_settable) writable.push_back(v.b_name);
  }
  // The game's driver sets these four before each program (0, 1, 'ab' and -1), so a program run
  // there finds values in them from its first statement.
  for (const char* own : {"v0", "v1", "v2", "v3"}) {
    readable.push_back(own);
    writable.push_back(own);
  }
  for (const RBuiltInConstant& c : Code_Constant_BuiltIns) constants.push_back(c.name);
  for (const RFuzzResource& r : ScriptFuzz_Resources) constants.push_back(r.name);
}

// The number of tries has no limit: a text that does not compile is thrown away whole, and the
// next try starts with no counters.
std::string TProgramMaker::Program() {
  for (;;) {
    counters.clear();
    loops = switches = 0;
    std::string body;
    const int count = Pick(1, 6);
    for (int i = 0; i < count; i++) body += Statement(3) + "\n";
    // Loop counters are the program's own, so that code run from inside it (a redraw, an event
    // performed) cannot turn them back.
    std::string code;
    // Two counters give "var rp_n0, rp_n1;" ahead of the body. The line can only be written after
    // the statements are made, since making them is what adds the counters.
    if (!counters.empty()) {
      code = "var ";
      for (size_t i = 0; i < counters.size(); i++) code += (i ? ", " : "") + counters[i];
      code += ";\n";
    }
    code += body;
    if (CCode(code, false).Compile()) return code;
  }
}

// Numbers at the edges: halves, the ends of the 32- and 64-bit ranges, the largest and smallest
// reals, and expressions that make no number (or fail making one).
std::string TProgramMaker::Number() {
  static const std::vector<std::string> small = {"0",   "1",   "2",    "3",     "-1",
                                                 "4",   "10",  "0.5",  "-0.5",  "1.5",
                                                 "2.5", "255", "1000", "32000", "31999"};
  static const std::vector<std::string> edges = {"2147483647",
                                                 "2147483648",
                                                 "-2147483648",
                                                 "-2147483649",
                                                 "4294967296",
                                                 "9223372036854775807",
                                                 "9223372036854775808",
                                                 "-9223372036854775808",
                                                 "power(10, 308)",
                                                 "-power(10, 308)",
                                                 "power(10, -308)",
                                                 "0.00001",
                                                 "$FFFFFFFF",
                                                 "sqrt(-1)",
                                                 "ln(0)",
                                                 "arccos(2)",
                                                 "power(0, -1)",
                                                 "real('nan')",
                                                 "real('inf')",
                                                 "real('-1e400')",
                                                 "1 / 0",
                                                 "power(10, 308) * 10"};
  return Chance(60) ? From(small) : From(edges);
}

std::string TProgramMaker::Text() {
  static const std::vector<std::string> texts = {"''",
                                                 "\"\"",
                                                 "'ab'",
                                                 "'#'",
                                                 "'a#b'",
                                                 "'\\#'",
                                                 "'x.txt'",
                                                 "'x.ini'",
                                                 "'sub/y.ini'",
                                                 "'C:\\x\\y.txt'",
                                                 "'..'",
                                                 "'*'",
                                                 "'0'",
                                                 "'1.5'",
                                                 "'-3e2'",
                                                 "'a|b|c'",
                                                 "'\xC3\xA9\xE2\x9C\x93'",
                                                 "chr(0)",
                                                 "'return argument0'",
                                                 "'v0 += 1; return v0'",
                                                 "'{'",
                                                 "'[[1, 2], 3]'",
                                                 "string_repeat('ab', 40000)"};
  return From(texts);
}

// Instances, objects and resources that exist, and ids of nothing.
std::string TProgramMaker::Id() {
  // Instance ids count from 100001, so the three instances of the game's first room take 100001 to
  // 100003.
  static const std::vector<std::string> ids = {"100001", "100002", "100003", "100000",    "999999",
                                               "-1",     "-2",     "-3",     "-4",        "-5",
                                               "-7",     "id",     "99999",  "2000000000"};
  return Chance(50) ? From(ids) : From(constants);
}

std::string TProgramMaker::Constant() { return From(constants); }

std::string TProgramMaker::Owner() {
  // The number stands in parentheses because a dot right after bare digits would read as a decimal
  // point.
  static const std::vector<std::string> owners = {
      "self", "other", "global", "obj_a", "obj_b", "obj_driver", "all", "noone", "(100001)"};
  return From(owners);
}

// Mostly small indices, so that reads often hit elements that were written; the rest try negative,
// fractional and huge ones.
std::string TProgramMaker::Index() { return Chance(70) ? std::to_string(Pick(0, 3)) : Number(); }

std::string TProgramMaker::VariableName(bool writing) {
  return writing ? From(writable) : From(readable);
}

// A variable, of self or of an owner, plain or with one or two indices.
std::string TProgramMaker::Variable(int depth, bool writing) {
  // The second choice names v0 to v3 directly; among all the built-in variables they would seldom
  // come up, and programs would rarely read what they had stored.
  std::string name = Chance(60) ? VariableName(writing) : "v" + std::to_string(Pick(0, 3));
  if (Chance(20)) name = Owner() + "." + name;
  // This can go in front of an owner added above, giving a chain such as "(id).other.v1". The test
  // of depth keeps the recursion finite.
  if (Chance(3) && depth > 0) name = "(" + Expression(depth - 1) + ")." + name;
  if (Chance(15)) {
    name += "[" + Index();
    if (Chance(40)) name += ", " + Index();
    name += "]";
  }
  return name;
}

// Needs at least one function in the list, as the index is drawn from 0 to its size less one.
std::string TProgramMaker::Call(int depth) {
  const RFunction& f =
      *functions[static_cast<size_t>(Pick(0, static_cast<int>(functions.size()) - 1))];
  // A negative f_argnumb stands for a free number of arguments: up to 5 are made, and now and then
  // up to 16.
  const int argc = f.f_argnumb >= 0 ? f.f_argnumb : Pick(0, Chance(10) ? 16 : 5);
  std::string call = f.f_name + "(";
  // A call made at depth 0 asks for arguments at depth -1, which Expression answers with leaves,
  // so calls cannot nest without end.
  for (int i = 0; i < argc; i++)
    call += (i ? ", " : "") +
            (Small(f.f_name, i) ? std::to_string(Pick(1, 100)) : Expression(depth - 1));
  return call + ")";
}

std::string TProgramMaker::Expression(int depth) {
  // The word operators carry their own spaces; without them "v0" and "v1" around div would run
  // together into one name.
  static const std::vector<std::string> binary = {
      "+",  "-", "*",  "/",  " div ", " mod ", "&", "|",  "^",  "<<",
      ">>", "<", "<=", "==", "!=",    ">=",    ">", "&&", "||", "^^"};
  static const std::vector<std::string> unary = {"-", "!", "~"};
  // At depth 0 or below only cases 0 to 4 can come up: numbers, texts, ids and variables, none of
  // which recurse. Calls and operators need a depth of at least 1.
  switch (depth <= 0 ? Pick(0, 4) : Pick(0, 9)) {
    case 0: return Number();
    case 1: return Text();
    case 2: return Id();
    case 3:
    case 4: return Variable(0, false);
    case 5:
    case 6: return Call(depth);
    case 7:
    // The parentheses keep the grouping in which the expression was made, whatever the precedence
    // of the operators.
    case 8: return "(" + Expression(depth - 1) + From(binary) + Expression(depth - 1) + ")";
    // The parentheses also keep a minus apart from a negative number: "-(-1)" rather than "--1".
    default: return From(unary) + "(" + Expression(depth - 1) + ")";
  }
}

// A loop counter of the program's own.
std::string TProgramMaker::Counter() {
  // The name comes from the size of the list, which only Program clears, so nested and successive
  // loops of one program get different counters: rp_n0, rp_n1 and so on.
  counters.push_back("rp_n" + std::to_string(counters.size()));
  return counters.back();
}

// A loop of at most three turns, whatever its body or condition does.
std::string TProgramMaker::Loop(int depth) {
  // The largest repeat count is 3; the negative, fractional and text counts try how repeat treats
  // them.
  static const std::vector<std::string> counts = {"0", "1", "2", "3", "-1", "0.5", "'ab'"};
  const std::string turns = std::to_string(Pick(0, 3));
  // Raised before the body is made, so that Statement may put break and continue into it, and
  // lowered again once the loop is complete.
  loops++;
  std::string loop;
  switch (Pick(0, 3)) {
    case 0: loop = "repeat (" + From(counts) + ") " + Statement(depth - 1); break;
    case 1: {
      const std::string n = Counter();
      loop =
          "for (" + n + " = 0; " + n + " < " + turns + "; " + n + " += 1) " + Statement(depth - 1);
      break;
    }
    case 2: {
      const std::string n = Counter();
      // The counter goes up before the block, so a continue in the block cannot skip it.
      // Assignments in the block cannot reset it either, as counters are not in writable. The
      // outer braces make the two statements one, fit to follow an if or a with.
      loop = "{ " + n + " = 0; while ((" + Expression(depth - 1) + ") && " + n + " < " + turns +
             ") { " + n + " += 1; " + Block(depth - 1, 2) + "} }";
      break;
    }
    default: {
      const std::string n = Counter();
      // The test comes after the body, so even with turns 0 the body runs once: the counter is
      // then 1, and 1 >= 0 ends the loop. With turns 3 it ends after the third turn at the latest.
      loop = "{ " + n + " = 0; do { " + n + " += 1; " + Block(depth - 1, 2) + "} until ((" +
             Expression(depth - 1) + ") || " + n + " >= " + turns + ") }";
      break;
    }
  }
  loops--;
  return loop;
}

// May return an empty text, as the count starts at 0; the callers put it inside braces or after a
// case label, where that is allowed.
std::string TProgramMaker::Block(int depth, int most) {
  std::string block;
  const int count = Pick(0, most);
  for (int i = 0; i < count; i++) block += Statement(depth) + " ";
  return block;
}

std::string TProgramMaker::Statement(int depth) {
  static const std::vector<std::string> assign = {
      " = ", " += ", " -= ", " *= ", " /= ", " |= ", " &= ", " ^= "};
  // At depth 0 the choice stays below 60, which leaves assignments, calls, declarations, jumps and
  // returns. The compound statements from 60 up build their parts at depth - 1, so nesting ends.
  const int choice = depth <= 0 ? Pick(0, 59) : Pick(0, 99);
  if (choice < 25) return Variable(depth, true) + From(assign) + Expression(depth) + ";";
  if (choice < 55) return Call(depth) + ";";
  // The declared names v4, v5, gv0 and gv1 lie outside v0 to v3, so a declaration does not change
  // what those refer to.
  if (choice < 57)
    return Chance(50) ? "var v" + std::to_string(Pick(4, 5)) + ";"
                      : "globalvar gv" + std::to_string(Pick(0, 1)) + ";";
  // A break is written only inside a loop or a switch being made; elsewhere an empty statement
  // takes its place.
  if (choice < 58) return (loops || switches) && Chance(70) ? "break;" : ";";
  // A switch alone does not permit continue, so only loops counts here; otherwise exit ends the
  // program early.
  if (choice < 59) return loops && Chance(70) ? "continue;" : "exit;";
  if (choice < 60) return "return " + Expression(0) + ";";
  if (choice < 72) {
    std::string s = "if (" + Expression(depth - 1) + ") " + Statement(depth - 1);
    if (Chance(30)) s += " else " + Statement(depth - 1);
    return s;
  }
  if (choice < 82) return Loop(depth);
  if (choice < 90)
    return "with (" + (Chance(80) ? Owner() : Expression(depth - 1)) + ") " + Statement(depth - 1);
  if (choice < 94) {
    // Lets the case blocks contain break while leaving loops as it was, so continue still needs a
    // loop around the switch.
    switches++;
    std::string s = "switch (" + Expression(depth - 1) + ") { ";
    const int cases = Pick(1, 3);
    // No break is added after a block, so a case runs on into the next one unless its random
    // statements leave first. Labels may repeat, as they are drawn independently.
    for (int i = 0; i < cases; i++)
      s += "case " + (Chance(50) ? Number() : Text()) + ": " + Block(depth - 1, 2);
    if (Chance(50)) s += "default: " + Block(depth - 1, 2);
    switches--;
    return s + "}";
  }
  return "{ " + Block(depth - 1, 3) + "}";
}
