// Turning a picture of a handwritten signature into a cut-out ink picture
// with a transparent background. Pure pixel work: no engine call, no lock.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "errors/core_error.h"
#include "signature/extracted_signature.h"

namespace tavorin::pdf {

// Extracts the ink of a `width` × `height` RGBA picture (rows from the top).
// Only the first width × height pixels of `rgba` are read; the buffer is
// consumed so that its memory can go as soon as the work no longer needs it.
//
// A picture with a transparent background (typed text and watermarks the
// page rendered, or a signature already cut out) is only cropped to its
// strokes. Anything else is taken as a photo or scan of ink on paper: the
// ink is separated from the uneven background by an adaptive local
// threshold and redrawn in one dark-blue ink colour whose alpha follows the
// ink's darkness, with small specks removed, the paper left fully
// transparent (faint values stay only on a stroke's edge), and a margin of 2 % kept round
// the strokes.
//
// Fails with Malformed "пустое изображение подписи" (a zero side),
// Malformed "буфер изображения короче заявленного размера", NoTransparency
// "изображение полностью прозрачное: подписи в нём нет" (nothing visible),
// or Malformed "на снимке не найдено чернил: слишком светлый, пустой или не в
// фокусе" (a photo without ink).
std::expected<ExtractedSignature, CoreError> extract_signature(std::uint32_t width, std::uint32_t height,
                                                               std::vector<std::uint8_t> rgba);

// The two routes, for tests and the benchmark. Each expects a checked,
// non-empty picture. The transparent route answers nothing when the picture
// has no transparent background or no visible stroke.
std::optional<ExtractedSignature> extract_transparent_signature(std::uint32_t width, std::uint32_t height,
                                                                std::span<const std::uint8_t> rgba);
std::expected<ExtractedSignature, CoreError> extract_photo_signature(std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     std::vector<std::uint8_t> rgba);

}  // namespace tavorin::pdf
