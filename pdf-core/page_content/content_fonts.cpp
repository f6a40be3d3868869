/*
 * Reads a saved file's font dictionary for what a text show needs to walk its glyphs one by one:
 * bytes per code, each code's width and the middle of the glyph box. read_content_font resolves
 * the dictionary and picks a reader by /Subtype: Type0 goes to composite_font, Type1, TrueType and
 * MMType1 go to simple_font, and Type3 goes to simple_font with its font matrix. A simple font
 * with no /Widths key at all falls to standard_font, which rebuilds the code-to-glyph map from the
 * encoding and takes the standard face's widths. Each reader gives nothing rather than a guess
 * when an entry is missing, of the wrong kind or out of range, so the caller can refuse the font
 * as a whole.
 */
#include "page_content/content_fonts.h"

#include <array>
#include <cmath>
#include <string>

#include "files/pdf_syntax.h"
#include "fonts/standard_fonts.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Follows a reference before reading the number; nothing for an absent entry, an unreadable target
// or a value that is not a number.
std::optional<double> number_in(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  const auto resolved = resolved_value(file, *value);
  return resolved ? resolved->number() : std::nullopt;
}

// Follows one reference; nothing when the key is absent or its target cannot be read or is a
// stream.
std::optional<PdfValue> entry_of(const SavedPdf& file, const PdfValue& dictionary, std::string_view key) {
  const PdfValue* found = dictionary.find(key);
  return found ? resolved_value(file, *found) : std::nullopt;
}

bool is_name(const std::optional<PdfValue>& value, std::string_view name) {
  return value && value->kind == Kind::Name && value->text == name;
}

// The middle of the glyph boxes from the descriptor's ascent and descent
// (thousandths of text space), when they make sense.
double middle_from_descriptor(const SavedPdf& file, const PdfValue& font) {
  const auto descriptor = entry_of(file, font, "FontDescriptor");
  if (!descriptor || descriptor->kind != Kind::Dictionary) return 0.3;
  const auto ascent = number_in(file, descriptor->find("Ascent"));
  const auto descent = number_in(file, descriptor->find("Descent"));
  // The ±3000 bounds turn away absurd metrics. An ascent of 750 and a descent of -250 give (750 -
  // 250) / 2000 = 0.25 of the font size.
  if (!ascent || !descent || !(*ascent > *descent) || *ascent > 3000 || *descent < -3000) return 0.3;
  return (*ascent + *descent) / 2000;
}

// Whether the font's descriptor holds a program of its own, whose widths
// a reader takes where the dictionary gives none.
bool has_own_program(const SavedPdf& file, const PdfValue& font) {
  const auto descriptor = entry_of(file, font, "FontDescriptor");
  if (!descriptor || descriptor->kind != Kind::Dictionary) return false;
  return descriptor->find("FontFile") || descriptor->find("FontFile2") || descriptor->find("FontFile3");
}

// The glyph each code of a standard face names through the font's
// /Encoding: a named encoding or the face's own, then /Differences.
// Nothing for an encoding not read (a symbolic face re-encoded by name,
// another named encoding, a broken /Differences).
std::optional<std::array<std::string, 256>> standard_glyph_names(const SavedPdf& file, const PdfValue& font,
                                                                 StandardFace face) {
  std::optional<NamedEncoding> base;
  const PdfValue* differences = nullptr;
  const auto encoding = entry_of(file, font, "Encoding");
  std::optional<PdfValue> dictionary;
  if (encoding && encoding->kind == Kind::Name) {
    base = named_encoding(encoding->text);
    // An encoding name that named_encoding does not know makes the whole map unknown.
    if (!base) return std::nullopt;
  } else if (encoding && encoding->kind == Kind::Dictionary) {
    dictionary = encoding;
    if (const auto named = entry_of(file, *dictionary, "BaseEncoding")) {
      // A /BaseEncoding that is present but not a known name fails too. An absent one leaves the
      // face's built-in glyphs under the differences.
      if (named->kind != Kind::Name || !(base = named_encoding(named->text))) return std::nullopt;
    }
    differences = dictionary->find("Differences");
  } else if (encoding) {
    // An /Encoding of any other kind gives nothing. A missing one means the face's own encoding.
    return std::nullopt;
  }
  // Tested only after the dictionary is read, so a symbolic face with nothing but /Differences is
  // still read over its built-in glyphs.
  if (base && face.symbolic()) return std::nullopt;
  std::array<std::string, 256> names;
  for (unsigned code = 0; code < 256; ++code)
    names[code] = std::string(base ? encoded_glyph(*base, code) : builtin_glyph(face, code));
  if (!differences) return names;
  const auto list = resolved_value(file, *differences);
  if (!list || list->kind != Kind::Array) return std::nullopt;
  std::optional<double> code;
  // A number sets the next code, and each name after it takes that code and moves it on by one, so
  // [32 /space /exclam] names codes 32 and 33. Names before any number, or past 255, are skipped.
  // Any item that is neither a number nor a name voids the map.
  for (const PdfValue& item : list->items) {
    if (const auto number = item.number()) {
      code = *number;
    } else if (item.kind == Kind::Name && code && *code >= 0 && *code < 256) {
      names[static_cast<std::size_t>(*code)] = decoded_pdf_name(item.text);
      *code += 1;
    } else if (item.kind != Kind::Name) {
      return std::nullopt;
    }
  }
  return names;
}

