/*
 * Keeps watch expressions and their latest results as pairs of text, and edits, loads, saves and
 * evaluates them. The header and the blank last row frame the list at all times, so loops over the
 * watches start at row 1 and stop before the last row.
 */
#include "windows/Debug_Watch.h"

#include <algorithm>

#include "windows/Debug_Code.h"
#include "windows/Debug_Value.h"

TWatchGrid::TWatchGrid() { ClearWatches(); }

const std::string& TWatchGrid::Cells(int col, int row) const {
  static const std::string none;
  if (col < 0 || col > 1 || row < 0 || row >= RowCount()) return none;
  return g_rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// The grid has at least two rows, so the upper bound is never below 1, as clamp requires.
void TWatchGrid::KeepSelection() { Row = std::clamp(Row, 1, RowCount() - 1); }

void TWatchGrid::AddWatch(const std::string& expression) {
  g_rows.insert(g_rows.end() - 1, {expression, ""});
}

void TWatchGrid::ChangeWatch(int row, const std::string& expression) {
  if (row < 1 || IsEmptyRow(row) || row >= RowCount()) return;
  g_rows[static_cast<size_t>(row)][0] = expression;
}

void TWatchGrid::DeleteWatch(int row) {
  if (row < 1 || IsEmptyRow(row) || row >= RowCount()) return;
  g_rows.erase(g_rows.begin() + row);
  KeepSelection();
}

void TWatchGrid::ClearWatches() {
  g_rows = {{"Expression", "Value"}, {"", ""}};
  KeepSelection();
}

void TWatchGrid::LoadWatches(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Takes lines ending in \n or \r\n; a blank line still becomes a watch with an empty
    // expression.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    AddWatch(line);
    start = end + 1;
  }
}

std::string TWatchGrid::SaveWatches() const {
  std::string text;
  for (int row = 1; row < RowCount() - 1; row++) text += Cells(0, row) + "\r\n";
  return text;
}

// A watch that shows a dialog lets the window be used meanwhile: rows are found again after
// every run.
void TWatchGrid::UpdateWatches() {
  for (int row = 1; row < RowCount() - 1; row++) {
    RValue result;
    TDebugRun run = Debug_RunCode(Cells(0, row), true, result);
    // If watches were deleted during the run, row may now be the blank row or lie past the end,
    // and must not be written.
    if (row >= RowCount() - 1) break;
    g_rows[static_cast<size_t>(row)][1] =
        run == TDebugRun::CompileError ? "COMPILE ERROR" : Debug_ValueToText(result);
  }
}
