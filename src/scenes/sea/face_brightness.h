#pragma once
// How squarely a face looks at the eye: the cosine between its normal and the
// line of sight to its centre, scaled to 256. Positive for faces turned
// toward the eye (256 straight on), 0 edge-on, negative when turned away.
#include <cstdint>
#include <span>

#include "maths/rotation.h"
#include "scenes/sea/polygon_filler.h"

namespace orb {

using Vec64 = Vec3<std::int64_t>;

// Mean of the face's camera-space corners, each component a 32-bit sum
// divided by the count, truncating toward zero.
Point32 face_centroid(const FaceRecord& face, std::span<const Point32> camera);

// Halves all three components together (arithmetic shifts) until each fits
// a signed 16-bit value, so their squares and products stay small.
Vec64 fit_16_bits(Vec64 v);

// Integer length: isqrt64 of the 64-bit sum of squares, 20 iterations.
std::uint32_t vector_length(const Vec64& v);

// Reads the face's first three corners for the normal and all corners for
// the centroid. The stored faces wind so that the normal points along the
// line of sight when the face is turned toward the eye.
std::int16_t face_brightness(const FaceRecord& face, std::span<const Point32> camera);

}  // namespace orb
