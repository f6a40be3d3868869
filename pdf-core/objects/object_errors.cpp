/*
 * Builds the Unsupported errors that object edits answer with, each a fixed message, some with a
 * value formatted in. has_nul_character screens texts before they reach the engine.
 */
#include "objects/object_errors.h"

#include <fmt/format.h>

namespace tavorin::pdf {

CoreError not_text_object_error() {
  return CoreError::unsupported("менять содержимое можно только у текстового объекта");
}

// The index is written in decimal, e.g. "на странице нет объекта 7".
CoreError missing_object_error(std::uint32_t index) {
  return CoreError::unsupported(fmt::format("на странице нет объекта {}", index));
}

CoreError not_retypable_error() {
  return CoreError::unsupported("набрать заново можно только текстовый объект");
}

// fmt writes the float in its shortest form, so -5 reads "-5", NaN "nan" and infinity "inf", as
// the resize tests expect.
CoreError bad_size_error(std::string_view side, float value) {
  return CoreError::unsupported(fmt::format("размер должен быть больше нуля: {} = {}", side, value));
}

CoreError bad_offset_error() { return CoreError::unsupported("сдвиг должен быть конечным числом"); }

CoreError bad_stroke_width_error() {
  return CoreError::unsupported("толщина линии должна быть конечным числом не меньше нуля");
}

CoreError unencodable_text_error() {
  return CoreError::unsupported(
      "в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом");
}

CoreError no_word_gap_error() {
  return CoreError::unsupported(
      "в шрифте этой строки нет пробела: слова слились бы, поэтому её текст не меняется; удалите строку и "
      "добавьте новый текст");
}

CoreError bad_position_error() { return CoreError::unsupported("положение должно быть конечным числом"); }

// A string_view carries its own length, so an embedded U+0000 is found wherever it stands rather
// than ending the text early.
bool has_nul_character(std::string_view utf8) { return utf8.find('\0') != std::string_view::npos; }

CoreError nul_in_text_error() {
  return CoreError::unsupported("в тексте есть знак U+0000, его нельзя записать в документ");
}

}  // namespace tavorin::pdf
