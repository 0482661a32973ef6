/*
 * Parses the description folders line by line into groups that the page writer later matches with
 * the tables. For each kind, the .txt files are sorted and ReadGroup walks one file at a time,
 * asking ReadEntry whether a line is an entry. A line that is none counts as introduction before
 * the first entry and as a problem after it. Problems go to the caller's list and reading
 * continues, so one run can report several.
 */
#include "tools/funcref/FuncRef_Descriptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

const std::regex kFunction(R"(^([A-Za-z_][A-Za-z0-9_]*)\(([^)]*)\): (.+)$)");
// Group 1 is the whole list of names and group 5 the text; 2 to 4 are the index and repetition
// groups between them. Another pair of parentheses would shift the m[5] that ReadEntry reads.
const std::regex kNames(
    R"(^([A-Za-z_][A-Za-z0-9_]*(\[[^\]]*\])?(, [A-Za-z_][A-Za-z0-9_]*(\[[^\]]*\])?)*): (.+)$)");
const std::regex kName(R"(([A-Za-z_][A-Za-z0-9_]*)(\[[^\]]*\])?)");

// The number of arguments a list names; -1 when it ends in "...".
int32_t Count(const std::string& list) {
  // Without this an empty list would count as one argument, since the count is commas plus one:
  // "x, y, string" has two commas and gives 3.
  if (list.empty()) return 0;
  if (list.find("...") != std::string::npos) return -1;
  return static_cast<int32_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

// One line as a description of kind; false when it is none.
bool ReadEntry(TEntryKind kind, const std::string& line, TDescription& d) {
  std::smatch m;
  if (kind == TEntryKind::Function) {
    if (!std::regex_match(line, m, kFunction)) return false;
    d.names = {m[1].str()};
    d.shown = {m[1].str() + "(" + m[2].str() + ")"};
    d.arguments = Count(m[2].str());
    d.text = m[3].str();
    return true;
  }
  if (!std::regex_match(line, m, kNames)) return false;
  const std::string names = m[1].str();
  d.text = m[5].str();
  for (std::sregex_iterator it(names.begin(), names.end(), kName), end; it != end; ++it) {
    // kNames accepts an index for both kinds, so constants are turned down here. d may already
    // hold earlier names by then; ReadGroup drops it when the result is false.
    if (kind == TEntryKind::Constant && (*it)[2].matched) return false;
    d.names.push_back((*it)[1].str());
    d.shown.push_back((*it)[0].str());
  }
  return true;
}

TGroup ReadGroup(TEntryKind kind, const fs::path& file, std::vector<std::string>& problems) {
  TGroup group;
  group.kind = kind;
  group.where = file.parent_path().filename().string() + "/" + file.filename().string();
  std::ifstream in(file);
  std::string line;
  // n also counts the blank lines skipped below, so the reported number is the line's place in the
  // file.
  for (int32_t n = 1; std::getline(in, line); n++) {
    const std::string where = group.where + ":" + std::to_string(n);
    if (line.empty()) continue;
    if (group.title.empty()) {
      if (line.rfind("# ", 0) != 0)
        problems.push_back(where + ": a group begins with # and its title");
      // A first line without "# " still becomes the title, so the mistake is reported once and the
      // lines after it are read as usual.
      group.title = line.rfind("# ", 0) == 0 ? line.substr(2) : line;
      continue;
    }
    TDescription d;
    d.where = where;
    if (ReadEntry(kind, line, d)) {
      group.entries.push_back(std::move(d));
    } else if (group.entries.empty()) {
      group.intro += (group.intro.empty() ? "" : "\n") + line;
    } else {
      problems.push_back(where + ": not a description of " + FuncRef_KindName(kind) + "s: " + line);
    }
  }
  if (group.title.empty()) problems.push_back(group.where + ": empty");
  return group;
}

}  // namespace

std::vector<TGroup> FuncRef_ReadDescriptions(const std::string& folder,
                                             std::vector<std::string>& problems) {
  std::vector<TGroup> groups;
  const std::pair<const char*, TEntryKind> kinds[] = {{"functions", TEntryKind::Function},
                                                      {"variables", TEntryKind::Variable},
                                                      {"constants", TEntryKind::Constant}};
  for (const auto& [sub, kind] : kinds) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(fs::path(folder) / sub, error))
      if (e.path().extension() == ".txt") files.push_back(e.path());
    if (error) problems.push_back(folder + "/" + sub + ": cannot be read");
    // Directory iteration has no specified order; sorting keeps the groups, and so the page, the
    // same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) groups.push_back(ReadGroup(kind, file, problems));
  }
  return groups;
}
