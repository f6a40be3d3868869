/*
 * Turns an inline picture's dictionary, as the content lexer reads it, into what an image XObject
 * for it would say. inline_picture_dictionary comes first and writes keys and names in full
 * through two fixed tables. inline_picture_kind and inline_space_text then rely on this, matching
 * full names such as DeviceRGB rather than RGB.
 */
#include "files/inline_pictures.h"

#include <fmt/format.h>

#include <utility>

#include "files/pdf_syntax.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// An inline picture's key written out in full.
std::string_view full_key(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kKeys[] = {
      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
      {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
      {"IM", "ImageMask"},         {"I", "Interpolate"}, {"W", "Width"}};
  for (const auto& [short_key, key_in_full] : kKeys) {
    if (key == short_key) return key_in_full;
  }
  return key;
}

// A name an inline picture's values may abbreviate (colour spaces and
// filters) written out in full.
std::string_view full_name(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"G", "DeviceGray"},       {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"}, {"I", "Indexed"},
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"},   {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};
  for (const auto& [short_name, name_in_full] : kNames) {
    if (name == short_name) return name_in_full;
  }
  return name;
}

// Every name is decoded of its #xx escapes and written in full, and arrays are walked item by
// item, so [/AHx /Fl] becomes [/ASCIIHexDecode /FlateDecode]. The entries of a dictionary value
// are not visited.
PdfValue in_full(PdfValue value) {
  if (value.kind == Kind::Name) value.text = std::string(full_name(decoded_pdf_name(value.text)));
  for (PdfValue& item : value.items) item = in_full(std::move(item));
  return value;
}

}  // namespace

PdfValue inline_picture_dictionary(const PdfValue& inline_value) {
  PdfValue dictionary;
  dictionary.kind = Kind::Dictionary;
  for (const auto& [key, value] : inline_value.entries)
    dictionary.entries.emplace_back(std::string(full_key(decoded_pdf_name(key))), in_full(value));
  return dictionary;
}

std::optional<std::string> inline_space_text(const SavedPdf& file, std::string_view content,
                                             const PdfValue& space, const PdfValue* named) {
  // A device space is written as it stands. Any other name is looked up among the resources'
  // colour spaces by decoded key, and the text of the value found is returned.
  if (space.kind == Kind::Name) {
    if (space.text == "DeviceGray" || space.text == "DeviceRGB" || space.text == "DeviceCMYK")
      return "/" + space.text;
    if (!named) return std::nullopt;
    for (const auto& [key, value] : named->entries) {
      if (decoded_pdf_name(key) == space.text) return std::string(file.text_of(value));
    }
    return std::nullopt;
  }
  // Only a four-item palette [/Indexed base hival table] whose count is a number and whose table
  // is a string is taken. A table given any other way yields nothing.
  if (space.kind != Kind::Array || space.items.size() != 4 || space.items[0].kind != Kind::Name ||
      space.items[0].text != "Indexed" || space.items[2].kind != Kind::Number ||
      space.items[3].kind != Kind::String) {
    return std::nullopt;
  }
  const auto base = inline_space_text(file, content, space.items[1], named);
  if (!base) return std::nullopt;
  const PdfValue& table = space.items[3];
  // The table is copied from `content` between its begin and end offsets, so a hex or literal
  // string keeps exactly the bytes written.
  return fmt::format("[/Indexed {} {} {}]", *base, space.items[2].text,
                     content.substr(table.begin, table.end - table.begin));
}

std::optional<std::string> inline_picture_kind(const SavedPdf& file, std::string_view content,
                                               const PdfValue& dictionary, const PdfValue* named) {
  const PdfValue* mask = dictionary.find("ImageMask");
  // A stencil mask is named as such whatever ColorSpace the dictionary also holds.
  if (mask && mask->kind == Kind::Boolean && mask->text == "true") return "/ImageMask true";
  const PdfValue* space = dictionary.find("ColorSpace");
  const auto text = space ? inline_space_text(file, content, *space, named) : std::nullopt;
  if (!text) return std::nullopt;
  return "/ColorSpace " + *text;
}

}  // namespace tavorin::pdf
