#include "graphics/world/Particle_Form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kSize = 64;
constexpr int32_t kShapes = 14;
constexpr double kPi = std::numbers::pi;

// A point relative to the picture's centre, with its distance and angle.
struct TPoint {
  double x, y, r, a;
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Smooth noise in 0..1 from a fixed hash of the lattice, two octaves: the same on every run.
double Lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise1(double x, double y, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double top = Lattice(ix, iy, seed) * (1 - sx) + Lattice(ix + 1, iy, seed) * sx;
  const double bottom = Lattice(ix, iy + 1, seed) * (1 - sx) + Lattice(ix + 1, iy + 1, seed) * sx;
  return top * (1 - sy) + bottom * sy;
}
double Noise(const TPoint& p, uint32_t seed) {
  return 0.65 * Noise1(p.x / 9, p.y / 9, seed) + 0.35 * Noise1(p.x / 4, p.y / 4, seed + 1);
}

// Distance from the point to the ray from the centre at angle a, and how far along it lies.
double RayDistance(const TPoint& p, double a, double& along) {
  along = p.x * std::cos(a) + p.y * std::sin(a);
  return along < 0 ? p.r : std::fabs(-p.x * std::sin(a) + p.y * std::cos(a));
}

// Bright along rays at the angles start + k * 2 pi / count, each width wide and length long.
double Rays(const TPoint& p, int count, double start, double width, double length) {
  double best = 0;
  for (int k = 0; k < count; k++) {
    double along;
    const double d = RayDistance(p, start + k * 2 * kPi / count, along);
    if (along < 0 || along > length) continue;
    best = std::max(best, Clamp01(1 - d / width) * (1 - along / length));
  }
  return best;
}

bool InStar(const TPoint& p) {
  // Five points up; folded into the wedge from a point (along x) to the next hollow.
  constexpr double outer = 30, inner = 12, wedge = kPi / 5;
  const double a = std::fabs(std::fmod(p.a + kPi / 2 + 4 * kPi + wedge, 2 * wedge) - wedge);
  const double px = p.r * std::cos(a), py = p.r * std::sin(a);
  const double bx = inner * std::cos(wedge), by = inner * std::sin(wedge);
  return (bx - outer) * py - by * (px - outer) >= 0;  // on the centre's side of the edge
}

double Snowflake(const TPoint& p) {
  double v = Rays(p, 6, -kPi / 2, 1.6, 29);
  for (int k = 0; k < 6; k++) {  // two twigs on each arm, two thirds out
    const double a = -kPi / 2 + k * kPi / 3;
    const TPoint at{p.x - 18 * std::cos(a), p.y - 18 * std::sin(a), 0, 0};
    const TPoint twig{at.x, at.y, std::hypot(at.x, at.y), std::atan2(at.y, at.x)};
    double along;
    for (double side : {-1.0, 1.0})
      if (RayDistance(twig, a + side * kPi / 4, along) < 1.4 && along <= 9)
        v = std::max(v, 1 - along / 12);
  }
  return v;
}

// The intensity 0..1 of a shape at a point.
double Intensity(int32_t shape, const TPoint& p) {
  const double ax = std::fabs(p.x), ay = std::fabs(p.y);
  switch (shape) {
    case 0: return ax <= 1.5 && ay <= 1.5;
    case 1: return p.r <= 28.5;
    case 2: return ax <= 29 && ay <= 29;
    case 3: return ax <= 28 && ay <= 5.5;
    case 4: return InStar(p) ? 0.85 : 0;
    case 5: return std::fabs(p.r - 28) <= 1.25;
    case 6: return p.r <= 30 ? std::pow(p.r / 30, 2.5) : Clamp01(1 - (p.r - 30) / 1.5);
    case 7: return p.r <= 30 ? std::pow(1 - (p.r / 30) * (p.r / 30), 1.5) : 0;
    case 8:
      return Clamp01(std::exp(-(p.r / 5) * (p.r / 5)) + 0.3 * Clamp01(1 - p.r / 30) +
                     0.7 * Rays(p, 4, kPi / 4, 1.5, 31));
    case 9: return Clamp01(std::exp(-(p.r / 3.5) * (p.r / 3.5)) + Rays(p, 8, 0.3, 1.2, 30));
    case 10: return Clamp01((1 - (p.r / 29) * (p.r / 29)) * (0.55 + 0.9 * Noise(p, 10)));
    case 11: return 0.55 * Clamp01((1 - (p.r / 30) * (p.r / 30)) * (0.3 + 1.0 * Noise(p, 11)));
    case 12: return 0.9 * std::exp(-(p.r / 15) * (p.r / 15));
    case 13: return Snowflake(p);
    default: return 0;
  }
}

TPicture Draw(int32_t shape) {
  TPicture picture{kSize, kSize, std::vector<uint32_t>(size_t{kSize} * kSize)};
  constexpr int kSamples = 4;  // per side of a pixel: smooth edges
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) {
      double sum = 0;
      for (int sy = 0; sy < kSamples; sy++)
        for (int sx = 0; sx < kSamples; sx++) {
          const double px = x + (sx + 0.5) / kSamples - kSize / 2.0;
          const double py = y + (sy + 0.5) / kSamples - kSize / 2.0;
          sum += Clamp01(Intensity(shape, {px, py, std::hypot(px, py), std::atan2(py, px)}));
        }
      const uint32_t grey = static_cast<uint32_t>(std::lround(255 * sum / (kSamples * kSamples)));
      picture.pixels[static_cast<size_t>(y * kSize + x)] = 0xFF000000u | grey * 0x010101u;
    }
  return picture;
}

}  // namespace

const TPicture& TParticleForm::ShapeImage(int32_t shape) {
  static const TPicture none;
  static std::array<TPicture, kShapes> images;
  if (shape < 0 || shape >= kShapes) return none;
  TPicture& image = images[static_cast<size_t>(shape)];
  if (image.pixels.empty()) image = Draw(shape);
  return image;
}
