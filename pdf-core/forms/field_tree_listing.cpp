#include "forms/field_tree_listing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/page_access.h"
#include "files/pdf_syntax.h"
#include "forms/field_flags.h"
#include "forms/form_fills.h"
#include "forms/saved_field_look.h"
#include "text/utf16.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// The engine loads a field tree down to level 32 and follows /Parent up to
// level 32 for an inherited attribute.
constexpr int kMaxTreeLevel = 32;
constexpr int kMaxAttributeLevel = 32;
// A full name longer than this many levels is no form's: the field is skipped.
constexpr int kMaxNameLevels = 256;
constexpr int kMaxPageTreeLevel = 64;

// Field flags that choose a field's type (ISO 32000-1, 12.7.4).
constexpr int kRadio = 1 << 15;
constexpr int kPushButton = 1 << 16;
constexpr int kCombo = 1 << 17;
constexpr int kFileSelect = 1 << 20;

// A PDF text string's bytes as the engine decodes them: UTF-16BE after its
// byte order mark, otherwise PDFDocEncoding. Nothing for what is decoded
// otherwise by some engine versions (other marks, escapes of a language,
// characters PDFDocEncoding leaves undefined).
std::optional<std::string> pdf_text(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                              static_cast<unsigned char>(bytes[i + 1]));
      if (unit == 0 || unit == 0x1B) return std::nullopt;
      units.push_back(unit);
    }
    return text::utf16_to_utf8(units);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return std::nullopt;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  // PDFDocEncoding from 0x18 to 0x1F and from 0x80 to 0xA0; 0x9F and 0xAD are undefined.
  static constexpr char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  static constexpr char16_t kHigh[33] = {
      0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
      0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
      0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};
  std::u16string units;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char16_t unit = byte;
    if (byte == 0 || byte == 0x7F || byte == 0xAD) return std::nullopt;
    if (byte >= 0x18 && byte <= 0x1F) unit = kLow[byte - 0x18];
    if (byte >= 0x80 && byte <= 0xA0) unit = kHigh[byte - 0x80];
    if (unit == 0) return std::nullopt;
    units.push_back(unit);
  }
  return text::utf16_to_utf8(units);
}

// A widget's or field's answer while it is put together.
struct Widget {
  const PdfValue* dict = nullptr;
  std::uint32_t page = 0;
  PageOrigin origin;
};

class FieldTree {
 public:
  explicit FieldTree(const SavedPdf& file) : objects_(file) {}

  bool plain() const { return plain_; }
  void give_up() { plain_ = false; }

  // The value `value` is or refers to; null for a missing object, and for
  // a stream unless `stream` asks to be told of one.
  const PdfValue* resolve(const PdfValue* value, bool* stream = nullptr) {
    if (stream) *stream = false;
    if (!value || value->kind != Kind::Reference) return value;
    const PdfObject* target = objects_.object(value->object);
    // An object the table lists but that is not where it points is one the
    // engine finds by reading the file over: it lists such a form itself.
    if (!target && objects_.file().in_use(value->object)) give_up();
    if (!target || target->value.kind == Kind::Reference) return nullptr;
    if (target->is_stream) {
      if (!stream) return nullptr;
      *stream = true;
    }
    return &target->value;
  }
  const PdfValue* dictionary(const PdfValue* value) {
    const PdfValue* found = resolve(value);
    return found && found->kind == Kind::Dictionary ? found : nullptr;
  }
  const PdfValue* array(const PdfValue* value) {
    const PdfValue* found = resolve(value);
    return found && found->kind == Kind::Array ? found : nullptr;
  }

  // A name or a string's bytes; "" for anything else.
  std::string bytes_of(const PdfValue* value) {
    value = resolve(value);
    if (!value) return {};
    if (value->kind == Kind::Name) return decoded_pdf_name(value->text);
    if (value->kind == Kind::String) return decoded_pdf_string(objects_.file().text_of(*value)).value_or("");
    return {};
  }

  // The text of a string or name as the engine reads it; "" for other
  // values; nothing (and the listing left to the engine) for a stream or
  // text decoded otherwise.
  std::optional<std::string> text_of(const PdfValue* value) {
    bool stream = false;
    value = resolve(value, &stream);
    if (stream) return give_up_with<std::string>();
    if (!value || (value->kind != Kind::Name && value->kind != Kind::String)) return std::string();
    auto text = pdf_text(bytes_of(value));
    if (!text) give_up();
    return text;
  }

