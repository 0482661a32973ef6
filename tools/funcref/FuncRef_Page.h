#pragma once
// docs/functions.md: every built-in function, variable and constant of the tables under the
// group that describes it, with its arguments, where it lives or its value, and its line.
// Every entry of the tables must be described exactly once, and every description must name an
// entry of its kind with the arguments it takes; what is not is added to problems.
#include <string>
#include <vector>

#include "tools/funcref/FuncRef_Descriptions.h"
#include "tools/funcref/FuncRef_Tables.h"

std::string FuncRef_Page(const std::vector<TTableEntry>& tables, const std::vector<TGroup>& groups,
                         std::vector<std::string>& problems);
