#include "geometry/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavorin::pdf {
namespace {

void expect_near(const Matrix& got, const Matrix& want) {
  EXPECT_NEAR(got.a, want.a, 1e-12);
  EXPECT_NEAR(got.b, want.b, 1e-12);
  EXPECT_NEAR(got.c, want.c, 1e-12);
  EXPECT_NEAR(got.d, want.d, 1e-12);
  EXPECT_NEAR(got.e, want.e, 1e-12);
  EXPECT_NEAR(got.f, want.f, 1e-12);
}

// "m then n" is m applied first: scaling by 2 then moving by (10, 0) puts
// (1, 1) at (12, 2); the other order at (22, 2).
TEST(Matrix, ThenAppliesItsOwnMatrixFirst) {
  const Matrix scale = Matrix::scaling(2, 2);
  const Matrix move = Matrix::translation(10, 0);
  EXPECT_EQ(scale.then(move).apply(1, 1), (Point{12, 2}));
  EXPECT_EQ(move.then(scale).apply(1, 1), (Point{22, 2}));
  EXPECT_EQ(scale * move, scale.then(move));
  // As a cm concatenates onto the matrix in force: the new one first.
  const Matrix ctm{1, 0, 0, 1, 100, 200};
  EXPECT_EQ(Matrix::scaling(3, 3).then(ctm).apply(1, 0), (Point{103, 200}));
}

TEST(Matrix, InverseUndoesAndRefusesAFlatMatrix) {
  const double s = std::sin(0.3), c = std::cos(0.3);
  const Matrix m = Matrix::turn(c, s).then(Matrix{2, 0, 0.5, 3, 7, -4});
  const auto back = m.inverse();
  ASSERT_TRUE(back);
  expect_near(m.then(*back), Matrix::identity());
  expect_near(back->then(m), Matrix::identity());
  const Point p = m.apply(5, -2);
  const Point q = back->apply(p);
  EXPECT_NEAR(q.x, 5, 1e-12);
  EXPECT_NEAR(q.y, -2, 1e-12);

  EXPECT_FALSE((Matrix{1, 2, 2, 4, 0, 0}.inverse()));  // both axes along one line
  EXPECT_FALSE((Matrix{0, 0, 0, 0, 5, 5}.inverse()));
  EXPECT_FALSE((Matrix{NAN, 0, 0, 1, 0, 0}.inverse()));
}

// A 20 x 10 rectangle turned a quarter about the origin lies 10 wide and
// 20 high left of the y axis; an eighth turn makes its box 15 sqrt 2 each way.
TEST(Matrix, BoxOfATurnedRectangle) {
  const PdfRect rect{0, 0, 20, 10};
  const Matrix quarter = Matrix::turn(0, 1);
  EXPECT_EQ(quarter.box_of(rect), (PdfRect{-10, 0, 0, 20}));

  const double h = std::numbers::sqrt2 / 2;
  const PdfRect eighth = Matrix::turn(h, h).then(Matrix::translation(5, 5)).box_of(rect);
  EXPECT_NEAR(eighth.left, 5 - 10 * h, 1e-5);
  EXPECT_NEAR(eighth.right, 5 + 20 * h, 1e-5);
  EXPECT_NEAR(eighth.bottom, 5, 1e-5);
  EXPECT_NEAR(eighth.top, 5 + 30 * h, 1e-5);
}

// The engine's matrices compose in its 32-bit floats, each product rounded
// as the engine rounds it, not worked out in doubles and rounded at the end.
TEST(Matrix, EngineMatricesComposeInFloats) {
  const EngineMatrix m{0.1f, 0.7f, -0.3f, 0.9f, 123.456f, 7.89f};
  const EngineMatrix n{0.35f, -0.2f, 0.6f, 1.3f, 0.01f, -5.5f};
  const EngineMatrix got = m.then(n);
  const float e = m.e * n.a + m.f * n.c + n.e;
  EXPECT_EQ(got.e, e);
  EXPECT_EQ(to_float(to_double(m)), m);
}

}  // namespace
}  // namespace tavorin::pdf
