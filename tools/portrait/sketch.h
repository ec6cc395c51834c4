#pragma once
// A small pencil sketch surface: darkness per pixel (0 paper, 1 the darkest
// lead) built from supersampled shapes and strokes, plus a coverage mask of
// what belongs to the figure.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace orb::portrait {

struct Point {
  double x, y;
};

inline double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// A quadratic Bezier curve as a polyline of `steps` segments.
std::vector<Point> bezier(Point a, Point control, Point b, int steps = 16);
// A cubic one.
std::vector<Point> bezier(Point a, Point c1, Point c2, Point b, int steps = 24);

// Distance from p to a polyline, and the position along it (0..1) of the
// nearest point, so strokes can taper toward their ends.
struct Nearest {
  double distance;
  double along;
};
Nearest nearest_on(const std::vector<Point>& line, Point p);

// Hash-based value noise in 0..1, the same on every run and machine.
double noise(double x, double y, std::uint32_t seed);

}  // namespace orb::portrait
