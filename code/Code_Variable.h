#pragma once
// Variable names and ids: built-in rows below 100000, the game's own names from 100000.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"

constexpr int32_t Code_Variable_UserBase = 100000;

int32_t Code_Variable_GetId(const std::string& name);
int32_t Code_Variable_GetUserId(const std::string& name);
std::string Code_Variable_GetName(int32_t id);
std::string Code_Variable_GetUserName(int32_t id);
void Code_Variable_ClearUser();
