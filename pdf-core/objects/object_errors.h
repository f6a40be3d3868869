// The errors answered for objects an edit cannot address or change. None is
// a fault of the file: all are Unsupported, shown as their message alone,
// not behind the damaged-file words.
#pragma once

#include <cstdint>
#include <string_view>

#include "errors/core_error.h"

namespace tavorin::pdf {

// "менять содержимое можно только у текстового объекта"
CoreError not_text_object_error();
// "на странице нет объекта {index}"
CoreError missing_object_error(std::uint32_t index);
// "набрать заново можно только текстовый объект"
CoreError not_retypable_error();
// "размер должен быть больше нуля: {side} = {value}" (side "width" or "height")
CoreError bad_size_error(std::string_view side, float value);
// "сдвиг должен быть конечным числом"
CoreError bad_offset_error();
// "толщина линии должна быть конечным числом не меньше нуля"
CoreError bad_stroke_width_error();
// "в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом"
CoreError unencodable_text_error();
// "в шрифте этой строки нет пробела: слова слились бы, поэтому её текст не
// меняется; удалите строку и добавьте новый текст"
CoreError no_word_gap_error();
// "положение должно быть конечным числом"
CoreError bad_position_error();

// The engine takes texts cut at their first U+0000, so a text holding one
// is refused rather than shortened without a word.
bool has_nul_character(std::string_view utf8);
// "в тексте есть знак U+0000, его нельзя записать в документ"
CoreError nul_in_text_error();

}  // namespace tavorin::pdf
