/*
 * Builds a table of accumulated curve length at evenly spaced parameters, then inverts it to find
 * the point at a given share of the length. The constructor fills the table through `point`, and
 * `at` searches it and calls `point` again with the parameter it found.
 */
#include "platform/Spline.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

// Gives `p1` at t = 0 and `p2` at t = 1, so neighbouring segments meet at the shared point.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto axis = [&](float a, float b, float c, float d) {
    return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                   (-a + 3 * b - 3 * c + d) * t3);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

float distance(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

Spline::Spline(const std::array<Vec3, kPoints>& points) : points_(points) {
  Vec3 previous = point(0);
  for (std::size_t i = 1; i < kSamples; ++i) {
    const Vec3 here = point(static_cast<float>(i) / kSubdivisions);
    lengths_[i] = lengths_[i - 1] + distance(previous, here);
    previous = here;
  }
}

Vec3 Spline::point(float t) const {
  // The end points stand in for the missing neighbours before the first and after the last.
  const std::size_t segment = std::min(static_cast<std::size_t>(t), kSegments - 1);
  // At t = 3 the segment is held at 2 and `local` becomes 1, which gives the last point.
  const float local = t - static_cast<float>(segment);
  const Vec3& p1 = points_[segment];
  const Vec3& p2 = points_[segment + 1];
  const Vec3& p0 = segment == 0 ? p1 : points_[segment - 1];
  const Vec3& p3 = segment + 2 < kPoints ? points_[segment + 2] : p2;
  return catmullRom(p0, p1, p2, p3, local);
}

Vec3 Spline::at(float fraction) const {
  const float total = lengths_.back();
  // With no length to divide up, only the choice of end point is left.
  if (!(total > 0)) return fraction < 1 ? points_.front() : points_.back();
  const float goal = std::clamp(fraction, 0.0f, 1.0f) * total;
  // Starting at the second entry keeps `i - 1` valid even for a goal of 0.
  const auto it = std::lower_bound(lengths_.begin() + 1, lengths_.end(), goal);
  const std::size_t i = std::min(static_cast<std::size_t>(it - lengths_.begin()), kSamples - 1);
  const float span = lengths_[i] - lengths_[i - 1];
  const float within = span > 0 ? (goal - lengths_[i - 1]) / span : 0;
  // If the goal is 2.5 and samples 4 and 5 lie at lengths 2 and 3, `within` is 0.5 and the
  // parameter 0.45.
  return point((static_cast<float>(i - 1) + within) / kSubdivisions);
}

}  // namespace plat
