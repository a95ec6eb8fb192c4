#pragma once
// A Catmull-Rom spline through a few points, walked at even speed: the curve's length is
// measured over a fixed number of subdivisions per segment, and a fraction of the way maps to
// the point that far along.

#include <array>
#include <cstddef>

#include "platform/Math.h"

namespace plat {

class Spline {
 public:
  static constexpr std::size_t kPoints = 4;         ///< The start and three points after it.
  static constexpr std::size_t kSubdivisions = 10;  ///< Per segment, for the length table.

  explicit Spline(const std::array<Vec3, kPoints>& points);
  /// The point at `fraction` (0..1, clamped) of the length.
  Vec3 at(float fraction) const;

 private:
  static constexpr std::size_t kSegments = kPoints - 1;
  static constexpr std::size_t kSamples = kSegments * kSubdivisions + 1;
  /// The point at parameter `t` (0..kSegments) of the curve.
  Vec3 point(float t) const;

  std::array<Vec3, kPoints> points_;
  std::array<float, kSamples> lengths_{};  ///< Length of the curve up to each sample.
};

}  // namespace plat
