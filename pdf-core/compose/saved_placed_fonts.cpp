/*
 * Finds, in a saved PDF, the composite fonts that embed a program among the highest-numbered
 * objects, and maps each /BaseFont to its object number. find reads on its first call only, and
 * read walks down from the trailer's /Size minus one, keeping a name only when exactly one such
 * font carries it.
 */
#include "compose/saved_placed_fonts.h"

namespace tavorin::pdf {

namespace {

// Text placing embeds a handful of objects a font, after what the file had.
constexpr std::uint32_t kObjectsRead = 4096;

// The dictionary `value` is or refers to.
std::optional<PdfValue> dictionary(const SavedPdf& file, const PdfValue* value) {
  if (!value) return std::nullopt;
  if (value->kind == PdfValue::Kind::Dictionary) return *value;
  if (value->kind != PdfValue::Kind::Reference) return std::nullopt;
  auto object = file.object(value->object);
  // A reference counts only when it leads to a dictionary that is not a stream; the caller gets a
  // copy either way.
  if (!object || object->is_stream || object->value.kind != PdfValue::Kind::Dictionary) return std::nullopt;
  return std::move(object->value);
}

std::string_view name_of(const PdfValue* value) {
  return value && value->kind == PdfValue::Kind::Name ? std::string_view(value->text) : std::string_view();
}

// Whether `font` is a composite font whose one descendant embeds its program.
bool embeds_program(const SavedPdf& file, const PdfValue& font) {
  if (name_of(font.find("Subtype")) != "Type0") return false;
  const PdfValue* descendants = font.find("DescendantFonts");
  std::optional<PdfValue> list;
  if (descendants && descendants->kind == PdfValue::Kind::Reference) {
    auto object = file.object(descendants->object);
    if (object && !object->is_stream) list = std::move(object->value);
  } else if (descendants) {
    list = *descendants;
  }
  // /DescendantFonts may be inline or referenced, but must be an array with exactly one item.
  if (!list || list->kind != PdfValue::Kind::Array || list->items.size() != 1) return false;
  const auto descendant = dictionary(file, &list->items.front());
  const auto descriptor = descendant ? dictionary(file, descendant->find("FontDescriptor")) : std::nullopt;
  return descriptor && (descriptor->find("FontFile2") || descriptor->find("FontFile3"));
}

}  // namespace

void SavedPlacedFonts::read() {
  read_ = true;
  const PdfValue* size = file_.trailer().find("Size");
  const auto count = size ? size->number() : std::nullopt;
  // A missing, non-positive or oversized /Size means nothing is read, and every lookup finds
  // nothing.
  if (!count || *count < 1 || *count > 8'000'000) return;
  const auto last = static_cast<std::uint32_t>(*count) - 1;
  // Object 0 is never read. With /Size 5001, last is 5000 and the loop reads 5000 down to 905,
  // which is 4096 objects.
  for (std::uint32_t number = last; number > 0 && last - number < kObjectsRead; --number) {
    const auto object = file_.object(number);
    if (!object || object->is_stream || object->value.kind != PdfValue::Kind::Dictionary) continue;
    if (name_of(object->value.find("Type")) != "Font" || !embeds_program(file_, object->value)) continue;
    const std::string_view name = name_of(object->value.find("BaseFont"));
    if (name.empty()) continue;
    const auto [found, fresh] = by_name_.try_emplace(std::string(name), number);
    // try_emplace never replaces, so a third font of the same name leaves the entry cleared too.
    if (!fresh) found->second.reset();  // two fonts of one name
  }
}

std::optional<std::uint32_t> SavedPlacedFonts::find(std::string_view base_font) {
  if (!read_) read();
  const auto found = by_name_.find(base_font);
  return found != by_name_.end() ? found->second : std::nullopt;
}

}  // namespace tavorin::pdf
