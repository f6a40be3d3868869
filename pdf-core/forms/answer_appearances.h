// The appearances of text fields' answers, written into a file the engine
// saved as an incremental update: each marked widget gets a normal
// appearance drawn in the embedded fonts that show its answer, a default
// appearance naming the first of them, and the form's resources name them
// too; once every widget of the file has an appearance drawn right, the
// form no longer asks readers to draw the fields themselves.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "forms/answer_fonts.h"
#include "forms/form_fills.h"

namespace tavorin::pdf {

// Appends the update to `bytes`. False, with `bytes` untouched, when the
// file is not laid out as the update's reader reads it (an encrypted file,
// a cross-reference stream) or an embedded font cannot be found in it.
bool append_answer_appearances(std::vector<std::uint8_t>& bytes, std::span<const DrawnAnswer> answers,
                               const AnswerFonts& fonts);

}  // namespace tavorin::pdf
