/*
 * Writes the page and cross-checks it against the tables in the same pass. For each kind in turn
 * it walks the groups of that kind, looks up each described name among the table entries, and
 * appends its line to the body while gathering the group links for the contents. Names found are
 * remembered with their place, which exposes repeated descriptions at once and, after the last
 * section, table entries that nobody described. A page is returned even when problems were added,
 * so the caller has to look at them before using it.
 */
#include "tools/funcref/FuncRef_Page.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// The --check mode compares the whole page with the file, this text included, so an edit here
// makes the stored page out of date until it is written again.
const char* const kHead =
    "# Built-in functions, variables and constants\n"
    "\n"
    "Every built-in function, variable and constant of the runner, by subject. A function is\n"
    "shown with its arguments (`...`: any number, up to 16 in all, as its line says), a variable\n"
    "with where it lives (`instance`: each instance has its own, read and set for the instance\n"
    "that runs the code or the one named before the dot; `global`: one for the whole game) and\n"
    "whether code may only read it, a constant with its value.\n"
    "\n"
    "Unless a line says otherwise: positions and sizes are pixels of the room, x to the right and\n"
    "y downward; directions and angles are degrees, 0 to the right and anticlockwise; colours are\n"
    "numbers of blue × 65536 + green × 256 + red (`make_color_rgb`, the `c_` constants); an alpha\n"
    "goes from 0 (transparent) to 1 (opaque); a truth argument takes `true` or `false`, and a\n"
    "truth result is 1 or 0; a number used as a whole number (an index, a count, a kind) is\n"
    "rounded. Positions in a string count from 1. The language itself, and how errors are\n"
    "reported, are in [scripting.md](scripting.md).\n"
    "\n"
    "This page is written by `tools/funcref` from the runner's own tables and the descriptions\n"
    "in `tools/funcref/descriptions/`; a test fails when an entry of the tables has no\n"
    "description or the page is not current (`build/bin/funcref --write` writes it again).\n";

// Indexed by the numeric value of TEntryKind, so the order must stay that of the enum.
const char* const kSections[] = {"Functions", "Variables", "Constants"};

// The anchor a heading gets: lower case, blanks as "-", other punctuation dropped.
std::string Anchor(const std::string& title) {
  // "Draw Text (3D)" becomes "draw-text-3d": the blanks turn into dashes and the parentheses
  // vanish. Titles that differ just in case or dropped punctuation therefore share an anchor.
  std::string anchor;
  for (char c : title) {
    // The character functions take values of unsigned char; a negative char, as a UTF-8 byte may
    // be, would be undefined behaviour.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_' || c == '-')
      anchor += static_cast<char>(std::tolower(u));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::string Value(double v) {
  char text[40];
  // Sixteen significant digits without trailing zeros: 255 prints as "255" and 0.1 as "0.1", where
  // seventeen digits would show 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.16g", v);
  return text;
}

std::string Where(const TTableEntry& e) {
  if (e.kind != TEntryKind::Variable) return "";
  return std::string(" (") + (e.instance ? "instance" : "global") +
         (e.settable ? "" : ", read-only") + ")";
}

// The line of one entry of description d.
std::string Line(const TTableEntry& e, const TDescription& d, size_t i) {
  // i picks the shown form that belongs to d.names[i], since both lists are filled in step. A
  // read-only global gives "- `name` (global, read-only): text".
  std::string line = "- `" + d.shown[i] + "`";
  if (e.kind == TEntryKind::Constant) line += " = " + Value(e.value);
  return line + Where(e) + ": " + d.text + "\n";
}

std::string Arguments(int32_t n) {
  return n < 0 ? "any number of arguments"
               : std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

}  // namespace

std::string FuncRef_Page(const std::vector<TTableEntry>& tables, const std::vector<TGroup>& groups,
                         std::vector<std::string>& problems) {
  // Keyed by kind and name, so a name in two kinds stays two entries. The pointers lead into
  // tables, which must not change while the page is built.
  std::map<std::pair<TEntryKind, std::string>, const TTableEntry*> known;
  for (const TTableEntry& e : tables) known[{e.kind, e.name}] = &e;
  std::map<std::pair<TEntryKind, std::string>, std::string> described;  // where
  // The page's own headings take these anchors first, so a group titled "Constants" is reported
  // like a repeated title.
  std::set<std::string> anchors = {"contents", "functions", "variables", "constants"};

  std::string contents = "## Contents\n\n", body;
  for (int section = 0; section < 3; section++) {
    const TEntryKind kind = static_cast<TEntryKind>(section);
    std::string links;
    body += std::string("\n## ") + kSections[section] + "\n";
    for (const TGroup& g : groups) {
      if (g.kind != kind) continue;
      if (!anchors.insert(Anchor(g.title)).second)
        problems.push_back(g.where + ": the title " + g.title + " is taken");
      links +=
          (links.empty() ? "" : ", ") + std::string("[") + g.title + "](#" + Anchor(g.title) + ")";
      body += "\n### " + g.title + "\n\n";
      if (!g.intro.empty()) body += g.intro + "\n\n";
      for (const TDescription& d : g.entries)
        for (size_t i = 0; i < d.names.size(); i++) {
          auto it = known.find({kind, d.names[i]});
          if (it == known.end()) {
            // A name that is missing from the tables gets no line, because the line needs the
            // table's value, place and settable flag.
            problems.push_back(d.where + ": " + d.names[i] + " is not a built-in " +
                               FuncRef_KindName(kind));
            continue;
          }
          // insert leaves an existing place alone, so at->second is the first description. A
          // repeated one is reported but its line is still written.
          auto [at, fresh] = described.insert({{kind, d.names[i]}, d.where});
          if (!fresh)
            problems.push_back(d.where + ": " + d.names[i] + " is described at " + at->second +
                               " already");
          // Counts must be equal, -1 included: a function that takes any number needs "..." in its
          // description, and a fixed count such as 2 does not match it.
          if (kind == TEntryKind::Function && d.arguments != it->second->arguments)
            problems.push_back(d.where + ": " + d.names[i] + " takes " +
                               Arguments(it->second->arguments) + ", the description names " +
                               Arguments(d.arguments));
          body += Line(*it->second, d, i);
        }
    }
    contents += std::string("- [") + kSections[section] + "](#" + Anchor(kSections[section]) +
                "): " + links + "\n";
  }
  // Runs after all sections, when described holds every table name that some group covered.
  for (const TTableEntry& e : tables)
    if (!described.count({e.kind, e.name}))
      problems.push_back(
          std::string("no description of the ") + FuncRef_KindName(e.kind) + " " + e.name +
          (e.kind == TEntryKind::Function ? " (" + Arguments(e.arguments) + ")" : ""));
  return std::string(kHead) + "\n" + contents + body;
}
