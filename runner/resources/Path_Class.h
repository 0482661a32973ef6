#pragma once
// The path resource: way points joined straight or by smooth curves, open or closed, with the
// interpolated polyline that positions along the path are taken from.
#include <cstddef>
#include <cstdint>
#include <vector>

class CStream;

struct RWayPoint {
  double x = 0, y = 0;
  double speed = 100;  // percent of the follower's path speed
};

struct RIntPoint {
  double x = 0, y = 0, speed = 0;
  double l = 0;  // length of the polyline from its start up to this point
};

inline constexpr int32_t Path_RecordVersion = 530;

class CPath {
 public:
  // No points, straight, closed, precision 4.
  CPath() { Recompute(); }

  void Clear();  // points and length go; kind, closed and precision stay
  void Assign(const CPath& path);
  // The entry record; false for a wrong version or a point count that cannot fit in the stream.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  int32_t Count() const { return static_cast<int32_t>(i_points.size()); }
  int32_t Kind() const { return i_kind; }
  bool Closed() const { return i_closed; }
  int32_t Precision() const { return i_precision; }
  double PathLength() const { return i_length; }
  const std::vector<RIntPoint>& IntPoints() const { return i_intpoints; }

  void SetKind(int32_t value);  // anything but 1 (smooth) is 0 (straight)
  void SetClosed(bool value);
  void SetPrecision(int32_t value);  // clamped to 0..8

  int32_t AddPoint(double x, double y, double speed);
  // The editors ignore an index out of range.
  void InsertPoint(int32_t ind, double x, double y, double speed);  // 0 <= ind <= count
  void ChangePoint(int32_t ind, double x, double y, double speed);
  void DeletePoint(int32_t ind);
  // (0, 0, speed 1) outside 0..count - 1.
  RWayPoint GetPoint(int32_t ind) const;

  // Position and speed at the fraction ind (clamped to 0..1) of the length.
  void GetPosition(double ind, double& x, double& y, double& sp) const;
  double XPosition(double ind) const;
  double YPosition(double ind) const;
  double Speed(double ind) const;

  // Centre of the way points' bounding box; (0, 0) without points.
  void Center(double& x, double& y) const;
  void Reverse();
  void Mirror();              // x reflected about the centre
  void Flip();                // y reflected about the centre
  void Rotate(double angle);  // degrees, counter-clockwise on the screen, about the centre
  void Scale(double xscale, double yscale);
  void Shift(double xtr, double ytr);
  void Append(const CPath* path);
  // A line strip in the drawing colour; relative to its start at (xoff, yoff) unless absol. Its
  // vertices lie 4 pixels apart along the path, or further on a path so long that they would
  // outnumber the drawing region's pixels.
  void Draw(double xoff, double yoff, bool absol) const;

 private:
  // The record's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  // GetPosition, its segment looked for from segment on; segment becomes the one found, from
  // which a later position's search may go on.
  void PositionFrom(double ind, size_t& segment, double& x, double& y, double& sp) const;
  void Recompute();
  void AddIntPoint(double x, double y, double speed);
  void Subdivide(const RIntPoint& s, const RIntPoint& c, const RIntPoint& e, int32_t depth);
  void MakeStraight();
  void MakeSmooth();

  std::vector<RWayPoint> i_points;
  int32_t i_kind = 0;  // 0 straight, 1 smooth
  bool i_closed = true;
  int32_t i_precision = 4;  // smoothing depth
  std::vector<RIntPoint> i_intpoints;
  double i_length = 0;
};