  // `key` of `dict` when it is written as a name (not through a reference).
  std::string name_entry(const PdfValue& dict, std::string_view key) {
    const PdfValue* value = dict.find(key);
    if (value && value->kind == Kind::Reference) give_up();
    return value && value->kind == Kind::Name ? decoded_pdf_name(value->text) : std::string();
  }
  bool is_widget(const PdfValue& dict) { return name_entry(dict, "Subtype") == "Widget"; }

  // `key` of the field `dict` or of its nearest parent that has it.
  const PdfValue* attribute(const PdfValue* dict, std::string_view key, bool* stream = nullptr) {
    for (int level = 0; dict && level <= kMaxAttributeLevel; ++level) {
      if (const PdfValue* value = resolve(dict->find(key), stream)) return value;
      dict = dictionary(dict->find("Parent"));
    }
    return nullptr;
  }

  int field_flags(const PdfValue* dict) {
    const PdfValue* value = attribute(dict, "Ff");
    const auto number = value ? value->number() : std::nullopt;
    if (!number || !std::isfinite(*number)) return 0;
    return static_cast<int>(std::clamp(*number, double{std::numeric_limits<int>::min()},
                                       double{std::numeric_limits<int>::max()}));
  }

  // The field's partial names joined with "." up the /Parent chain; "" for
  // a chain too long to be a form's.
  std::string full_name(const PdfValue* dict) {
    std::string name;
    std::unordered_set<const PdfValue*> visited;
    for (int level = 0; dict && visited.insert(dict).second; ++level) {
      if (level == kMaxNameLevels) return {};
      const std::string part = text_of(dict->find("T")).value_or("");
      if (!part.empty()) name = name.empty() ? part : part + "." + name;
      dict = dictionary(dict->find("Parent"));
    }
    return name;
  }

  // Loads the field tree under `dict` as the engine does: a dictionary
  // without kids, or whose first kid has neither a name nor kids, is a
  // field; the kids of others are loaded in turn. Each dictionary is loaded
  // once, which is what the engine's answers come to.
  void load(const PdfValue* reference_or_dict, int level) {
    const PdfValue* dict = dictionary(reference_or_dict);
    if (level > kMaxTreeLevel || !dict || !loaded_.insert(dict).second) return;
    const std::uint32_t number = object_number(reference_or_dict);
    const PdfValue* kids = array(dict->find("Kids"));
    if (!kids) return add_field(dict);
    const PdfValue* first = kids->items.empty() ? nullptr : dictionary(&kids->items[0]);
    if (!first) return;
    if (!first->find("T") && !first->find("Kids")) return add_field(dict);
    for (const PdfValue& kid : kids->items) {
      if (dictionary(&kid) && object_number(&kid) != number) load(&kid, level + 1);
    }
  }

  struct Field {
    const PdfValue* dict = nullptr;
    std::vector<const PdfValue*> controls;  // its widgets, in the order they were met
  };

  const Field* field_named(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : &fields_[found->second];
  }
  // The field whose widget `dict` is, or null.
  const Field* field_of_widget(const PdfValue* dict) const {
    const auto found = control_of_.find(dict);
    return found == control_of_.end() ? nullptr : &fields_[found->second];
  }

  // The widget's first appearance state other than "Off", in the engine's
  // order of names; "" when it has none.
  std::string on_state(const PdfValue& widget) {
    const PdfValue* states = dictionary(attribute_of(dictionary(widget.find("AP")), "N"));
    std::string first;
    bool found = false;
    if (!states) return first;
    for (const auto& [key, value] : states->entries) {
      std::string name = decoded_pdf_name(key);
      if (name != "Off" && (!found || name < first)) {
        first = std::move(name);
        found = true;
      }
    }
    return first;
  }

  // What the engine reports as a check box's or radio button's export value.
  std::optional<std::string> export_value(const Field& field, const PdfValue& widget) {
    if (attribute(field.dict, "Opt")) return give_up_with<std::string>();
    std::string on = on_state(widget);
    if (on.empty()) on = "Yes";
    return pdf_text(on);
  }

