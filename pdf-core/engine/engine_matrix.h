// Matrices across the engine's edge: the engine's FS_MATRIX read into the
// layer's matrix types and written back from them.
#pragma once

#include "engine/pdfium_types.h"
#include "geometry/matrix.h"

namespace tavorin::pdf {

constexpr EngineMatrix engine_matrix(const FS_MATRIX& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
constexpr FS_MATRIX fs_matrix(const EngineMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
// Each number rounded to the engine's 32-bit float.
constexpr FS_MATRIX fs_matrix(const Matrix& m) { return fs_matrix(to_float(m)); }

}  // namespace tavorin::pdf
