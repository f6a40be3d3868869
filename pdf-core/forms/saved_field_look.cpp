/*
 * Reads the look of a text widget from a saved file without the engine. SavedObjects reads each
 * numbered object once, and the helpers follow references through it before checking a value's
 * kind. read_field_look takes the box from /Rect, the turn and colours from /MK, and the border
 * from /BS or /Border. It takes font size, text colour, alignment and comb cells from entries
 * inherited through the parent fields, or from the form for /DA and /Q. A value of the wrong kind
 * leaves that part of the look at its default; only an unreadable box fails the whole reading.
 */
#include "forms/saved_field_look.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "files/pdf_syntax.h"
#include "forms/field_flags.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Bounds the walk up /Parent links in inherited: the field and at most 31 parents are searched, so
// a cycle of parents ends instead of looping.
constexpr int kMaxParents = 32;

// After one reference is followed, anything but a finite number, NaN and infinity included, reads
// as nothing.
std::optional<float> number_of(SavedObjects& objects, const PdfValue* value) {
  const PdfValue* resolved = objects.resolve(value);
  if (!resolved) return std::nullopt;
  const auto number = resolved->number();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return static_cast<float>(*number);
}

// A colour array: nothing for a missing one or one of no components (transparent).
std::optional<FieldColor> color_of(SavedObjects& objects, const PdfValue* value) {
  const PdfValue* array = objects.resolve(value);
  if (!array || array->kind != Kind::Array) return std::nullopt;
  FieldColor color;
  for (const PdfValue& item : array->items) {
    const auto component = number_of(objects, &item);
    if (!component) return std::nullopt;
    // Each component is clamped into 0..1, so [0.5 2 -1] reads as {0.5, 1, 0}; one non-number
    // anywhere drops the whole colour.
    color.push_back(std::clamp(*component, 0.0f, 1.0f));
  }
  // Only one, three or four components are kept; an empty array also ends here as nothing.
  if (color.size() != 1 && color.size() != 3 && color.size() != 4) return std::nullopt;
  return color;
}

std::optional<std::string> string_of(SavedObjects& objects, const PdfValue* value) {
  const PdfValue* resolved = objects.resolve(value);
  if (!resolved || resolved->kind != Kind::String) return std::nullopt;
  return decoded_pdf_string(objects.file().text_of(*resolved));
}

BorderStyle style_named(std::string_view name) {
  if (name == "D") return BorderStyle::Dashed;
  if (name == "B") return BorderStyle::Beveled;
  if (name == "I") return BorderStyle::Inset;
  if (name == "U") return BorderStyle::Underline;
  return BorderStyle::Solid;
}

// /BS wins whenever it is a dictionary, even without /W, which then gives width 1; /Border's third
// item is read only when there is no /BS.
void read_border(SavedObjects& objects, const PdfValue& widget, FieldLook& look) {
  if (const PdfValue* style = objects.dictionary(widget.find("BS"))) {
    look.border_width = number_of(objects, style->find("W")).value_or(1);
    if (const PdfValue* name = objects.resolve(style->find("S")); name && name->kind == Kind::Name) {
      look.border_style = style_named(decoded_pdf_name(name->text));
    }
    if (const PdfValue* dash = objects.resolve(style->find("D")); dash && dash->kind == Kind::Array) {
      std::vector<float> pattern;
      for (const PdfValue& item : dash->items) {
        if (const auto length = number_of(objects, &item); length && *length >= 0) pattern.push_back(*length);
      }
      // Negative or non-numeric lengths are dropped; when none is left, the look keeps the dash it
      // already had.
      if (!pattern.empty()) look.dash = pattern;
    }
  } else if (const PdfValue* border = objects.resolve(widget.find("Border"));
             border && border->kind == Kind::Array && border->items.size() >= 3) {
    look.border_width = number_of(objects, &border->items[2]).value_or(1);
  }
  // Holds on every path, including a widget with neither entry; a /W of 250 ends as 100.
  look.border_width = std::clamp(look.border_width, 0.0f, 100.0f);
}

}  // namespace

// Failed reads are cached too, as an empty optional, so the file is asked once per object;
// pointers into the std::map stay valid as more objects are added.
const PdfObject* SavedObjects::object(std::uint32_t number) {
  auto found = objects_.find(number);
  if (found == objects_.end()) found = objects_.emplace(number, file_.object(number)).first;
  return found->second ? &*found->second : nullptr;
}

// Follows a single reference: an object whose value is itself a reference comes back as that
// reference.
const PdfValue* SavedObjects::resolve(const PdfValue* value) {
  if (!value || value->kind != Kind::Reference) return value;
  const PdfObject* target = object(value->object);
  return target ? &target->value : nullptr;
}

const PdfValue* SavedObjects::dictionary(const PdfValue* value) {
  const PdfValue* resolved = resolve(value);
  return resolved && resolved->kind == Kind::Dictionary ? resolved : nullptr;
}

const PdfValue* SavedObjects::inherited(const PdfValue& field, std::string_view key) {
  const PdfValue* at = &field;
  // Depth 0 is the field itself, so its own entry wins over any parent's; a /Parent that is not a
  // dictionary ends the search.
  for (int depth = 0; at && depth < kMaxParents; ++depth) {
    if (const PdfValue* value = at->find(key)) return value;
    at = dictionary(at->find("Parent"));
  }
  return nullptr;
}

