/*
 * Keeps a list of way points and derives from it a polyline whose points carry the running length,
 * so that a position is found by distance along the path and not by point number. The editors
 * change the way points or the settings and then call Recompute, which rebuilds the polyline and
 * the total length from scratch. The position queries and Draw read only this derived data, so a
 * change to the points or settings without Recompute would leave them answering for the old path.
 */
#include "runner/resources/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Round.h"

namespace {

// A corner smoothed to depth d yields at most 2^d - 1 points, so the limit of 8 means at most 255
// per corner.
constexpr int32_t kMaxPrecision = 8;
constexpr int kLineStrip = 3;
constexpr int64_t kStripVertices = 500;  // a strip is ended and begun again after this many

int32_t ClampPrecision(int32_t value) { return std::clamp(value, 0, kMaxPrecision); }

// The length stays 0 here, as in the other helpers: Recompute fills it in once the polyline is
// complete.
RIntPoint Mid(const RIntPoint& a, const RIntPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0};
}

RIntPoint FromWayPoint(const RWayPoint& p) { return {p.x, p.y, p.speed, 0}; }

// Farther than 4 pixels apart.
bool Far(const RIntPoint& a, const RIntPoint& b) {
  // The squares are compared, which saves the root: (3, 3) gives 18 and is far, (4, 0) gives
  // exactly 16 and is not.
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy > 16;
}

}  // namespace

void CPath::Clear() {
  i_points.clear();
  Recompute();
}

void CPath::Assign(const CPath& path) {
  if (&path == this) return;
  i_kind = path.i_kind;
  i_closed = path.i_closed;
  i_precision = path.i_precision;
  i_points = path.i_points;
  Recompute();
}

template <typename Self, typename Io>
bool CPath::Fields(Self& r, Io&& io) {
  if (!io.Version(Path_RecordVersion)) return false;
  io(r.i_kind);
  io(r.i_closed);
  io(r.i_precision);
  // Each level of smoothing can double the points: a deeper stored value is held to the limit.
  if constexpr (Fields_Reading<Self>) r.i_precision = ClampPrecision(r.i_precision);
  int32_t count = r.Count();
  // One stored point is three doubles, 24 bytes; the check comes before the vector is sized by a
  // count read from the stream.
  if (!io.Count(count, 24)) return false;
  Fields_Size(r.i_points, count);
  for (auto& p : r.i_points) {
    io(p.x);
    io(p.y);
    io(p.speed);
  }
  return true;
}

bool CPath::LoadFromStream(CStream& str) {
  if (!Fields(*this, RReadFields{str})) return false;
  // The polyline and its length are not in the record, so they are rebuilt from the points just
  // read.
  Recompute();
  return true;
}

void CPath::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

void CPath::SetKind(int32_t value) {
  i_kind = value == 1 ? 1 : 0;
  Recompute();
}

void CPath::SetClosed(bool value) {
  i_closed = value;
  Recompute();
}

void CPath::SetPrecision(int32_t value) {
  i_precision = ClampPrecision(value);
  Recompute();
}

int32_t CPath::AddPoint(double x, double y, double speed) {
  // The count before the insertion is the index the new point will have.
  int32_t ind = Count();
  InsertPoint(ind, x, y, speed);
  return ind;
}

void CPath::InsertPoint(int32_t ind, double x, double y, double speed) {
  if (ind < 0 || ind > Count()) return;
  i_points.insert(i_points.begin() + ind, RWayPoint{x, y, speed});
  Recompute();
}

void CPath::ChangePoint(int32_t ind, double x, double y, double speed) {
  if (ind < 0 || ind >= Count()) return;
  i_points[static_cast<size_t>(ind)] = RWayPoint{x, y, speed};
  Recompute();
}

void CPath::DeletePoint(int32_t ind) {
  if (ind < 0 || ind >= Count()) return;
  i_points.erase(i_points.begin() + ind);
  Recompute();
}

RWayPoint CPath::GetPoint(int32_t ind) const {
  if (ind < 0 || ind >= Count()) return RWayPoint{0, 0, 1};
  return i_points[static_cast<size_t>(ind)];
}

void CPath::GetPosition(double ind, double& x, double& y, double& sp) const {
  size_t segment = 0;
  PositionFrom(ind, segment, x, y, sp);
}