// A standard face named without /Widths or a program of its own: the
// widths every reader draws it with.
std::optional<ContentFont> standard_font(const SavedPdf& file, const PdfValue& font) {
  const auto base_font = entry_of(file, font, "BaseFont");
  if (!base_font || base_font->kind != Kind::Name || has_own_program(file, font)) return std::nullopt;
  const auto face = standard_face(decoded_pdf_name(base_font->text));
  if (!face) return std::nullopt;
  const auto names = standard_glyph_names(file, font, *face);
  if (!names) return std::nullopt;
  ContentFont out;
  for (unsigned code = 0; code < 256; ++code) {
    const std::string& glyph = (*names)[code];
    // Codes that name no glyph get no width and fall back to default_width, which stays 0 here.
    if (glyph.empty() || glyph == ".notdef") continue;
    const auto width = standard_glyph_width(*face, glyph);
    // A glyph the face lacks: its width is a guess, and no glyph is cut by a guess.
    if (!width) return std::nullopt;
    out.widths[code] = *width;
  }
  return out;
}

std::optional<ContentFont> simple_font(const SavedPdf& file, const PdfValue& font, bool type3) {
  ContentFont out;
  const auto widths = entry_of(file, font, "Widths");
  // Only a font with no /Widths key at all goes to the standard widths. A key that is present but
  // unreadable fails below instead, and a Type3 font always needs its /Widths.
  if (!widths && !type3 && !font.find("Widths")) return standard_font(file, font);
  const auto first = number_in(file, font.find("FirstChar"));
  if (!widths || widths->kind != Kind::Array || !first || *first < 0 || *first > 255) return std::nullopt;
  for (std::size_t i = 0; i < widths->items.size(); ++i) {
    const auto width = number_in(file, &widths->items[i]);
    if (!width) return std::nullopt;
    // Widths fill codes from /FirstChar on: FirstChar 32 with three widths fills codes 32, 33 and
    // 34.
    out.widths[static_cast<std::uint32_t>(*first) + static_cast<std::uint32_t>(i)] = *width;
  }
  if (!type3) {
    const auto descriptor = entry_of(file, font, "FontDescriptor");
    if (descriptor && descriptor->kind == Kind::Dictionary) {
      // /MissingWidth covers the codes outside the array. Without it they measure 0.
      out.default_width = number_in(file, descriptor->find("MissingWidth")).value_or(0);
    }
    out.middle = middle_from_descriptor(file, font);
    return out;
  }
  // A Type3 font's glyph space reaches text space through its matrix; only
  // an upright one, with no turn or slant, is followed.
  const auto matrix = entry_of(file, font, "FontMatrix");
  if (!matrix || matrix->kind != Kind::Array || matrix->items.size() != 6) return std::nullopt;
  double m[6];
  for (int i = 0; i < 6; ++i) {
    const auto value = number_in(file, &matrix->items[i]);
    if (!value) return std::nullopt;
    m[i] = *value;
  }
  // Only a diagonal matrix with positive scales passes, so a mirrored Type3 font gives nothing as
  // well.
  if (m[1] != 0 || m[2] != 0 || !(m[0] > 0) || !(m[3] > 0)) return std::nullopt;
  // m[0] replaces the usual 1/1000, so a matrix starting with 0.001 measures like an ordinary
  // font.
  out.scale = m[0];
  const auto box = entry_of(file, font, "FontBBox");
  if (box && box->kind == Kind::Array && box->items.size() == 4) {
    const auto bottom = number_in(file, &box->items[1]);
    const auto top = number_in(file, &box->items[3]);
    // The box's vertical middle is carried through the matrix's d and f: a box from 0 to 1000 with
    // d = 0.001 and f = 0 puts the middle at 0.5.
    if (bottom && top && *top > *bottom) out.middle = (*bottom + *top) / 2 * m[3] + m[5];
  }
  return out;
}

