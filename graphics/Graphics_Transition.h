#pragma once
// Room transitions: the kinds a game defines by a function, and how many steps a transition
// takes.
#include <cstdint>
#include <string>
#include <vector>

extern int32_t GR_Transition_Steps;  // at least 1
// By kind: the function index (-1 none) and the name the game gave.
extern std::vector<int32_t> GR_Transition_Funcs;
extern std::vector<std::string> GR_Transition_Names;

// Binds a kind (0 < kind < 1000000; others are ignored) to the function with that name; false
// when there is none.
bool GR_Transition_Define(int32_t kind, const std::string& name);
// The built-in kinds 1..21 and every kind bound to a function.
bool GR_Transition_Exists(int32_t kind);
// Values below 1 become 1.
void GR_Transition_Set_Steps(int32_t n);
int32_t GR_Transition_Get_Steps();
