/*
 * Keeps a table of cell grids laid over the room and finds paths through them. The free functions
 * at the end turn an id into a grid and pass the call on, doing nothing when the slot is empty.
 * Cells are marked free or forbidden by index, by pixel rectangle or by an instance's box. A
 * search then uses the same cell array for its distance labels, has the path traced back from
 * them, and resets them, so between calls the array holds just free and forbidden marks.
 */
#include "run/Motion_Grid.h"

#include <algorithm>
#include <limits>

#include "graphics/device/Graphics_Draw.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Path_Class.h"

namespace {

// Negative on purpose: free is 0 and search labels start at 1, so the reset after a search can
// clear everything above 0 and leave these marks alone.
constexpr int32_t Grid_Forbidden = -1;
constexpr uint32_t Grid_ColorForbidden = 0x0000FF;
constexpr uint32_t Grid_ColorFree = 0x008000;

// Rounds toward minus infinity, so a pixel just left of or above the grid lies outside it.
int32_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division truncates toward zero, so -1 / 32 gives 0 and would land in the first column; the
  // correction makes it -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  // The difference of two 32-bit positions can need 33 bits, so with one-pixel cells the quotient
  // may not fit the result without the clamp.
  return static_cast<int32_t>(std::clamp<int64_t>(q, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

CGrid* Grid(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(World().Motion_Grids.size())) return nullptr;
  return World().Motion_Grids[static_cast<size_t>(id)].get();
}

}  // namespace

void CGrid::Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw,
                   int32_t cellh) {
  i_left = left;
  i_top = top;
  i_hcells = hcells;
  i_vcells = vcells;
  i_cellw = cellw;
  i_cellh = cellh;
  i_cells.assign(static_cast<size_t>(hcells) * static_cast<size_t>(vcells), 0);
}

void CGrid::ClearAll() { std::fill(i_cells.begin(), i_cells.end(), 0); }

void CGrid::SetCell(int32_t i, int32_t j, int32_t value) {
  // Both indices are tested separately because a bad row can still give an index within the array:
  // j equal to i_vcells would hit cell (i + 1, 0).
  if (i < 0 || i >= i_hcells || j < 0 || j >= i_vcells) return;
  i_cells[static_cast<size_t>(j + i * i_vcells)] = value;
}
void CGrid::ClearCell(int32_t i, int32_t j) { SetCell(i, j, 0); }
void CGrid::AddCell(int32_t i, int32_t j) { SetCell(i, j, Grid_Forbidden); }

int32_t CGrid::Column(int32_t x) const {
  return FloorDiv(static_cast<int64_t>(x) - i_left, i_cellw);
}
int32_t CGrid::Row(int32_t y) const { return FloorDiv(static_cast<int64_t>(y) - i_top, i_cellh); }

CGrid::TBlock CGrid::Block(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  // Both corner pixels count as covered. With left 0, 10 columns and 32-pixel cells, x from 40 to
  // 100 gives columns 1 to 3. A span wholly outside, such as -50 to -10, gives first 0 and last
  // -1, so the callers' loops don't run.
  return {std::max(Column(std::min(x1, x2)), 0), std::max(Row(std::min(y1, y2)), 0),
          std::min(Column(std::max(x1, x2)), i_hcells - 1),
          std::min(Row(std::max(y1, y2)), i_vcells - 1)};
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
  const TBlock b = Block(x1, y1, x2, y2);
  for (int32_t i = b.i1; i <= b.i2; ++i)
    for (int32_t j = b.j1; j <= b.j2; ++j) i_cells[static_cast<size_t>(j + i * i_vcells)] = value;
}
void CGrid::ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SetRectangle(x1, y1, x2, y2, 0);
}
void CGrid::AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SetRectangle(x1, y1, x2, y2, Grid_Forbidden);
}

void CGrid::AddInstance(const CInstance* inst, bool prec) {
  if (!inst) return;
  const TRect& box = inst->bbox();
  const TBlock b = Block(box.Left, box.Top, box.Right, box.Bottom);
  for (int32_t i = b.i1; i <= b.i2; ++i)
    for (int32_t j = b.j1; j <= b.j2; ++j) {
      int32_t& cell = i_cells[static_cast<size_t>(j + i * i_vcells)];
      if (!prec) {
        cell = Grid_Forbidden;
        continue;
      }
      const double x1 = CellLeft(i), y1 = CellTop(j);
      // A cell already forbidden skips the shape test. The tested rectangle ends on the cell's
      // last pixel, 64 to 95 for a 32-pixel cell at 64, so it stays off the neighbour's first
      // pixel.
      if (cell != Grid_Forbidden &&
          inst->Collision_Rectangle(x1, y1, x1 + i_cellw - 1, y1 + i_cellh - 1, true))
        cell = Grid_Forbidden;
    }
}

