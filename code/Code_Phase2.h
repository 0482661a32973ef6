#pragma once
// Phase 2: names resolved to functions, constants and variables.
#include <cstdint>
#include <vector>

#include "code/Code_Main.h"
#include "code/Code_Phase1.h"

struct RToken2 {
  int32_t symbol = symUnexpected;  // 5 constant, 6 function, 7 variable, else the lexer's code
  int32_t ind = 0;                 // function id for 6, variable id for 7
  RValue val;                      // value for 5
  int32_t position = 0;
};

struct RTokenList2 {
  int32_t n = 0;
  std::vector<RToken2> items;
  // The arguments the code names: the highest n of argumentn (-1 none), and argument itself.
  int32_t argMax = -1;
  bool argArray = false;
};

bool Code_Phase2_Resolve(CCode* code, const RTokenList1& list1, RTokenList2& list2);
