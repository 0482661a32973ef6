// funcref: writes docs/functions.md, the reference of every built-in function, variable and
// constant, from the runner's own tables and the descriptions beside this tool; --check fails
// when an entry has no description, a description names no entry, or the page is not current.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/funcref/FuncRef_Descriptions.h"
#include "tools/funcref/FuncRef_Page.h"
#include "tools/funcref/FuncRef_Tables.h"

namespace {

int Usage() {
  std::fputs("usage: funcref --write | --check [PAGE]  (PAGE: docs/functions.md of the sources)\n",
             stderr);
  return 2;
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const std::string mode = argv[1];
  const std::string page_file = argc == 3 ? argv[2] : FUNCREF_PAGE;
  if (mode != "--write" && mode != "--check") return Usage();

  std::vector<std::string> problems;
  std::vector<TGroup> groups = FuncRef_ReadDescriptions(FUNCREF_DESCRIPTIONS, problems);
  std::string page = FuncRef_Page(FuncRef_ReadTables(), groups, problems);
  for (const std::string& p : problems) std::fprintf(stderr, "funcref: %s\n", p.c_str());
  if (!problems.empty()) return 1;

  if (mode == "--write") {
    std::ofstream out(page_file, std::ios::binary);
    if (!(out << page)) {
      std::fprintf(stderr, "funcref: %s: cannot be written\n", page_file.c_str());
      return 1;
    }
    return 0;
  }
  if (ReadFile(page_file) != page) {
    std::fprintf(stderr, "funcref: %s is not current: write it again with funcref --write\n",
                 page_file.c_str());
    return 1;
  }
  return 0;
}