  // A radio group's value: the export value of its first checked button,
  // or "Off". Each button is looked at once, however many the group has
  // (buttons the pages add later are looked at when the group has none on).
  std::optional<std::string> group_value(const Field& field) {
    GroupValue& group = group_values_[field.dict];
    for (; !group.found && group.scanned < field.controls.size(); ++group.scanned) {
      if (checked(*field.controls[group.scanned])) {
        group.value = export_value(field, *field.controls[group.scanned]);
        group.found = true;
      }
    }
    return group.value;
  }

  // The bytes of the widget's appearance state; "" when it has none.
  std::string state_bytes(const PdfValue& widget) {
    const PdfValue* state = resolve(widget.find("AS"));
    if (state && state->kind != Kind::Name && state->kind != Kind::String) give_up();
    return bytes_of(state);
  }
  bool checked(const PdfValue& widget) { return state_bytes(widget) == on_state(widget); }

  // The state text the listing compares: the widget's /AS when it has some text.
  std::optional<std::string> state_text(const PdfValue& widget) {
    const PdfValue* state = widget.find("AS");
    if (!state) return std::nullopt;
    auto text = text_of(state);
    if (!text || text->empty()) return std::nullopt;
    return text;
  }

  template <typename T>
  std::optional<T> give_up_with() {
    give_up();
    return std::nullopt;
  }

 private:
  static std::uint32_t object_number(const PdfValue* value) {
    return value && value->kind == Kind::Reference ? value->object : 0;
  }
  const PdfValue* attribute_of(const PdfValue* dict, std::string_view key) {
    return dict ? dict->find(key) : nullptr;
  }

  // A terminal field and its widgets, as the engine adds one: the first
  // field of a name keeps it, later ones only add their widgets to it.
  void add_field(const PdfValue* dict) {
    const PdfValue* parent = dictionary(dict->find("Parent"));
    if (!dict->find("FT") && (!parent || !parent->find("FT"))) return;
    const std::string name = full_name(dict);
    if (name.empty()) return;
    auto found = by_name_.find(name);
    if (found == by_name_.end()) {
      const PdfValue* field_dict = dict;
      if (!dict->find("T") && is_widget(*dict) && parent) field_dict = parent;
      // The engine copies a widget's type onto a parent that has none, and
      // gives a name held in another object that is no string up for "".
      if (field_dict != dict && !field_dict->find("FT")) give_up();
      if (const PdfValue* t = dict->find("T"); t && t->kind == Kind::Reference) {
        const PdfValue* target = resolve(t);
        if (!target || target->kind != Kind::String) give_up();
      }
      found = by_name_.emplace(name, fields_.size()).first;
      fields_.push_back({field_dict, {}});
    }
    const std::size_t index = found->second;
    auto add_control = [&](const PdfValue* widget) {
      if (control_of_.emplace(widget, index).second) fields_[index].controls.push_back(widget);
    };
    if (const PdfValue* kids = array(dict->find("Kids"))) {
      for (const PdfValue& kid : kids->items) {
        if (const PdfValue* widget = dictionary(&kid); widget && is_widget(*widget)) add_control(widget);
      }
    } else if (is_widget(*dict)) {
      add_control(dict);
    }
  }

  SavedObjects objects_;
  bool plain_ = true;
  std::unordered_set<const PdfValue*> loaded_;
  std::vector<Field> fields_;
  std::unordered_map<std::string, std::size_t> by_name_;
  std::unordered_map<const PdfValue*, std::size_t> control_of_;
  struct GroupValue {
    std::optional<std::string> value = "Off";
    std::size_t scanned = 0;
    bool found = false;
  };
  std::unordered_map<const PdfValue*, GroupValue> group_values_;
};

FieldKind kind_of(std::string_view type_name, int flags) {
  if (type_name == "Btn") {
    if (flags & kRadio) return FieldKind::Radio;
    return (flags & kPushButton) ? FieldKind::PushButton : FieldKind::Checkbox;
  }
  if (type_name == "Tx") return FieldKind::Text;
  if (type_name == "Ch") return (flags & kCombo) ? FieldKind::ComboBox : FieldKind::ListBox;
  if (type_name == "Sig") return FieldKind::Signature;
  return FieldKind::Unknown;
}

void set_flags(FormFieldInfo& field, int flags) {
  field.required = (flags & field_flags::kRequired) != 0;
  field.read_only = (flags & field_flags::kReadOnly) != 0;
  field.multiline = field.kind == FieldKind::Text && (flags & field_flags::kMultiline) != 0;
}

