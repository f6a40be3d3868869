// The PDF layer's one matrix: the six numbers a b c d e f of a PDF matrix,
// which take a point (x, y) to (a x + c y + e, b x + d y + f).
//
// Composition reads as PDF writes it: `m.then(n)`, the same as `m * n`, is
// m applied first and n after (a cm's matrix then the matrix in force, an
// object's matrix then a page-space move). Matrix holds doubles, for what
// the layer works out itself from content and files; EngineMatrix holds the
// engine's 32-bit floats, for arithmetic on what the engine hands out and
// takes back, done in the engine's precision so the numbers it writes stay
// as they were. engine/engine_matrix.h converts at the engine's edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

#include "geometry/pdf_rect.h"

namespace tavorin::pdf {

template <std::floating_point T>
struct BasicPoint {
  T x = 0;
  T y = 0;
  bool operator==(const BasicPoint&) const = default;
};

template <std::floating_point T>
struct BasicMatrix {
  T a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr BasicMatrix identity() { return {}; }
  static constexpr BasicMatrix translation(T x, T y) { return {1, 0, 0, 1, x, y}; }
  static constexpr BasicMatrix scaling(T x, T y) { return {x, 0, 0, y, 0, 0}; }
  // A counter-clockwise turn by the angle whose cosine and sine are given.
  static constexpr BasicMatrix turn(T cos, T sin) { return {cos, sin, -sin, cos, 0, 0}; }

  // This matrix applied first, then `n`.
  constexpr BasicMatrix then(const BasicMatrix& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
            c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
  }
  constexpr BasicMatrix operator*(const BasicMatrix& n) const { return then(n); }

  constexpr BasicPoint<T> apply(T x, T y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  constexpr BasicPoint<T> apply(BasicPoint<T> p) const { return apply(p.x, p.y); }

  constexpr T determinant() const { return a * d - b * c; }

  // The matrix undoing this one; nothing when this one flattens the plane
  // (a determinant within 1e-12 of zero) or holds what is not a number.
  std::optional<BasicMatrix> inverse() const {
    const T det = determinant();
    if (!(std::fabs(det) > T(1e-12)) || !std::isfinite(det)) return std::nullopt;
    const T ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return BasicMatrix{ia, ib, ic, id, -(e * ia + f * ic), -(e * ib + f * id)};
  }

  // The axis-aligned box around `rect` carried through this matrix.
  PdfRect box_of(const PdfRect& rect) const {
    const BasicPoint<T> corners[] = {apply(rect.left, rect.bottom), apply(rect.right, rect.bottom),
                                     apply(rect.left, rect.top), apply(rect.right, rect.top)};
    constexpr T far = std::numeric_limits<T>::infinity();
    T left = far, bottom = far, right = -far, top = -far;
    for (const BasicPoint<T>& p : corners) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
    return {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
            static_cast<float>(top)};
  }

  bool operator==(const BasicMatrix&) const = default;
};

using Matrix = BasicMatrix<double>;
using Point = BasicPoint<double>;
// In the engine's precision: see above.
using EngineMatrix = BasicMatrix<float>;

// Each number of `m` rounded to the engine's precision.
constexpr EngineMatrix to_float(const Matrix& m) {
  return {static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
          static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f)};
}
constexpr Matrix to_double(const EngineMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

}  // namespace tavorin::pdf
