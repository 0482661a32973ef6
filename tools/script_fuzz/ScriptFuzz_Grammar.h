#pragma once
// Random programs of the script language, made from its grammar: statements (assignments, calls,
// if, repeat, while, do, for, switch, with, blocks, declarations, break, continue, exit) and
// expressions (operators, nested calls, arrays, variables of self, other, global and of objects
// and instances) over every registered built-in function, variable and constant. Arguments are of
// every kind: the ends of the 32- and 64-bit ranges, 10^308, expressions that make no number,
// empty and huge strings, ids of nothing. Every loop ends after a few turns, so a program ends
// unless the runner itself does not. The same seed makes the same programs.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

struct RFunction;

// The built-ins no program calls, each with the reason.
const std::vector<std::pair<const char*, const char*>>& ScriptFuzz_LeftOut();

// Arguments that programs keep small (a number from 1 to 100), each with the reason.
struct RFuzzSmallArgument {
  const char* function;
  int argument;  // from 0
  const char* why;
};
const std::vector<RFuzzSmallArgument>& ScriptFuzz_SmallArguments();

// Registers the built-in functions, variables and constants as the runner has them, and the names
// of the fuzz game's resources, so that programs compile here as they do in the game.
void ScriptFuzz_RegisterNames();

class TProgramMaker {
 public:
  explicit TProgramMaker(uint32_t seed);

  // The next program, one that compiles.
  std::string Program();

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  const std::string& From(const std::vector<std::string>& list) {
    return list[static_cast<size_t>(Pick(0, static_cast<int>(list.size()) - 1))];
  }

  std::string Number();
  std::string Text();
  std::string Id();
  std::string Constant();
  std::string Owner();
  std::string Index();
  std::string VariableName(bool writing);
  std::string Variable(int depth, bool writing);
  std::string Call(int depth);
  std::string Expression(int depth);
  std::string Statement(int depth);
  std::string Block(int depth, int most);
  std::string Loop(int depth);
  std::string Counter();

  std::mt19937 random;
  std::vector<const RFunction*> functions;
  std::vector<std::string> readable, writable, constants;
  std::vector<std::string> counters;  // the loop counters of the program being made
  int loops = 0, switches = 0;        // how deep the statement being made stands in them
};
