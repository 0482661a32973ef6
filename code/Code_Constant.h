#pragma once
// Names that stand for values: resources, trigger constants and the constant table (the built-in
// constants first, then the game's own, defined from their value expressions).
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Main.h"

// Resource kinds in the order names are looked up.
enum RResourceKind : int32_t {
  rkObject,
  rkSprite,
  rkSound,
  rkBackground,
  rkPath,
  rkFont,
  rkTimeLine,
  rkScript,
  rkRoom,
  rkCount
};

// Empties the table and registers the built-in constants; run once when the program starts.
void Code_Constant_Init();
void Code_Constant_Add(const std::string& name, const RValue& value);
void Code_Constant_AddReal(const std::string& name, double value);
bool Code_Constant_IsValidName(const std::string& name);
// How a value that is not known after compiling is run: installed by the game world at start-up;
// until then such a value is refused.
struct RConstantWorld {
  // Runs code for a temporary instance (position 0, 0, id 0, object 0) as self and other, freed
  // afterwards; the run's success.
  bool (*runTemporary)(const CCode& code, RValue& value);
};
extern RConstantWorld Code_Constant_World;
// Compiles text as an expression and takes its value, running it when compiling does not give
// it; false when it does not compile or run.
bool Code_Constant_Evaluate(const std::string& text, RValue& value);
// Appends name with the value of text; a bad name or value shows its message box and fails.
bool Code_Constant_Define(const std::string& name, const std::string& text);
// Defines the game's constants in the order of the game data, stopping with false at the first
// failure.
bool Code_Constant_DefineAll();
// Resource index, else trigger index, else the newest constant of that name.
bool Code_Constant_Find(const std::string& name, RValue& value);
void Code_Constant_Clear();  // the constant table only
void Code_Constant_ClearResources();