// The far edges are outside: 10 columns of 32 pixels from 0 accept x up to 319. FindPath relies on
// this before it turns points into unchecked array indices.
bool CGrid::Inside(int32_t x, int32_t y) const {
  const int64_t dx = static_cast<int64_t>(x) - i_left, dy = static_cast<int64_t>(y) - i_top;
  return dx >= 0 && dx < static_cast<int64_t>(i_hcells) * i_cellw && dy >= 0 &&
         dy < static_cast<int64_t>(i_vcells) * i_cellh;
}

bool CGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool allowdiag) {
  if (!path || !Inside(xs, ys) || !Inside(xg, yg)) return false;
  const int32_t start = Row(ys) + Column(xs) * i_vcells, goal = Row(yg) + Column(xg) * i_vcells;
  int32_t* cells = i_cells.data();
  // The refusals all come before the first label is written, so these early returns have nothing
  // to reset.
  if (cells[start] == Grid_Forbidden || cells[goal] == Grid_Forbidden) return false;

  std::vector<int32_t> queue;
  // A cell is labelled as it is queued and just cells holding 0 are queued, so none enters twice
  // and this capacity is enough.
  queue.reserve(i_cells.size());
  // The start is labelled 1 because 0 would still read as free and unvisited.
  cells[start] = 1;
  queue.push_back(start);
  bool found = false;
  const int32_t vc = i_vcells;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t c = queue[head];
    if (c == goal) {
      found = true;
      break;
    }
    // Undoes the column-by-column index: with 5 rows, cell 13 is column 2, row 3. Neighbouring
    // columns are therefore vc apart and neighbouring rows 1 apart.
    const int32_t i = c / vc, j = c % vc, d = cells[c] + 1;
    const bool left = i > 0 && cells[c - vc] == 0, right = i < i_hcells - 1 && cells[c + vc] == 0;
    const bool up = j > 0 && cells[c - 1] == 0, down = j < vc - 1 && cells[c + 1] == 0;
    const auto reach = [&](int32_t n) {
      cells[n] = d;
      queue.push_back(n);
    };
    if (left) reach(c - vc);
    if (right) reach(c + vc);
    if (up) reach(c - 1);
    if (down) reach(c + 1);
    if (!allowdiag) continue;
    // The corners are tested now: marking the sides above must not close them.
    const bool ll = left && down && cells[c - vc + 1] == 0,
               ul = left && up && cells[c - vc - 1] == 0;
    const bool lr = right && down && cells[c + vc + 1] == 0,
               ur = right && up && cells[c + vc - 1] == 0;
    if (ll) reach(c - vc + 1);
    if (ul) reach(c - vc - 1);
    if (lr) reach(c + vc + 1);
    if (ur) reach(c + vc - 1);
  }
  // Must come before the reset below, since the way back is read from the labels.
  if (found) WritePath(path, start, goal, xs, ys, xg, yg, allowdiag);
  // Labels left behind would look like occupied cells to the next search, so they are cleared
  // whether or not the goal was found.
  for (int32_t& cell : i_cells)
    if (cell > 0) cell = 0;
  return found;
}

// From the goal back to the start through cells one step nearer each time. A diagonal step is
// taken only between two cells that are not forbidden, so the path never cuts a forbidden
// cell's corner; the cell that reached this one always qualifies.
void CGrid::WritePath(CPath* path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t xg,
                      int32_t yg, bool allowdiag) const {
  path->Clear();
  path->SetKind(0);
  path->SetClosed(false);
  // Points are added from goal to start and reversed at the end. If both points share a cell, the
  // loop is skipped and the path is just these two points.
  path->AddPoint(xg, yg, 100);
  const int32_t* cells = i_cells.data();
  const int32_t vc = i_vcells;
  const auto open = [&](int32_t n) { return cells[n] != Grid_Forbidden; };
  for (int32_t c = goal; c != start;) {
    // A goal labelled 4 looks for a neighbour labelled 3, then 2, then 1, which is the start.
    const int32_t i = c / vc, j = c % vc, want = cells[c] - 1;
    const bool left = i > 0, right = i<i_hcells - 1, up = j> 0, down = j < vc - 1;
    const bool diag = allowdiag;
    // The first match wins, so a straight step is preferred to a diagonal one when both lead to
    // the wanted label. The edge flags come first in each condition, so open never reads beyond
    // the grid.
    const int32_t steps[8][2] = {{left, -vc},
                                 {right, vc},
                                 {up, -1},
                                 {down, 1},
                                 {diag && left && down && open(c - vc) && open(c + 1), -vc + 1},
                                 {diag && right && down && open(c + vc) && open(c + 1), vc + 1},
                                 {diag && left && up && open(c - vc) && open(c - 1), -vc - 1},
                                 {diag && right && up && open(c + vc) && open(c - 1), vc - 1}};
    int32_t next = c;
    for (const auto& s : steps)
      if (s[0] && cells[c + s[1]] == want) {
        next = c + s[1];
        break;
      }
    if (next == c) break;  // cannot happen: the cell that reached c is one of them
    c = next;
    // The start cell is left out because the exact start point is added after the loop.
    if (c != start)
      path->AddPoint(CellLeft(c / vc) + i_cellw / 2, CellTop(c % vc) + i_cellh / 2, 100);
  }
  path->AddPoint(xs, ys, 100);
  path->Reverse();
}