float float_at(FieldTree& tree, const PdfValue& array, std::size_t index) {
  if (index >= array.items.size()) return 0;
  const PdfValue* item = tree.resolve(&array.items[index]);
  const auto number = item ? item->number() : std::nullopt;
  return number ? static_cast<float>(*number) : 0.0f;
}

// The page's box `key`, its own or the nearest inherited from the page tree
// (an entry that is no four-number array counts as no box, as the engine
// takes it), normalised; nothing for no box or one without area.
std::optional<PdfRect> page_box(FieldTree& tree, const PdfValue& page, std::string_view key) {
  const PdfValue* node = &page;
  for (int level = 0; node && level <= kMaxPageTreeLevel; ++level) {
    if (const PdfValue* entry = node->find(key)) {
      const PdfValue* box = tree.array(entry);
      if (!box || box->items.size() != 4) return std::nullopt;
      const PdfRect rect = rect_between(float_at(tree, *box, 0), float_at(tree, *box, 1),
                                        float_at(tree, *box, 2), float_at(tree, *box, 3));
      if (!(rect.width() > 0) || !(rect.height() > 0)) return std::nullopt;
      return rect;
    }
    node = tree.dictionary(node->find("Parent"));
  }
  return std::nullopt;
}

// The lower left corner of the page's visible area as page_origin takes it
// for the engine's listing: the CropBox cut down to the MediaBox, both
// followed up the page tree.
PageOrigin origin_of(FieldTree& tree, const PdfValue& page) {
  const PdfRect media = page_box(tree, page, "MediaBox").value_or(PdfRect{0, 0, 612, 792});
  const auto crop = page_box(tree, page, "CropBox");
  if (!crop) return {media.left, media.bottom};
  const PdfRect visible{std::max(crop->left, media.left), std::max(crop->bottom, media.bottom),
                        std::min(crop->right, media.right), std::min(crop->top, media.top)};
  // Boxes that do not meet leave the engine an empty page at (0, 0).
  if (visible.left > visible.right || visible.bottom > visible.top) return {};
  return {visible.left, visible.bottom};
}

void place(FieldTree& tree, const Widget& widget, FormFieldInfo& field) {
  float l = 0, b = 0, r = 0, t = 0;
  if (const PdfValue* rect = tree.array(widget.dict->find("Rect")); rect && rect->items.size() == 4) {
    l = float_at(tree, *rect, 0), b = float_at(tree, *rect, 1), r = float_at(tree, *rect, 2);
    t = float_at(tree, *rect, 3);
  }
  const float left = std::min(l, r), right = std::max(l, r);
  const float bottom = std::min(b, t), top = std::max(b, t);
  field.page = widget.page;
  field.x = left - widget.origin.x;
  field.y = bottom - widget.origin.y;
  field.width = right - left;
  field.height = top - bottom;
}

// A text field's value: its /V text, the first of an array, or "".
std::optional<std::string> text_value(FieldTree& tree, const PdfValue* value) {
  if (value && value->kind == Kind::Array) {
    if (value->items.empty()) return std::string();
    value = tree.resolve(&value->items[0]);
  }
  return tree.text_of(value);
}

// Whether option value `option` is the field's value or one of its values.
bool option_selected(FieldTree& tree, const PdfValue* value, const std::string& option) {
  if (!value) return false;
  if (value->kind == Kind::Array) {
    for (const PdfValue& item : value->items) {
      if (item.kind == Kind::String && tree.text_of(&item) == option) return true;
    }
    return false;
  }
  return value->kind == Kind::String && tree.text_of(value) == option;
}

void read_choices(FieldTree& tree, const PdfValue* field_dict, FormFieldInfo& field) {
  if (tree.attribute(field_dict, "I")) return tree.give_up();
  const PdfValue* options = tree.array(tree.attribute(field_dict, "Opt"));
  if (!options) return;
  bool stream = false;
  const PdfValue* value = tree.attribute(field_dict, "V", &stream);
  if (stream) return tree.give_up();
  for (const PdfValue& item : options->items) {
    const PdfValue* option = tree.resolve(&item);
    const PdfValue* export_part = option;
    const PdfValue* label_part = option;
    if (option && option->kind == Kind::Array) {
      export_part = option->items.size() > 0 ? tree.resolve(&option->items[0]) : nullptr;
      label_part = option->items.size() > 1 ? tree.resolve(&option->items[1]) : nullptr;
    }
    auto text = [&](const PdfValue* part) {
      return part && part->kind == Kind::String ? tree.text_of(part).value_or("") : std::string();
    };
    std::string label = text(label_part);
    if (!field.value && option_selected(tree, value, text(export_part))) field.value = label;
    field.options.push_back(std::move(label));
  }
}

