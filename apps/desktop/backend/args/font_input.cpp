/*
 * Decodes the font argument through a two-member table, name then bytes, so the array form is
 * [name, bytes].
 */
#include "args/font_input.h"

namespace tavorin::args {

namespace {
const Member<pdf::TextFont> kFontInputMembers[] = {
    member("name", &pdf::TextFont::name, decode_string),
    member("bytes", &pdf::TextFont::bytes, decode_byte_array),
};
}  // namespace

Decoded<pdf::TextFont> decode_font_input(JsonRef value) {
  return decode_struct<pdf::TextFont>(value, "FontInput", kFontInputMembers);
}

}  // namespace tavorin::args
