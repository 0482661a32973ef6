#pragma once
// The debugger's watch list as its grid holds it: row 0 is the header ("Expression", "Value"),
// rows 1 .. RowCount() - 2 are the watches and the last row is always empty; it stands for
// adding a watch. The window only shows these rows.
#include <array>
#include <string>
#include <vector>

class TWatchGrid {
 public:
  TWatchGrid();

  using TRows = std::vector<std::array<std::string, 2>>;
  const TRows& Rows() const { return g_rows; }
  int RowCount() const { return static_cast<int>(g_rows.size()); }
  // The cell of column 0 (expression) or 1 (value); empty outside the grid.
  const std::string& Cells(int col, int row) const;
  bool IsEmptyRow(int row) const { return row == RowCount() - 1; }
  int Row = 1;  // the selected row, never the header

  // A new watch before the empty last row.
  void AddWatch(const std::string& expression);
  // The expression of a watch row (an empty one is kept); nothing on other rows.
  void ChangeWatch(int row, const std::string& expression);
  // The rows below move up one; nothing on the empty last row or the header.
  void DeleteWatch(int row);
  void ClearWatches();  // only the header and the empty row are left
  // Every line of text becomes a new watch, in order; the expressions, one per line.
  void LoadWatches(const std::string& text);
  std::string SaveWatches() const;

  // Each watch compiled as an expression and run: its value as text, "ERROR" when the run
  // fails, "COMPILE ERROR" when it does not compile.
  void UpdateWatches();

 private:
  void KeepSelection();
  TRows g_rows;
};