// The record the engine gives for `widget`: everything from the field of
// the widget's name; nothing when no field has that name.
std::optional<FormFieldInfo> describe(FieldTree& tree, const Widget& widget) {
  const std::string name = tree.full_name(widget.dict);
  const FieldTree::Field* field = name.empty() ? nullptr : tree.field_named(name);
  if (!field) return std::nullopt;
  FormFieldInfo info;
  place(tree, widget, info);
  info.name = name;
  const int flags = tree.field_flags(field->dict);
  if ((flags & kRadio) && (flags & kPushButton)) return tree.give_up_with<FormFieldInfo>();
  info.kind = kind_of(tree.bytes_of(tree.attribute(field->dict, "FT")), flags);
  set_flags(info, flags);
  switch (info.kind) {
    case FieldKind::Text: {
      if (flags & (field_flags::kRichText | kFileSelect)) return tree.give_up_with<FormFieldInfo>();
      bool stream = false;
      const PdfValue* value = tree.attribute(field->dict, "V", &stream);
      if (stream) return tree.give_up_with<FormFieldInfo>();
      info.value = text_value(tree, value);
      break;
    }
    case FieldKind::Checkbox:
    case FieldKind::Radio: {
      // Buttons answer through the widget's own control of the field.
      const FieldTree::Field* owner = tree.field_of_widget(widget.dict);
      if (owner != field) return tree.give_up_with<FormFieldInfo>();
      info.export_value = tree.export_value(*field, *widget.dict);
      const auto state = tree.state_text(*widget.dict);
      if (info.kind == FieldKind::Checkbox) {
        // Without a state, the engine compares the group's value with "Yes".
        if (!widget.dict->find("AS")) return tree.give_up_with<FormFieldInfo>();
        tree.state_bytes(*widget.dict);
        // A view of the optional's own string: value_or would make a temporary.
        std::string_view shown = state ? std::string_view(*state) : std::string_view();
        while (shown.starts_with('/')) shown.remove_prefix(1);
        info.value = !shown.empty() && shown != "Off" ? kCheckedValue : "";
        break;
      }
      const std::optional<std::string> group_value = tree.group_value(*field);
      const bool selected = tree.checked(*widget.dict) || (state && *state != "Off" && group_value == state);
      info.value = selected ? kCheckedValue : "";
      break;
    }
    case FieldKind::ComboBox:
    case FieldKind::ListBox: read_choices(tree, field->dict, info); break;
    default: break;
  }
  return info;
}

// How the listing takes a widget that is a field of its own (no parent, a
// type and a name): from its own dictionary, as long as no other widget
// listed shares its name.
enum class OwnReading { Field, NotAField, Engine };

struct OwnRecord {
  OwnReading reading = OwnReading::Engine;
  FormFieldInfo info;
};

OwnRecord read_own(FieldTree& tree, const Widget& widget) {
  const PdfValue& dict = *widget.dict;
  OwnRecord own;
  if (dict.find("Parent")) return own;
  const PdfValue* type = dict.find("FT");
  const PdfValue* name = dict.find("T");
  if (!type || !name) return {OwnReading::NotAField, {}};
  if (type->kind == Kind::Reference || name->kind == Kind::Reference) return tree.give_up(), own;
  if (type->kind != Kind::Name || name->kind != Kind::String) return own;
  const auto text = tree.text_of(name);
  if (!text) return own;
  if (text->empty()) return {OwnReading::NotAField, {}};
  int flags = 0;
  if (const PdfValue* written = dict.find("Ff")) {
    const auto number = written->number();
    if (!number || !(std::fabs(*number) < (1 << 24))) return own;
    flags = static_cast<int>(*number);
  }
  if ((flags & kRadio) && (flags & kPushButton)) return tree.give_up(), own;
  own.reading = OwnReading::Field;
  FormFieldInfo& info = own.info;
  place(tree, widget, info);
  info.name = *text;
  info.kind = kind_of(decoded_pdf_name(type->text), flags);
  set_flags(info, flags);
  return own;
}

