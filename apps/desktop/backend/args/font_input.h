// The font sent with the text placing commands: a whole font file and the
// name shown for it in messages ("struct FontInput" with the members "name"
// and "bytes", both required, in object or positional array form).
#pragma once

#include "args/structured_decoding.h"
#include "live_edits/text_placing.h"

namespace tavorin::args {

Decoded<pdf::TextFont> decode_font_input(JsonRef value);

}  // namespace tavorin::args
