/*
 * Checks the way points of a CPath, the interpolated points derived from them, and the position,
 * speed and length read from those. Edits and setters take effect at once, so the tests read
 * IntPoints or PathLength straight after a change, with no separate update call. A position is
 * asked for as a fraction of the path's length, from 0 to 1. A stream carries the settings and way
 * points, and the list tests go through the global world, which they must empty themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Path_Main.h"

namespace {

// A new path is closed and straight, so both settings are given explicitly. Precision stays at its
// default of 4 unless a test changes it.
CPath Make(std::initializer_list<RWayPoint> points, int32_t kind, bool closed) {
  CPath p;
  p.SetKind(kind);
  p.SetClosed(closed);
  for (const RWayPoint& w : points) p.AddPoint(w.x, w.y, w.speed);
  return p;
}

struct Pos {
  double x, y, sp;
};
// The result starts uninitialised, so GetPosition has to fill all three values, even for an empty
// path.
Pos At(const CPath& p, double ind) {
  Pos r;
  p.GetPosition(ind, r.x, r.y, r.sp);
  return r;
}

CStream Saved(const CPath& p) {
  CStream s;
  p.SaveToStream(s);
  s.SetPosition(0);
  return s;
}

}  // namespace

TEST(Path, NewPathDefaults) {
  CPath p;
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.Kind(), 0);
  EXPECT_TRUE(p.Closed());
  EXPECT_EQ(p.Precision(), 4);
  EXPECT_EQ(p.PathLength(), 0);
  Pos r = At(p, 0.5);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.sp, 100);
}

TEST(Path, ClosedStraightTriangle) {
  CPath p = Make({{0, 0, 100}, {100, 0, 50}, {100, 100, 100}}, 0, true);
  // Closing adds the first point again, so 3 way points give 4 points and a third edge of 141.42.
  // Half of the total 341.42 is 170.71, which is 70.71 into the second edge.
  ASSERT_EQ(p.IntPoints().size(), 4u);
  EXPECT_NEAR(p.PathLength(), 200 + 100 * std::sqrt(2.0), 1e-9);
  Pos r = At(p, 0.5);
  EXPECT_DOUBLE_EQ(r.x, 100);
  EXPECT_NEAR(r.y, 70.710678, 1e-6);
  EXPECT_NEAR(r.sp, 50 + 50 * 0.70710678, 1e-6);  // speed interpolated like x and y
  // The ends, and fractions beyond them.
  for (double ind : {0.0, -3.0, std::nan("")}) {
    // Negative fractions and NaN give the start. NaN fails every ordered comparison, so a plain
    // test for ind <= 0 would not catch it.
    Pos s = At(p, ind);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
  }
  Pos e = At(p, 7);
  EXPECT_EQ(e.x, 0);  // the last point is the first again
  EXPECT_EQ(e.sp, 100);
  EXPECT_NEAR(p.XPosition(0.25), 85.355339, 1e-6);
  EXPECT_EQ(p.YPosition(0.25), 0);
  // An eighth of the length is 42.68 pixels into the first edge, where the speed has fallen from
  // 100 to 78.66 on its way to 50.
  EXPECT_NEAR(p.Speed(0.125), 100 - 50 * (p.PathLength() * 0.125 / 100), 1e-9);
}

TEST(Path, SinglePointAndZeroLength) {
  CPath open = Make({{5, 7, 30}}, 0, false);
  EXPECT_EQ(open.IntPoints().size(), 1u);
  EXPECT_EQ(open.PathLength(), 0);
  // With a total length of 0 a fraction selects nothing, so the first point answers even at 1.0:
  // speed 30, not 60.
  CPath twice = Make({{5, 7, 30}, {5, 7, 60}}, 0, false);  // length 0 with two points
  for (const CPath* p : {&open, &twice}) {
    for (double ind : {0.0, 0.5, 1.0}) {
      Pos r = At(*p, ind);
      EXPECT_EQ(r.x, 5);
      EXPECT_EQ(r.y, 7);
      EXPECT_EQ(r.sp, 30);
    }
  }
}

TEST(Path, SmoothCurves) {
  // Precision 0 emits nothing for a closed path.
  CPath none = Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, true);
  none.SetPrecision(0);
  EXPECT_TRUE(none.IntPoints().empty());
  // Without interpolated points the path answers like an empty one, although it has three way
  // points.
  Pos r = At(none, 0.3);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.sp, 100);

  // Two points, open: no corner, the straight path.
  CPath two = Make({{0, 0, 100}, {50, 20, 100}}, 1, false);
  CPath line = Make({{0, 0, 100}, {50, 20, 100}}, 0, false);
  ASSERT_EQ(two.IntPoints().size(), 2u);
  EXPECT_EQ(two.PathLength(), line.PathLength());

  // One corner at depth 1: start, Q = (S + 2C + E) / 4, end.
  CPath corner = Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, false);
  corner.SetPrecision(1);
  ASSERT_EQ(corner.IntPoints().size(), 3u);
  // S and E are the midpoints of the two edges, (50, 0) and (100, 50), and C is the way point
  // (100, 0), which gives (87.5, 12.5). The midpoints themselves are not among the points.
  EXPECT_DOUBLE_EQ(corner.IntPoints()[1].x, (50 + 200 + 100) / 4.0);
  EXPECT_DOUBLE_EQ(corner.IntPoints()[1].y, (0 + 0 + 50) / 4.0);
  // Depth 2 adds one point on each side of Q (C is far from both ends).
  corner.SetPrecision(2);
  EXPECT_EQ(corner.IntPoints().size(), 5u);
  // A corner whose midpoints lie within 4 pixels of it is not split further.
  CPath tight = Make({{0, 0, 100}, {4, 0, 100}, {4, 4, 100}}, 1, false);
  tight.SetPrecision(8);
  // The midpoints (2, 0) and (4, 2) are 2 pixels from the corner, so even depth 8 gives just the
  // start, Q and the end.
  EXPECT_EQ(tight.IntPoints().size(), 3u);

  // Closed: one point per corner at depth 1, then the first again.
  CPath closed = Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, true);
  closed.SetPrecision(1);
  // A smooth closed path does not begin at its first way point (0, 0) but on the curve near the
  // second, at (87.5, 12.5).
  ASSERT_EQ(closed.IntPoints().size(), 4u);
  EXPECT_DOUBLE_EQ(closed.IntPoints()[0].x, 87.5);  // corner at way point 1 comes first
  // The midpoints around (0, 0) are (50, 50) and (50, 0): x = 100 / 4 and y = 50 / 4.
  EXPECT_DOUBLE_EQ(closed.IntPoints()[2].x, 25);    // the corner at way point 0 last
  EXPECT_DOUBLE_EQ(closed.IntPoints()[2].y, 12.5);
  EXPECT_EQ(closed.IntPoints()[3].x, closed.IntPoints()[0].x);
  EXPECT_EQ(closed.IntPoints()[3].y, closed.IntPoints()[0].y);
}

TEST(Path, SettersClamp) {
  CPath p;
  p.SetPrecision(12);
  EXPECT_EQ(p.Precision(), 8);
  p.SetPrecision(-1);
  EXPECT_EQ(p.Precision(), 0);
  // The setter does not let an unknown kind in, whereas a kind read from a stream is kept as
  // stored.
  p.SetKind(5);
  EXPECT_EQ(p.Kind(), 0);
  p.SetKind(1);
  EXPECT_EQ(p.Kind(), 1);
}

TEST(Path, EditingIgnoresBadIndices) {
  CPath p = Make({{1, 1, 100}, {2, 2, 100}, {3, 3, 100}}, 0, false);
  // Bad indices must leave the path unchanged. With three points, 4 is past the end for inserting,
  // while 3 is already past it for changing and deleting.
  p.InsertPoint(4, 9, 9, 9);
  p.InsertPoint(-1, 9, 9, 9);
  p.ChangePoint(3, 9, 9, 9);
  p.DeletePoint(3);
  p.DeletePoint(-1);
  EXPECT_EQ(p.Count(), 3);
  // Reading outside the list gives a default point with speed 1, not the 100 that GetPosition
  // reports for an empty path.
  RWayPoint outside = p.GetPoint(3);
  EXPECT_EQ(outside.x, 0);
  EXPECT_EQ(outside.speed, 1);

  p.InsertPoint(0, 0, 0, 50);
  EXPECT_EQ(p.GetPoint(0).speed, 50);
  EXPECT_EQ(p.GetPoint(1).x, 1);
  EXPECT_EQ(p.AddPoint(4, 4, 100), 4);
  p.ChangePoint(4, 5, 6, 7);
  EXPECT_EQ(p.GetPoint(4).y, 6);
  p.DeletePoint(0);
  EXPECT_EQ(p.GetPoint(0).x, 1);
  EXPECT_EQ(p.Count(), 4);
  // The points are now (1, 1), (2, 2), (3, 3) and (5, 6): two diagonal steps and one of 2 by 3.
  EXPECT_NEAR(p.PathLength(), 2 * std::sqrt(2.0) + std::hypot(2.0, 3.0), 1e-9);

  p.Reverse();
  EXPECT_EQ(p.GetPoint(0).x, 5);
  EXPECT_EQ(p.GetPoint(3).x, 1);

  p.Clear();
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.PathLength(), 0);
  EXPECT_FALSE(p.Closed());  // kind, closed and precision stay
}

TEST(Path, Transforms) {
  CPath p = Make({{0, 0, 100}, {100, 0, 100}, {100, 50, 100}}, 0, false);
  double cx, cy;
  // The centre is the middle of the extremes, x 0..100 and y 0..50. The mean of the points would
  // be (66.7, 16.7).
  p.Center(cx, cy);
  EXPECT_EQ(cx, 50);
  EXPECT_EQ(cy, 25);
  CPath none;
  none.Center(cx, cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);

  // Each transform works on its own copy, so the expected values all start from the same three
  // points. Mirror reflects x about the centre: 2 * 50 - 0 = 100.
  CPath m = p;
  m.Mirror();
  EXPECT_EQ(m.GetPoint(0).x, 100);
  EXPECT_EQ(m.GetPoint(2).x, 0);
  CPath f = p;
  f.Flip();
  EXPECT_EQ(f.GetPoint(0).y, 50);
  EXPECT_EQ(f.GetPoint(2).y, 0);
  // 90 degrees: counter-clockwise on a screen whose y grows downward.
  CPath r = p;
  r.Rotate(90);
  // (50, -25) from the centre (50, 25) becomes (-25, -50): the point right of it goes up.
  EXPECT_NEAR(r.GetPoint(1).x, 25, 1e-9);
  EXPECT_NEAR(r.GetPoint(1).y, -25, 1e-9);
  EXPECT_NEAR(r.GetPoint(0).x, 25, 1e-9);
  EXPECT_NEAR(r.GetPoint(0).y, 75, 1e-9);
  CPath s = p;
  // Scaling keeps the centre fixed: 50 + (0 - 50) * 2 = -50 and 25 + (0 - 25) * 0.5 = 12.5.
  s.Scale(2, 0.5);
  EXPECT_EQ(s.GetPoint(0).x, -50);
  EXPECT_EQ(s.GetPoint(0).y, 12.5);
  CPath t = p;
  t.Shift(10, -5);
  EXPECT_EQ(t.GetPoint(2).x, 110);
  EXPECT_EQ(t.GetPoint(2).y, 45);
  EXPECT_DOUBLE_EQ(t.PathLength(), p.PathLength());

  CPath a = p;
  a.Append(nullptr);
  a.Append(&none);
  EXPECT_EQ(a.Count(), 3);
  // Appending a path to itself must stop at the original count; a loop that read the growing list
  // would not end.
  a.Append(&a);
  EXPECT_EQ(a.Count(), 6);
  EXPECT_EQ(a.GetPoint(5).y, 50);
}

TEST(Path, RecordRoundTrip) {
  // 3e9 does not fit a signed 32-bit integer, and 1.5 and 0.25 have fractions, so the record must
  // store reals. All these values are exact in binary, which allows exact comparison below.
  CPath p = Make({{1.5, -2, 100}, {3e9, 4, 0.25}, {-7, 8, 100}}, 1, false);
  p.SetPrecision(6);
  CStream s = Saved(p);
  CPath q;
  ASSERT_TRUE(q.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(q.Kind(), 1);
  EXPECT_FALSE(q.Closed());
  EXPECT_EQ(q.Precision(), 6);
  ASSERT_EQ(q.Count(), 3);
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(q.GetPoint(i).x, p.GetPoint(i).x);
    EXPECT_EQ(q.GetPoint(i).y, p.GetPoint(i).y);
    EXPECT_EQ(q.GetPoint(i).speed, p.GetPoint(i).speed);
  }
  EXPECT_EQ(q.PathLength(), p.PathLength());  // recomputed after reading
  CPath c;
  c.Assign(q);
  EXPECT_EQ(c.IntPoints().size(), q.IntPoints().size());
}

TEST(Path, RecordRefusals) {
  auto record = [](int32_t version, int32_t kind, int32_t precision, int32_t count) {
    CStream s;
    s.WriteInteger(version);
    s.WriteInteger(kind);
    s.WriteBoolean(true);
    s.WriteInteger(precision);
    s.WriteInteger(count);
    // At most 4 points are written however large the count is, so 5 and INT32_MAX announce data
    // that is not there.
    for (int32_t i = 0; i < count && i < 4; i++) {
      s.WriteReal(i * 10);
      s.WriteReal(0);
      s.WriteReal(100);
    }
    s.SetPosition(0);
    return s;
  };
  CPath p;
  for (int32_t version : {529, 531, 800, 0}) {
    CStream s = record(version, 0, 4, 2);
    EXPECT_FALSE(p.LoadFromStream(s)) << version;
  }
  for (int32_t count : {-1, 5, INT32_MAX}) {  // more points than the record holds
    CStream s = record(530, 0, 4, count);
    EXPECT_FALSE(p.LoadFromStream(s)) << count;
  }
  // Kind stays as stored (anything but 1 is straight); precision is held to 0..8.
  CStream s = record(530, 7, 1000, 3);
  ASSERT_TRUE(p.LoadFromStream(s));
  EXPECT_EQ(p.Kind(), 7);
  EXPECT_EQ(p.Precision(), 8);
  // The record sets closed, so the three points are followed by the first again.
  EXPECT_EQ(p.IntPoints().size(), 4u);
  CStream t = record(530, 1, -3, 3);
  ASSERT_TRUE(p.LoadFromStream(t));
  EXPECT_EQ(p.Precision(), 0);
}

// The copy lands in slot 1 as __newpath1, and after slot 0 is deleted the chunk still holds two
// slots. Clearing the list before loading makes sure that what is checked came from the stream.
TEST(Path, ListChunkRoundTrip) {
  RWorld& w = World();
  w.Path_List.Clear();
  w.Path_List.AddEmpty();
  w.Path_List.Get(0)->AddPoint(3, 4, 100);
  int32_t dup = w.Path_List.Duplicate(0);
  EXPECT_EQ(dup, 1);
  EXPECT_EQ(w.Path_List.GetName(1), "__newpath1");
  w.Path_List.Delete(0);
  CStream s;
  Path_SaveToStream(s);
  s.SetPosition(0);
  w.Path_List.Clear();
  ASSERT_TRUE(Path_LoadFromStream(s));
  EXPECT_EQ(w.Path_List.Count(), 2);
  EXPECT_FALSE(w.Path_List.Exists(0));
  EXPECT_EQ(w.Path_List.Get(1)->GetPoint(0).y, 4);
  EXPECT_EQ(w.Path_List.FindByName("__newpath1"), 1);
  w.Path_List.Clear();
}