// What the listing reads from a widget's own dictionary before asking the
// engine: a text field's /V text, a ticked check box's state. False when
// the engine's answer is needed.
bool own_value(FieldTree& tree, const PdfValue& dict, FormFieldInfo& info, int flags_rich) {
  if (info.kind == FieldKind::Text && !flags_rich) {
    const PdfValue* value = dict.find("V");
    if (value && value->kind == Kind::Reference) return tree.give_up(), false;
    if (!value || value->kind == Kind::Name) {
      info.value = std::string();
      return true;
    }
    if (value->kind == Kind::String) {
      info.value = tree.text_of(value);
      return true;
    }
    return false;
  }
  if (info.kind == FieldKind::Checkbox && !dict.find("Opt")) {
    const PdfValue* state = dict.find("AS");
    if (state && state->kind == Kind::Name) {
      auto text = tree.text_of(state);
      if (text && !text->empty() && *text != "Off") {
        info.value = kCheckedValue;
        info.export_value = std::move(text);
        return true;
      }
    }
  }
  return info.kind == FieldKind::PushButton || info.kind == FieldKind::Signature ||
         info.kind == FieldKind::Unknown;
}

// The document's pages in order, as the engine counts them, null for a
// page that is no dictionary (which the engine counts but cannot load);
// nothing for a tree with a cycle or too deep, or a root that is no
// dictionary.
bool collect_pages(FieldTree& tree, const PdfValue* node, int level, std::vector<const PdfValue*>& pages,
                   std::unordered_set<const PdfValue*>& visited) {
  const PdfValue* dict = tree.dictionary(node);
  if (!dict && level > 0) {
    pages.push_back(nullptr);
    return true;
  }
  if (!dict || level > kMaxPageTreeLevel || !visited.insert(dict).second) return false;
  const PdfValue* kids = tree.array(dict->find("Kids"));
  if (!kids) {
    pages.push_back(dict);
    return true;
  }
  for (const PdfValue& kid : kids->items) {
    if (!collect_pages(tree, &kid, level + 1, pages, visited)) return false;
  }
  return true;
}

// The document's pages, with the form's field tree loaded; nothing when
// the pages are not the engine's `page_count`.
std::optional<std::vector<const PdfValue*>> load_pages_and_fields(FieldTree& tree, const SavedPdf& file,
                                                                  std::uint32_t page_count) {
  const PdfValue* catalog = tree.dictionary(file.trailer().find("Root"));
  if (!catalog) return std::nullopt;
  std::vector<const PdfValue*> pages;
  std::unordered_set<const PdfValue*> visited;
  if (!collect_pages(tree, catalog->find("Pages"), 0, pages, visited) || pages.size() != page_count)
    return std::nullopt;
  if (const PdfValue* form = tree.dictionary(catalog->find("AcroForm"))) {
    if (const PdfValue* fields = tree.array(form->find("Fields"))) {
      for (const PdfValue& field : fields->items) tree.load(&field, 0);
    }
  }
  return pages;
}