void CPath::PositionFrom(double ind, size_t& segment, double& x, double& y, double& sp) const {
  if (i_intpoints.empty()) {
    x = 0;
    y = 0;
    sp = 100;
    return;
  }
  const RIntPoint* p = &i_intpoints.front();
  size_t n = i_intpoints.size();
  // A lone point or a path of length 0 has no segment to interpolate in, so every fraction gives
  // the first point.
  if (n > 1 && i_length != 0) {
    ind = std::clamp(ind, 0.0, 1.0);  // NaN is not below or above: it stays and gives the start
    if (ind >= 1) p = &i_intpoints.back();
    if (ind > 0 && ind < 1) {
      double d = i_length * ind;
      // The search writes to the caller's segment and only moves forward, so calls that share one
      // must pass fractions that do not decrease. With lengths 0, 10, 30 and ind 0.5, d is 15, the
      // segment is 1 and f is (15 - 10) / 20 = 0.25.
      size_t& i = segment;
      while (i + 2 < n && i_intpoints[i + 1].l <= d) i++;
      const RIntPoint& a = i_intpoints[i];
      const RIntPoint& b = i_intpoints[i + 1];
      double s = b.l - a.l;
      p = &a;
      // Two equal neighbours make a segment of length 0; skipping the division leaves the
      // segment's first point as the answer.
      if (s != 0) {
        double f = (d - a.l) / s;
        x = a.x + (b.x - a.x) * f;
        y = a.y + (b.y - a.y) * f;
        sp = a.speed + (b.speed - a.speed) * f;
        return;
      }
    }
  }
  x = p->x;
  y = p->y;
  sp = p->speed;
}

double CPath::XPosition(double ind) const {
  double x, y, sp;
  GetPosition(ind, x, y, sp);
  return x;
}

double CPath::YPosition(double ind) const {
  double x, y, sp;
  GetPosition(ind, x, y, sp);
  return y;
}

double CPath::Speed(double ind) const {
  double x, y, sp;
  GetPosition(ind, x, y, sp);
  return sp;
}

void CPath::Center(double& x, double& y) const {
  // The start values cancel out when there are no points: 100000000 and -100000000 average to 0.
  double xmin = 100000000, xmax = -100000000, ymin = 100000000, ymax = -100000000;
  for (const RWayPoint& p : i_points) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  x = (xmin + xmax) / 2;
  y = (ymin + ymax) / 2;
}

void CPath::Reverse() {
  if (Count() < 2) return;
  std::reverse(i_points.begin(), i_points.end());
  Recompute();
}

void CPath::Mirror() {
  double cx, cy;
  Center(cx, cy);
  // With a box from 10 to 30 the centre is 20 and a point at 12 moves to 28. The box itself stays
  // where it is.
  for (RWayPoint& p : i_points) p.x = 2 * cx - p.x;
  Recompute();
}

void CPath::Flip() {
  double cx, cy;
  Center(cx, cy);
  for (RWayPoint& p : i_points) p.y = 2 * cy - p.y;
  Recompute();
}

void CPath::Rotate(double angle) {
  double cx, cy;
  Center(cx, cy);
  double a = angle * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  for (RWayPoint& p : i_points) {
    // Both offsets are taken before p.x is overwritten, since the new y needs the old x. As y
    // grows downwards, a point 10 to the right of the centre goes to 10 above it for 90 degrees.
    double dx = p.x - cx, dy = p.y - cy;
    p.x = cx + c * dx + s * dy;
    p.y = cy + c * dy - s * dx;
  }
  Recompute();
}

void CPath::Scale(double xscale, double yscale) {
  double cx, cy;
  Center(cx, cy);
  for (RWayPoint& p : i_points) {
    p.x = cx + (p.x - cx) * xscale;
    p.y = cy + (p.y - cy) * yscale;
  }
  Recompute();
}

void CPath::Shift(double xtr, double ytr) {
  for (RWayPoint& p : i_points) {
    p.x += xtr;
    p.y += ytr;
  }
  Recompute();
}

void CPath::Append(const CPath* path) {
  if (!path || path->i_points.empty()) return;
  std::vector<RWayPoint> added = path->i_points;  // the path may be this one
  i_points.insert(i_points.end(), added.begin(), added.end());
  Recompute();
}