void CGrid::Draw() const {
  for (int32_t i = 0; i < i_hcells; ++i)
    for (int32_t j = 0; j < i_vcells; ++j) {
      const double x1 = CellLeft(i), y1 = CellTop(j);
      const uint32_t c = Cell(i, j) == Grid_Forbidden ? Grid_ColorForbidden : Grid_ColorFree;
      GR_Draw_Rectangle_Color(x1, y1, x1 + i_cellw, y1 + i_cellh, c, c, c, c, false);
    }
}

// With the counts at zero, Inside rejects every point and Block is always empty, so later calls on
// the grid reach no cell.
void CGrid::Destroy() {
  i_cells.clear();
  i_cells.shrink_to_fit();
  i_hcells = i_vcells = 0;
}

int32_t Motion_GridCreate(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellw,
                          int32_t cellh) {
  // A zero cell size would divide by zero in FloorDiv. The product is limited because cell indices
  // are held in 32 bits: 50000 by 50000 cells is refused.
  if (cellw < 1 || cellh < 1 || hcells < 0 || vcells < 0 ||
      static_cast<int64_t>(hcells) * vcells > std::numeric_limits<int32_t>::max())
    return -1;
  // The lowest empty slot is reused, so after grid 1 of 0, 1 and 2 is destroyed the next grid gets
  // id 1, and an old copy of that id then means the new grid.
  auto slot = std::find(World().Motion_Grids.begin(), World().Motion_Grids.end(), nullptr);
  // Growing the table may move its storage, so the iterator is replaced by the one insert returns.
  if (slot == World().Motion_Grids.end()) slot = World().Motion_Grids.insert(slot, nullptr);
  *slot = std::make_unique<CGrid>();
  (*slot)->Create(left, top, hcells, vcells, cellw, cellh);
  return static_cast<int32_t>(slot - World().Motion_Grids.begin());
}

void Motion_GridDestroy(int32_t id) {
  if (CGrid* g = Grid(id)) {
    g->Destroy();
    // The slot is emptied rather than erased, which keeps the ids of the grids after it unchanged.
    World().Motion_Grids[static_cast<size_t>(id)].reset();
  }
}
void Motion_GridClearAll(int32_t id) {
  if (CGrid* g = Grid(id)) g->ClearAll();
}
void Motion_GridClearCell(int32_t id, int32_t i, int32_t j) {
  if (CGrid* g = Grid(id)) g->ClearCell(i, j);
}
void Motion_GridClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (CGrid* g = Grid(id)) g->ClearRectangle(x1, y1, x2, y2);
}
void Motion_GridAddCell(int32_t id, int32_t i, int32_t j) {
  if (CGrid* g = Grid(id)) g->AddCell(i, j);
}
void Motion_GridAddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (CGrid* g = Grid(id)) g->AddRectangle(x1, y1, x2, y2);
}
void Motion_GridAddInstance(int32_t id, const CInstance* inst, bool prec) {
  if (CGrid* g = Grid(id)) g->AddInstance(inst, prec);
}
bool Motion_GridFindPath(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
                         bool allowdiag) {
  CGrid* g = Grid(id);
  return g && g->FindPath(path, xs, ys, xg, yg, allowdiag);
}
void Motion_GridDraw(int32_t id) {
  if (const CGrid* g = Grid(id)) g->Draw();
}
void Motion_GridDestroyAll() { World().Motion_Grids.clear(); }
