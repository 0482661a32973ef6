#pragma once
// The descriptions the reference gives the built-ins: one file per group of a kind
// (descriptions/functions/*.txt, variables/, constants/), read in the order of their names. A
// file opens with "# Title" and may go on with lines of introduction; each further line
// describes entries:
//   name(arg, arg, ...): what it does          a function, with its arguments ("..." for more)
//   name, name[i]: what it is                   variables ([...] for an index) or constants
// Problems are collected as "FILE:LINE: what is wrong".
#include <string>
#include <vector>

#include "tools/funcref/FuncRef_Tables.h"

struct TDescription {
  std::vector<std::string> names;  // the entries it describes
  std::vector<std::string>
      shown;              // each as the page shows it: "draw_text(x, y, string)", "alarm[i]"
  int32_t arguments = 0;  // a function's, counted from its list; -1 with "..."
  std::string text;
  std::string where;  // "FILE:LINE"
};

struct TGroup {
  TEntryKind kind = TEntryKind::Function;
  std::string title, intro, where;
  std::vector<TDescription> entries;
};

// The groups of the files in folder (its functions/, variables/ and constants/), in that order.
std::vector<TGroup> FuncRef_ReadDescriptions(const std::string& folder,
                                             std::vector<std::string>& problems);