// Numbers pile up as operands, names (the font) are skipped, and every operator consumes or
// discards the pile. For "/Helv 10 Tf 0 g": /Helv is skipped, Tf takes 10 as the size, g takes {0}
// as the colour. A later colour operator replaces an earlier one.
DefaultAppearance parse_default_appearance(std::string_view da) {
  DefaultAppearance out;
  std::vector<float> operands;
  std::size_t i = 0;
  while (i < da.size()) {
    const char c = da[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (c == '/') {
      while (end < da.size() && da[end] != ' ' && da[end] != '/' && da[end] != '\n' && da[end] != '\r') ++end;
      i = end;  // a name: the font's, which is replaced
      continue;
    }
    while (end < da.size() && da[end] != ' ' && da[end] != '/' && da[end] != '\n' && da[end] != '\r') ++end;
    // Tokens end at a space, a slash or a line break; a token is a number only when from_chars
    // consumes all of it, so "10Tf" counts as an unknown operator and just clears the operands.
    const std::string_view token = da.substr(i, end - i);
    i = end;
    float value = 0;
    const auto [stop, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error == std::errc() && stop == token.data() + token.size()) {
      operands.push_back(value);
      continue;
    }
    if (token == "Tf" && !operands.empty()) {
      out.font_size = std::isfinite(operands.back()) ? std::max(0.0f, operands.back()) : 0;
    } else if ((token == "g" && operands.size() >= 1) || (token == "rg" && operands.size() >= 3) ||
               (token == "k" && operands.size() >= 4)) {
      // The last 1, 3 or 4 operands are taken, so "5 1 0 0 rg" gives {1, 0, 0}.
      const std::size_t count = token == "g" ? 1 : token == "rg" ? 3 : 4;
      out.color.assign(operands.end() - static_cast<std::ptrdiff_t>(count), operands.end());
      for (float& component : out.color)
        component = std::isfinite(component) ? std::clamp(component, 0.0f, 1.0f) : 0;
    }
    operands.clear();
  }
  return out;
}

std::optional<SavedFieldLook> read_field_look(SavedObjects& objects, const PdfValue& widget,
                                              const PdfValue* form) {
  const PdfValue* rect = objects.resolve(widget.find("Rect"));
  if (!rect || rect->kind != Kind::Array || rect->items.size() != 4) return std::nullopt;
  float corners[4];
  for (int i = 0; i < 4; ++i) {
    const auto value = number_of(objects, &rect->items[static_cast<std::size_t>(i)]);
    if (!value) return std::nullopt;
    corners[i] = *value;
  }
  SavedFieldLook out;
  FieldLook& look = out.look;
  // Absolute differences let the corners come in either order: [100 720 300 700] gives 200 wide
  // and 20 high.
  look.width = std::fabs(corners[2] - corners[0]);
  look.height = std::fabs(corners[3] - corners[1]);
  if (!(look.width > 0) || !(look.height > 0)) return std::nullopt;

  if (const PdfValue* characteristics = objects.dictionary(widget.find("MK"))) {
    const float turn = number_of(objects, characteristics->find("R")).value_or(0);
    // /R is rounded to the nearest quarter turn and brought into 0..3 even when negative: -90
    // gives -1, then (-1 + 4) % 4 = 3, so 270; 450 gives 90.
    const int quarter = static_cast<int>(std::lround(turn / 90.0f)) % 4;
    out.rotation = ((quarter + 4) % 4) * 90;
    look.background = color_of(objects, characteristics->find("BG"));
    look.border = color_of(objects, characteristics->find("BC"));
  }
  // The swap makes width and height describe the turned frame the text is laid out in, not the box
  // on the page.
  if (out.rotation == 90 || out.rotation == 270) std::swap(look.width, look.height);
  read_border(objects, widget, look);

  // Only /DA and /Q fall back to the form's entries; /Ff and /MaxLen below come from the field
  // chain alone.
  auto field_or_form = [&](std::string_view key) -> const PdfValue* {
    if (const PdfValue* own = objects.inherited(widget, key)) return own;
    return form ? form->find(key) : nullptr;
  };
  if (const auto da = string_of(objects, field_or_form("DA"))) {
    const DefaultAppearance appearance = parse_default_appearance(*da);
    look.font_size = appearance.font_size;
    look.text_color = appearance.color;
  }
  // Truncates, then clamps: /Q 1.7 gives 1, 5 gives 2, and a missing or negative value gives 0.
  look.quadding = std::clamp(static_cast<int>(number_of(objects, field_or_form("Q")).value_or(0)), 0, 2);
  const auto flags =
      static_cast<std::uint32_t>(number_of(objects, objects.inherited(widget, "Ff")).value_or(0));
  look.multiline = (flags & field_flags::kMultiline) != 0;
  const bool comb =
      (flags & field_flags::kComb) != 0 && !look.multiline && (flags & field_flags::kPassword) == 0;
  if (comb) {
    const float cells = number_of(objects, objects.inherited(widget, "MaxLen")).value_or(0);
    // /MaxLen 8.9 gives 8 cells; outside 1..1000 comb_cells keeps its default.
    if (cells >= 1 && cells <= 1000) look.comb_cells = static_cast<int>(cells);
  }
  return out;
}

}  // namespace tavorin::pdf
