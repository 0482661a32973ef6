#pragma once
// Variable names and ids: built-in rows below 100000, the game's own names from 100000.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"

constexpr int32_t Code_Variable_UserBase = 100000;

// Rows of argument0, argument15 and argument, noted by the built-in table; -1 until registered.
extern int32_t Code_Variable_Argument0Id;
extern int32_t Code_Variable_Argument15Id;
extern int32_t Code_Variable_ArgumentId;

int32_t Code_Variable_GetId(const std::string& name);
int32_t Code_Variable_GetUserId(const std::string& name);
std::string Code_Variable_GetName(int32_t id);
std::string Code_Variable_GetUserName(int32_t id);
void Code_Variable_ClearUser();
