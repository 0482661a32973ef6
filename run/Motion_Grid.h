#pragma once
// Motion-planning grids: a region of the room cut into equal cells, each free or forbidden, and
// the shortest path in cells between two points. Grids are kept in a table by id.
#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CPath;

class CGrid {
 public:
  virtual ~CGrid() = default;

  // Stores the geometry and sizes the cells, all free. The caller checks the sizes.
  void Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw,
              int32_t cellh);
  void ClearAll();
  // Ignored outside the grid.
  void ClearCell(int32_t i, int32_t j);
  void AddCell(int32_t i, int32_t j);
  // Every cell the pixel rectangle covers, corners in any order.
  void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Forbids the cells the instance's box covers; with prec only those its shape meets.
  void AddInstance(const CInstance* inst, bool prec);
  // Breadth-first search from the start cell to the goal cell; on success the path runs start
  // point, centres of the cells between, goal point. A failed search leaves the path untouched.
  bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowdiag);
  // Each cell a filled rectangle: red when forbidden, green when free.
  void Draw() const;
  void Destroy();

  int32_t Cell(int32_t i, int32_t j) const {
    return i_cells[static_cast<size_t>(j + i * i_vcells)];
  }

  int32_t i_left = 0, i_top = 0;
  int32_t i_cellw = 1, i_cellh = 1;
  int32_t i_hcells = 0, i_vcells = 0;
  std::vector<int32_t> i_cells;  // cell (i, j) at j + i * vcells: 0 free, -1 forbidden

 private:
  void SetCell(int32_t i, int32_t j, int32_t value);
  void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
  // The block of cells a pixel rectangle covers, clipped to the grid; empty when last < first.
  struct TBlock {
    int32_t i1, j1, i2, j2;
  };
  TBlock Block(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  bool Inside(int32_t x, int32_t y) const;
  int32_t Column(int32_t x) const;
  int32_t Row(int32_t y) const;
  void WritePath(CPath* path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t xg,
                 int32_t yg, bool allowdiag) const;
  // Room position of a column's left edge and a row's top edge.
  double CellLeft(int32_t i) const { return i_left + static_cast<double>(i) * i_cellw; }
  double CellTop(int32_t j) const { return i_top + static_cast<double>(j) * i_cellh; }
};

// The grids by id; a destroyed grid leaves its slot empty for the next one created.

// The new grid's id; -1 (nothing made) unless the cells are at least one pixel wide and high
// and the counts are not negative.
int32_t Motion_GridCreate(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw,
                          int32_t cellh);
// Each does nothing for an id outside the table or an empty slot.
void Motion_GridDestroy(int32_t id);
void Motion_GridClearAll(int32_t id);
void Motion_GridClearCell(int32_t id, int32_t i, int32_t j);
void Motion_GridClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_GridAddCell(int32_t id, int32_t i, int32_t j);
void Motion_GridAddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_GridAddInstance(int32_t id, const CInstance* inst, bool prec);
bool Motion_GridFindPath(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
                         bool allowdiag);
void Motion_GridDraw(int32_t id);
// Empties the table.
void Motion_GridDestroyAll();