// Whether the texts a text field may show of `key` (its own or inherited,
// as the field or the widget holds them) are all plain strings in the
// standard fonts; false for anything read otherwise.
bool plain_texts(FieldTree& tree, const PdfValue* dict, std::string_view key) {
  for (int level = 0; dict && level <= kMaxAttributeLevel; ++level) {
    if (const PdfValue* value = dict->find(key)) {
      if (value->kind == Kind::Reference) {
        bool stream = false;
        value = tree.resolve(value, &stream);
        if (stream) return false;
      }
      if (value && (value->kind == Kind::Name || value->kind == Kind::String)) {
        const auto text = pdf_text(tree.bytes_of(value));
        if (!text || !in_standard_fonts(*text)) return false;
      } else if (value && value->kind != Kind::Null) {
        return false;
      }
    }
    dict = tree.dictionary(dict->find("Parent"));
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::vector<FileWidget>>> widgets_from_file(std::span<const std::uint8_t> bytes,
                                                                      std::uint32_t page_count) {
  const auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  if (!file || file->trailer().find("Encrypt")) return std::nullopt;
  FieldTree tree(*file);
  const auto pages = load_pages_and_fields(tree, *file, page_count);
  if (!pages) return std::nullopt;
  std::vector<std::vector<FileWidget>> widgets(pages->size());
  for (std::size_t p = 0; p < pages->size(); ++p) {
    if (!(*pages)[p]) continue;  // a page that cannot be read has no widgets
    const PdfValue* annots = tree.array((*pages)[p]->find("Annots"));
    if (!annots) continue;
    // The engine takes the page's widgets that are in no field tree as fields of their own.
    for (const PdfValue& annot : annots->items) {
      if (const PdfValue* dict = tree.dictionary(&annot); dict && tree.is_widget(*dict)) tree.load(&annot, 0);
    }
    for (std::size_t i = 0; i < annots->items.size(); ++i) {
      const PdfValue* dict = tree.dictionary(&annots->items[i]);
      if (!dict || !tree.is_widget(*dict)) continue;
      FileWidget widget;
      widget.annotation = static_cast<int>(i);
      widget.name = tree.full_name(dict);
      widget.has_appearance = dict->find("AP") != nullptr;
      if (const FieldTree::Field* field = widget.name.empty() ? nullptr : tree.field_named(widget.name)) {
        widget.flags = tree.field_flags(field->dict);
        widget.kind = kind_of(tree.bytes_of(tree.attribute(field->dict, "FT")), widget.flags);
        widget.plain_text = true;
        for (const char* key : {"V", "RV", "DV"}) {
          widget.plain_text =
              widget.plain_text && plain_texts(tree, field->dict, key) && plain_texts(tree, dict, key);
        }
      }
      widgets[p].push_back(std::move(widget));
    }
    if (!tree.plain()) return std::nullopt;
  }
  return widgets;
}

std::optional<std::vector<FormFieldInfo>> list_fields_from_file(std::span<const std::uint8_t> bytes,
                                                                std::size_t most, std::uint32_t page_count) {
  const auto file = SavedPdf::read(bytes, CrossReferences::TablesAndStreams);
  if (!file || file->trailer().find("Encrypt")) return std::nullopt;
  FieldTree tree(*file);
  const auto loaded_pages = load_pages_and_fields(tree, *file, page_count);
  if (!loaded_pages) return std::nullopt;
  const std::vector<const PdfValue*>& pages = *loaded_pages;

  std::vector<FormFieldInfo> listed;
  std::vector<Widget> widgets;  // beside each record read from the widget's own dictionary
  std::vector<bool> own;
  for (std::uint32_t p = 0; p < pages.size() && listed.size() < most; ++p) {
    // A page that cannot be read lists nothing; the pages after it do.
    if (!pages[p]) continue;
    const PdfValue& page = *pages[p];
    const PdfValue* annots = tree.array(page.find("Annots"));
    if (!annots) continue;
    // The engine takes the page's widgets that are in no field tree as fields of their own.
    for (const PdfValue& annot : annots->items) {
      if (const PdfValue* dict = tree.dictionary(&annot); dict && tree.is_widget(*dict)) tree.load(&annot, 0);
    }
    const PageOrigin origin = origin_of(tree, page);
    for (const PdfValue& annot : annots->items) {
      if (listed.size() >= most) break;
      const PdfValue* dict = tree.dictionary(&annot);
      if (!dict) break;  // the engine stops at an entry it cannot open
      if (!tree.is_widget(*dict)) continue;
      const Widget widget{dict, p, origin};
      OwnRecord record = read_own(tree, widget);
      if (record.reading == OwnReading::NotAField) continue;
      std::optional<FormFieldInfo> info;
      bool from_own = false;
      if (record.reading == OwnReading::Field) {
        const PdfValue* ff = tree.resolve(dict->find("Ff"));
        const int flags = ff && ff->number() ? static_cast<int>(*ff->number()) : 0;
        from_own = own_value(tree, *dict, record.info, flags & field_flags::kRichText);
        if (from_own) info = std::move(record.info);
      }
      if (!from_own) info = describe(tree, widget);
      if (!tree.plain()) return std::nullopt;
      if (!info) continue;
      listed.push_back(std::move(*info));
      widgets.push_back(widget);
      own.push_back(from_own);
    }
  }
  // Widgets of one name are one field to the engine, which answers for all
  // of them from the first field of that name.
  std::unordered_map<std::string, int> uses;
  for (const FormFieldInfo& field : listed) ++uses[field.name];
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!own[i] || uses[listed[i].name] < 2) continue;
    if (auto info = describe(tree, widgets[i])) listed[i] = std::move(*info);
  }
  if (!tree.plain()) return std::nullopt;
  return listed;
}

}  // namespace tavorin::pdf
