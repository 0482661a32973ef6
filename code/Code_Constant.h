#pragma once
// Names that stand for values: resources, trigger constants and the constant table.
#include <cstdint>
#include <string>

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

// Resource names by slot, filled in slot order by the resource lists.
extern RNameList Code_Constant_Resources[rkCount];
// Constant names of the triggers by trigger index.
extern RNameList Code_Constant_Triggers;

void Code_Constant_Add(const std::string& name, const RValue& value);
void Code_Constant_AddReal(const std::string& name, double value);
// Resource index, else trigger index, else the newest constant of that name.
bool Code_Constant_Find(const std::string& name, RValue& value);
void Code_Constant_Clear();  // the constant table only
void Code_Constant_ClearResources();