// A composite font with Identity-H: two bytes a code, the code its CID,
// widths from the descendant's /W and /DW.
std::optional<ContentFont> composite_font(const SavedPdf& file, const PdfValue& font) {
  if (!is_name(entry_of(file, font, "Encoding"), "Identity-H")) return std::nullopt;
  const auto descendants = entry_of(file, font, "DescendantFonts");
  if (!descendants || descendants->kind != Kind::Array || descendants->items.size() != 1) return std::nullopt;
  const auto descendant = resolved_value(file, descendants->items[0]);
  if (!descendant || descendant->kind != Kind::Dictionary) return std::nullopt;
  ContentFont out;
  out.code_bytes = 2;
  // Without /DW, each CID missing from /W measures 1000.
  out.default_width = number_in(file, descendant->find("DW")).value_or(1000);
  out.middle = middle_from_descriptor(file, *descendant);
  const auto widths = entry_of(file, *descendant, "W");
  // No /W leaves every CID at the default width.
  if (!widths) return out;
  if (widths->kind != Kind::Array) return std::nullopt;
  const auto& items = widths->items;
  for (std::size_t i = 0; i < items.size();) {
    const auto first = number_in(file, &items[i]);
    if (!first || *first < 0 || i + 1 >= items.size()) return std::nullopt;
    const auto list = resolved_value(file, items[i + 1]);
    // The form `c [w1 w2 ...]` gives consecutive CIDs from c the listed widths, so 10 [500 600]
    // sets CID 10 to 500 and CID 11 to 600.
    if (list && list->kind == Kind::Array) {
      for (std::size_t k = 0; k < list->items.size(); ++k) {
        const auto width = number_in(file, &list->items[k]);
        if (!width) return std::nullopt;
        out.widths[static_cast<std::uint32_t>(*first + static_cast<double>(k))] = *width;
      }
      i += 2;
      continue;
    }
    // The form `first last w` gives every CID in the range the width w, so 20 25 400 sets six
    // CIDs. The range must run forward and span at most 65536 CIDs, or the font is refused.
    const double last = list ? list->number().value_or(-1) : -1;
    const auto width = i + 2 < items.size() ? number_in(file, &items[i + 2]) : std::nullopt;
    if (!width || !(last >= *first) || last - *first > 65535) return std::nullopt;
    for (auto cid = static_cast<std::uint32_t>(*first); cid <= static_cast<std::uint32_t>(last); ++cid) {
      out.widths[cid] = *width;
    }
    i += 3;
  }
  return out;
}

}  // namespace

std::optional<PdfValue> resolved_value(const SavedPdf& file, const PdfValue& value) {
  // A direct value comes back as it is; a reference is followed one level only.
  if (value.kind != Kind::Reference) return value;
  auto object = file.object(value.object);
  if (!object || object->is_stream) return std::nullopt;
  return std::move(object->value);
}

std::optional<ContentFont> read_content_font(const SavedPdf& file, const PdfValue& font) {
  const auto dictionary = resolved_value(file, font);
  if (!dictionary || dictionary->kind != Kind::Dictionary) return std::nullopt;
  const auto subtype = entry_of(file, *dictionary, "Subtype");
  // Any other /Subtype, or a missing one, gives nothing.
  if (is_name(subtype, "Type0")) return composite_font(file, *dictionary);
  if (is_name(subtype, "Type1") || is_name(subtype, "TrueType") || is_name(subtype, "MMType1")) {
    return simple_font(file, *dictionary, false);
  }
  if (is_name(subtype, "Type3")) return simple_font(file, *dictionary, true);
  return std::nullopt;
}

}  // namespace tavorin::pdf