void CPath::Draw(double xoff, double yoff, bool absol) const {
  if (!absol) {
    xoff -= XPosition(0);
    yoff -= YPosition(0);
  }
  // n counts the steps, not the vertices: a length of 100 gives 25 steps and 26 vertices. A length
  // of 1 rounds to 0 steps and draws nothing.
  int64_t n = Round_Int64(i_length / 4);
  if (n <= 0) return;
  int width = 0, height = 0;
  GR_D3D_Get_Region_Size(width, height);
  // Holding each side to at least 1 keeps n above 0 for an empty region, as the loop divides by n.
  n = std::min(n, int64_t{std::max(width, 1)} * std::max(height, 1));
  GR_Draw_Primitive_Begin(kLineStrip, -1);
  size_t segment = 0;  // the positions come in order: each search goes on from the last
  for (int64_t i = 0; i <= n; i++) {
    double x, y, sp;
    PositionFrom(static_cast<double>(i) / static_cast<double>(n), segment, x, y, sp);
    GR_Draw_Vertex(x + xoff, y + yoff);
    if (i > 0 && i % kStripVertices == 0) {
      GR_Draw_Primitive_End();
      GR_Draw_Primitive_Begin(kLineStrip, -1);
      // The vertex that ended the strip also begins the next one, otherwise the line would have a
      // gap between them.
      GR_Draw_Vertex(x + xoff, y + yoff);
    }
  }
  GR_Draw_Primitive_End();
}

// The whole polyline is rebuilt at each call, so adding points one by one costs more the longer
// the path grows.
void CPath::Recompute() {
  i_intpoints.clear();
  if (i_kind == 1)
    MakeSmooth();
  else
    MakeStraight();
  i_length = 0;
  for (size_t i = 1; i < i_intpoints.size(); i++) {
    const RIntPoint& a = i_intpoints[i - 1];
    RIntPoint& b = i_intpoints[i];
    i_length += std::hypot(b.x - a.x, b.y - a.y);
    // Set for every point but the first, whose length stays 0. The values never decrease along the
    // polyline, which the search in PositionFrom relies on.
    b.l = i_length;
  }
}

void CPath::AddIntPoint(double x, double y, double speed) {
  i_intpoints.push_back(RIntPoint{x, y, speed, 0});
}

void CPath::MakeStraight() {
  for (const RWayPoint& p : i_points) AddIntPoint(p.x, p.y, p.speed);
  // Repeating the first point makes the closing side a segment like the others: four way points
  // give five polyline points.
  if (i_closed && !i_points.empty()) AddIntPoint(i_points[0].x, i_points[0].y, i_points[0].speed);
}

// Each corner is the quadratic curve from the midpoint before it to the midpoint after it, with
// the corner's way point as the control point.
void CPath::MakeSmooth() {
  size_t n = i_points.size();
  // Besides having nothing to add, an empty path would make n - 1 wrap round, as n is unsigned.
  if (n == 0) return;
  if (!i_closed) AddIntPoint(i_points[0].x, i_points[0].y, i_points[0].speed);
  // Corners 1 .. n - 2 of an open path; of a closed one 1 .. n - 1 and then 0 (taken modulo n).
  size_t end = i_closed ? n + 1 : n - 1;
  for (size_t k = 1; k < end; k++) {
    RIntPoint p0 = FromWayPoint(i_points[(k - 1) % n]);
    RIntPoint p1 = FromWayPoint(i_points[k % n]);
    RIntPoint p2 = FromWayPoint(i_points[(k + 1) % n]);
    // At precision 0 this adds nothing, so an open path becomes the straight line between its two
    // ends and a closed one has no polyline at all.
    Subdivide(Mid(p0, p1), p1, Mid(p1, p2), i_precision);
  }
  if (i_closed) {
    if (!i_intpoints.empty()) i_intpoints.push_back(i_intpoints.front());
  } else {
    AddIntPoint(i_points[n - 1].x, i_points[n - 1].y, i_points[n - 1].speed);
  }
}

// Halves the curve: q is its middle point, and each half is again a quadratic curve with the
// midpoint towards c as its control point. From (0, 0) by (8, 0) to (8, 8), q is (6, 2). The left
// half is added before q and the right half after it, which keeps the points in path order. A half
// is left alone once c lies within 4 pixels of its end; s and e themselves are not added.
void CPath::Subdivide(const RIntPoint& s, const RIntPoint& c, const RIntPoint& e, int32_t depth) {
  if (depth <= 0) return;
  RIntPoint q{(s.x + 2 * c.x + e.x) / 4, (s.y + 2 * c.y + e.y) / 4,
              (s.speed + 2 * c.speed + e.speed) / 4, 0};
  if (Far(c, s)) Subdivide(s, Mid(s, c), q, depth - 1);
  AddIntPoint(q.x, q.y, q.speed);
  if (Far(c, e)) Subdivide(q, Mid(c, e), e, depth - 1);
}
