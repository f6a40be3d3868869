#include "page_content/content_lexer.h"

#include <algorithm>
#include <cmath>

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const PdfValue* entry(const PdfValue& dictionary, std::string_view short_key, std::string_view long_key) {
  const PdfValue* found = dictionary.find(short_key);
  return found ? found : dictionary.find(long_key);
}

// Colour components of an inline picture's colour space, when the space is
// named directly.
std::optional<std::uint64_t> components(const PdfValue* space) {
  if (!space) return std::nullopt;
  if (space->kind == Kind::Array && !space->items.empty() && space->items[0].kind == Kind::Name &&
      (space->items[0].text == "I" || space->items[0].text == "Indexed")) {
    return 1;
  }
  if (space->kind != Kind::Name) return std::nullopt;
  if (space->text == "G" || space->text == "DeviceGray") return 1;
  if (space->text == "RGB" || space->text == "DeviceRGB") return 3;
  if (space->text == "CMYK" || space->text == "DeviceCMYK") return 4;
  return std::nullopt;
}

// The length of an unfiltered inline picture's data, when its dictionary
// tells it: rows of whole bytes.
std::optional<std::uint64_t> unfiltered_length(const PdfValue& dictionary) {
  if (entry(dictionary, "F", "Filter")) return std::nullopt;
  const PdfValue* width = entry(dictionary, "W", "Width");
  const PdfValue* height = entry(dictionary, "H", "Height");
  const double w = width ? width->number().value_or(-1) : -1;
  const double h = height ? height->number().value_or(-1) : -1;
  if (!(w >= 0 && h >= 0 && w <= 1e6 && h <= 1e6)) return std::nullopt;
  const PdfValue* mask = entry(dictionary, "IM", "ImageMask");
  std::uint64_t comps = 1, bits = 1;
  if (!mask || mask->text != "true") {
    const auto found = components(entry(dictionary, "CS", "ColorSpace"));
    const PdfValue* bpc = entry(dictionary, "BPC", "BitsPerComponent");
    const auto b = bpc ? bpc->number() : std::nullopt;
    if (!found || !b || *b < 1 || *b > 16) return std::nullopt;
    comps = *found;
    bits = static_cast<std::uint64_t>(*b);
  }
  const auto pitch = (static_cast<std::uint64_t>(w) * comps * bits + 7) / 8;
  return pitch * static_cast<std::uint64_t>(h);
}

// The end of the first "EI" standing as a word from `from` on.
std::optional<std::size_t> end_word_from(std::string_view content, std::size_t from) {
  for (std::size_t at = content.find("EI", from); at != std::string_view::npos;
       at = content.find("EI", at + 1)) {
    const bool starts = at == from || is_pdf_white_space(static_cast<std::uint8_t>(content[at - 1]));
    const bool ends = at + 2 == content.size() ||
                      is_pdf_white_space(static_cast<std::uint8_t>(content[at + 2])) ||
                      is_pdf_delimiter(static_cast<std::uint8_t>(content[at + 2]));
    if (starts && ends) return at + 2;
  }
  return std::nullopt;
}

// Reads an inline picture from after its "BI": its dictionary up to "ID",
// its data, and the "EI" that ends it.
bool inline_image(std::string_view content, PdfSyntaxReader& reader, PdfValue& image, std::size_t& data_begin,
                  std::size_t& data_end) {
  for (;;) {
    auto key = reader.value();
    if (!key) return false;
    if (key->kind == Kind::Keyword && key->text == "ID") break;
    if (key->kind != Kind::Name) return false;
    auto item = reader.value();
    if (!item) return false;
    image.entries.emplace_back(std::move(key->text), std::move(*item));
  }
  std::size_t data = reader.position();
  if (data < content.size() && is_pdf_white_space(static_cast<std::uint8_t>(content[data]))) ++data;
  data_begin = data;
  // Data of a known length is skipped whole, then words up to the "EI";
  // other data ends at the first "EI" standing as a word.
  if (const auto length = unfiltered_length(image); length && *length <= content.size() - data) {
    reader.set_position(data + *length);
    for (;;) {
      auto word = reader.value();
      if (!word) break;
      if (word->kind == Kind::Keyword && word->text == "EI") {
        image.end = reader.position();
        data_end = data + *length;
        return true;
      }
    }
  }
  const auto end = end_word_from(content, data);
  if (!end) return false;
  reader.set_position(*end);
  image.end = *end;
  // The white space before the "EI" ends the data.
  data_end = std::max(data, *end - 3);
  return true;
}

}  // namespace

std::optional<std::vector<ContentToken>> read_content_tokens(std::string_view content) {
  std::vector<ContentToken> tokens;
  // About one token in every five bytes of drawing, so that most pages
  // never grow it; no more up front than a large page needs (a content of
  // mostly inline picture data holds few tokens).
  tokens.reserve(std::min<std::size_t>(content.size() / 5 + 16, std::size_t{1} << 15));
  PdfSyntaxReader reader(bytes_of(content), 0);
  for (;;) {
    reader.skip_space();
    if (reader.at_end()) return tokens;
    auto value = reader.value();
    if (!value) return std::nullopt;
    ContentToken token;
    if (value->kind == Kind::Keyword) {
      token.kind = ContentToken::Kind::Operator;
      if (value->text == "BI") {
        token.kind = ContentToken::Kind::InlineImage;
        PdfValue image;
        image.kind = Kind::Dictionary;
        image.begin = value->begin;
        if (!inline_image(content, reader, image, token.data_begin, token.data_end)) return std::nullopt;
        token.value = std::move(image);
        tokens.push_back(std::move(token));
        continue;
      }
    }
    token.value = std::move(*value);
    tokens.push_back(std::move(token));
  }
}

}  // namespace tavorin::pdf
