// The format reference in docs/ against the writer's own tables: every field and every name the
// writer reads is described, and nothing is described that it does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gamepack/GamePack_Fields.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDocs = fs::path(RUNNER_SOURCE_DIR) / "docs";

// Texts between backticks, in order.
std::vector<std::string> Quoted(const std::string& line) {
  std::vector<std::string> quoted;
  // An opening backtick pairs with the next one and the search goes on past the pair, so "`a` or
  // `b`" gives a and b. A last backtick without a partner ends the loop and adds nothing.
  for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open)) {
    size_t close = line.find('`', open + 1);
    if (close == std::string::npos) break;
    quoted.push_back(line.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return quoted;
}

std::string FirstCell(const std::string& row) {
  // The search starts at 1 to pass over the row's leading bar. For "| `x` | y |" the cell is the
  // text between the two bars, trimmed to "`x`"; a row without a second bar counts as one cell.
  size_t end = row.find('|', 1);
  std::string cell = row.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
  // A cell of blanks alone has no first character to cut at, so it becomes an empty text.
  return first == std::string::npos ? "" : cell.substr(first, last - first + 1);
}

// What the pages describe. A heading that holds a JSON path in backticks ("### Views
// `/rooms/*/view/*`") introduces the entries standing there; a table whose header begins with
// "field" lists their fields, one per row, and a table whose header begins with "name" lists
// names a field takes.
struct TReference {
  std::map<std::string, std::set<std::string>> fields;  // by JSON path
  std::set<std::string> names;
  std::vector<std::string> pages;

  // Reads the .md files standing directly in docs/, line by line. The heading and table state is
  // declared inside the loop over files, so a heading at the end of one page cannot claim a table
  // at the start of the next.
  TReference() {
    for (const auto& entry : fs::directory_iterator(kDocs)) {
      if (entry.path().extension() != ".md") continue;
      pages.push_back(entry.path().filename().string());
      std::ifstream in(entry.path());
      std::string line, where, table;
      bool in_table = false;
      while (std::getline(in, line)) {
        // Any heading clears the path, even one that names none. A table under a plain sub-heading
        // therefore adds no fields to the path introduced above it.
        if (line.rfind("#", 0) == 0) {
          where.clear();
          for (const std::string& q : Quoted(line))
            if (where.empty() && q.rfind("/", 0) == 0) where = q;
        }
        // Whatever does not start with a bar ends the table, so the next row with a bar is taken
        // for a new header.
        if (line.rfind("|", 0) != 0) {
          in_table = false;
          continue;
        }
        if (!in_table) {  // the header row
          in_table = true;
          table = FirstCell(line);
          continue;
        }
        // The dashed row under a header comes through here too, and adds nothing because it has no
        // backticks.
        std::vector<std::string> quoted = Quoted(line);
        // A field is the first quoted text of a row whose first cell starts with it: "| `x` | see
        // `y` |" adds x and not y. Rows with a plain first cell are passed over.
        if (table == "field" && !where.empty() && !quoted.empty() &&
            FirstCell(line).rfind("`", 0) == 0)
          fields[where].insert(quoted[0]);
        // Here every quoted text of the row counts, whichever cell it stands in.
        if (table == "name") names.insert(quoted.begin(), quoted.end());
      }
    }
  }
};

const TReference& Reference() {
  // Built at the first call and shared by the tests, so the pages are parsed once per run.
  static const TReference reference;
  return reference;
}

// A file that cannot be opened reads as an empty text, so the searches in it fail and the test
// reports it.
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(GamePackReference, DescribesEveryFieldTheWriterReads) {
  // With no tables the loop below would pass without checking anything.
  ASSERT_FALSE(GamePack_FieldTables().empty());
  for (const TEnrolledNames& table : GamePack_FieldTables()) {
    auto described = Reference().fields.find(table.where);
    // This has to stop the test, since the loop below reads through the iterator.
    ASSERT_NE(described, Reference().fields.end())
        << "no heading with `" << table.where << "` and a table of its fields in docs/";
    for (const std::string& field : table.names)
      EXPECT_TRUE(described->second.count(field))
          << "docs/ do not describe the field " << field << " of " << table.where;
  }
}

TEST(GamePackReference, DescribesNoFieldTheWriterDoesNotRead) {
  for (const auto& [where, fields] : Reference().fields) {
    const TEnrolledNames* table = nullptr;
    for (const TEnrolledNames& t : GamePack_FieldTables())
      if (t.where == where) table = &t;
    // Also fatal, because the loop below follows the pointer, which is still null when no table
    // has this path.
    ASSERT_TRUE(table) << "docs/ describe entries at " << where
                       << ", which the writer does not read";
    for (const std::string& field : fields)
      EXPECT_TRUE(std::find(table->names.begin(), table->names.end(), field) != table->names.end())
          << "docs/ describe a field " << field << " of " << where
          << " that the writer does not read";
  }
}

TEST(GamePackReference, ListsEveryNameAFieldTakes) {
  ASSERT_FALSE(GamePack_NameTables().empty());
  // Names are compared in this direction only: the set holds all quoted texts of the rows, which
  // may include words that are not names.
  for (const TEnrolledNames& table : GamePack_NameTables())
    for (const std::string& name : table.names)
      EXPECT_TRUE(Reference().names.count(name))
          << "docs/ do not list " << name << " of the " << table.where;
}

TEST(GamePackReference, TheIndexListsEveryPageAndTheReadmeTheReference) {
  std::string index = Read(kDocs / "README.md");
  for (const std::string& page : Reference().pages) {
    if (page == "README.md") continue;
    // The page must stand in parentheses exactly as a Markdown link target, such as "(a.md)"; a
    // mention in plain text is not enough.
    EXPECT_NE(index.find("(" + page + ")"), std::string::npos) << "docs/README.md lacks " << page;
  }
  EXPECT_NE(Read(fs::path(RUNNER_SOURCE_DIR) / "README.md").find("docs/game-format.md"),
            std::string::npos);
}
