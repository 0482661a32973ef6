#pragma once
// Phase 3: the parser, tokens into the tree.
#include <cstdint>

#include "code/Code_Main.h"
#include "code/Code_Phase2.h"

// Nesting budget of the parser, which keeps the tree shallow enough for recursive walks: every
// statement or sub-expression being parsed costs 8, every operator or dot of a chain 1.
constexpr int32_t Code_Phase3_MaxDepth = 2048;
constexpr int32_t Code_Phase3_NestCost = 8;

bool Code_Phase3_ParseProgram(CCode* code, const RTokenList2& tokens, RToken& root);
bool Code_Phase3_ParseExpression(CCode* code, const RTokenList2& tokens, RToken& root);
