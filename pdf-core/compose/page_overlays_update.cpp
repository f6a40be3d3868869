// PageOverlays::append_to: the overlays written into a saved file as an
// incremental update, without the engine.
#include <fmt/format.h>

#include <zlib.h>

#include <set>
#include <variant>

#include "compose/page_overlays.h"
#include "files/saved_pdf_objects.h"
#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
using Entries = std::vector<std::pair<std::string, std::string>>;  // name -> value text

constexpr int kMaxTreeDepth = 64;

std::string colour(RgbColor c) {
  return fmt::format("{} {} {} rg", text::pdf_number(c.red / 255.0f), text::pdf_number(c.green / 255.0f),
                     text::pdf_number(c.blue / 255.0f));
}

std::string hex_string(std::string_view bytes) {
  std::string out = "<";
  for (const char c : bytes) out += fmt::format("{:02X}", static_cast<unsigned char>(c));
  return out + ">";
}

std::string stream_object(std::string_view data, std::string_view entries = "") {
  return fmt::format("<<{}/Length {}>>\nstream\n{}\nendstream", entries, data.size(), data);
}

std::string matrix_text(const TextMatrix& m) {
  return fmt::format("{} {} {} {} {} {}", text::pdf_number(m[0]), text::pdf_number(m[1]), text::pdf_number(m[2]),
                     text::pdf_number(m[3]), text::pdf_number(m[4]), text::pdf_number(m[5]));
}

std::optional<std::string> deflated(std::span<const std::uint8_t> data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), static_cast<uLong>(data.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// A page of the saved file and where its resources come from.
struct SavedPage {
  PdfObject object;
  std::optional<PdfValue> inherited_resources;  // from an ancestor, when the page has none
};

// The pages of the saved file in order, or nothing when the tree is not a
// plain tree of dictionaries.
std::optional<std::vector<SavedPage>> read_pages(const SavedPdf& file) {
  const PdfValue* root = file.trailer().find("Root");
  if (!root || root->kind != Kind::Reference) return std::nullopt;
  const auto catalog = file.object(root->object);
  if (!catalog || catalog->value.kind != Kind::Dictionary) return std::nullopt;
  const PdfValue* pages = catalog->value.find("Pages");
  if (!pages || pages->kind != Kind::Reference) return std::nullopt;

  struct Pending {
    std::uint32_t number;
    std::optional<PdfValue> resources;
    int depth;
  };
  std::vector<SavedPage> out;
  std::set<std::uint32_t> seen;
  std::vector<Pending> stack{{pages->object, std::nullopt, 0}};
  while (!stack.empty()) {
    Pending next = std::move(stack.back());
    stack.pop_back();
    if (next.depth > kMaxTreeDepth || !seen.insert(next.number).second) return std::nullopt;
    auto node = file.object(next.number);
    if (!node || node->is_stream || node->value.kind != Kind::Dictionary) return std::nullopt;
    std::optional<PdfValue> resources = next.resources;
    if (const PdfValue* own = node->value.find("Resources"); own && own->kind != Kind::Null) resources = *own;
    const PdfValue* kids = node->value.find("Kids");
    const PdfValue* type = node->value.find("Type");
    if (type && type->kind == Kind::Name && type->text == "Page") {
      const bool has_own = node->value.find("Resources") != nullptr;
      out.push_back(SavedPage{std::move(*node), has_own ? std::nullopt : resources});
      continue;
    }
    if (!kids || kids->kind != Kind::Array) return std::nullopt;
    for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid) {
      if (kid->kind != Kind::Reference) return std::nullopt;
      stack.push_back({kid->object, resources, next.depth + 1});
    }
  }
  return out;
}

// Where a page's resources are: a dictionary written inside the page (or
// inherited from the tree), or an object of its own that pages share.
struct ResourceHome {
  const PdfValue* dictionary = nullptr;  // null: the page has no resources at all
  std::optional<PdfObject> shared;       // the dictionary is this object (shared by pages)
};

class UpdateWriter {
 public:
  explicit UpdateWriter(std::uint32_t next_number) : next_(next_number) {}

  std::uint32_t new_object(std::string text) {
    const std::uint32_t number = next_++;
    objects_[number] = {0, std::move(text)};
    return number;
  }

  // Writes `number` anew; false when it was written already (an object
  // playing two parts, which this writer does not untangle).
  bool rewrite(const PdfObject& object, std::string text) {
    return objects_.emplace(object.number, std::pair{object.generation, std::move(text)}).second;
  }

  const std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>& objects() const { return objects_; }

 private:
  std::uint32_t next_;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> objects_;
};

std::string reference(std::uint32_t number) { return fmt::format("{} 0 R", number); }

// A picture as an RGB image with its alpha as a soft mask (none when every
// pixel is opaque), both compressed. Answers the image's object number.
std::optional<std::uint32_t> image_objects(UpdateWriter& writer, const OverlayPicture& picture) {
  const std::size_t pixels = std::size_t{picture.width} * picture.height;
  if (picture.width == 0 || picture.height == 0 || picture.rgba.size() / 4 < pixels) return std::nullopt;
  std::vector<std::uint8_t> rgb(pixels * 3), alpha(pixels);
  bool opaque = true;
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[i * 3] = picture.rgba[i * 4];
    rgb[i * 3 + 1] = picture.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = picture.rgba[i * 4 + 2];
    alpha[i] = picture.rgba[i * 4 + 3];
    opaque = opaque && alpha[i] == 255;
  }
  const std::string size = fmt::format("/Width {} /Height {} /BitsPerComponent 8 ", picture.width, picture.height);
  std::string mask;
  if (!opaque) {
    auto packed = deflated(alpha);
    if (!packed) return std::nullopt;
    const auto number = writer.new_object(
        stream_object(*packed, "/Type /XObject /Subtype /Image " + size + "/ColorSpace /DeviceGray /Filter /FlateDecode "));
    mask = fmt::format("/SMask {} ", reference(number));
  }
  auto packed = deflated(rgb);
  if (!packed) return std::nullopt;
  return writer.new_object(stream_object(
      *packed, "/Type /XObject /Subtype /Image " + size + "/ColorSpace /DeviceRGB /Filter /FlateDecode " + mask));
}

}  // namespace

bool PageOverlays::append_to(std::vector<std::uint8_t>& bytes, std::uint64_t page_count) const {
  if (pages_.empty()) return true;
  const auto file = SavedPdf::read(bytes);
  if (!file || file->trailer().find("Encrypt")) return false;
  const PdfValue* size = file->trailer().find("Size");
  const auto next = size ? size->number() : std::nullopt;
  if (!next || *next < 1 || *next > 8'000'000) return false;
  auto pages = read_pages(*file);
  if (!pages || pages->size() != page_count || pages_.rbegin()->first >= page_count) return false;

  // Where each overlaid page's resources live, and every resource name
  // already in use there, so the names added clash with none.
  std::set<std::string> taken;
  std::map<std::uint32_t, ResourceHome> homes;
  std::map<std::uint32_t, PdfObject> kind_objects;  // Font, ExtGState, XObject dictionaries given by reference
  const char* kinds[] = {"Font", "ExtGState", "XObject"};
  for (const auto& [index, items] : pages_) {
    const SavedPage& page = (*pages)[index];
    ResourceHome& home = homes[index];
    const PdfValue* resources = page.object.value.find("Resources");
    if (!resources && page.inherited_resources) resources = &*page.inherited_resources;
    if (resources && resources->kind == Kind::Reference) {
      home.shared = file->object(resources->object);
      if (!home.shared || home.shared->is_stream || home.shared->value.kind != Kind::Dictionary) return false;
    } else if (resources && resources->kind != Kind::Dictionary) {
      return false;
    }
    home.dictionary = home.shared ? &home.shared->value : resources;
    if (home.dictionary) {
      for (const char* kind : kinds) {
        const PdfValue* found = home.dictionary->find(kind);
        if (!found) continue;
        const PdfValue* names = found;
        if (found->kind == Kind::Reference) {
          auto object = kind_objects.find(found->object);
          if (object == kind_objects.end()) {
            auto read = file->object(found->object);
            if (!read || read->is_stream || read->value.kind != Kind::Dictionary) return false;
            object = kind_objects.emplace(found->object, std::move(*read)).first;
          }
          names = &object->second.value;
        } else if (found->kind != Kind::Dictionary) {
          return false;
        }
        for (const auto& [name, value] : names->entries) taken.insert(name);
      }
    }
  }
  int suffix = 0;
  auto free_name = [&](const std::string& stem) {
    for (;; ++suffix) {
      const std::string name = suffix == 0 ? stem : fmt::format("{}{}", stem, suffix);
      if (!taken.contains(name)) return name;
    }
  };

  UpdateWriter writer(static_cast<std::uint32_t>(*next));
  // The resources the overlays use, made once for all pages.
  Entries fonts, states, images;
  std::string font_name;
  std::map<std::uint8_t, std::string> state_names;
  std::map<const OverlayPicture*, std::string> image_names;
  for (const auto& [index, items] : pages_) {
    for (const Item& item : items) {
      if (std::holds_alternative<OverlayText>(item) && font_name.empty()) {
        font_name = free_name("TvHelv");
        const auto font = writer.new_object(
            "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>");
        fonts.emplace_back(font_name, reference(font));
      }
      const auto* shape = std::get_if<OverlayRectangle>(&item);
      if (shape && shape->alpha != 255 && !state_names.contains(shape->alpha)) {
        const std::string name = free_name(fmt::format("TvA{}", shape->alpha));
        const auto state = writer.new_object(
            fmt::format("<</Type /ExtGState /ca {}>>", text::pdf_number(shape->alpha / 255.0f)));
        state_names.emplace(shape->alpha, name);
        states.emplace_back(name, reference(state));
      }
      const auto* image = std::get_if<OverlayImage>(&item);
      if (image && !image_names.contains(image->picture.get())) {
        auto written = image_objects(writer, *image->picture);
        if (!written) return false;
        const std::string name = free_name(fmt::format("TvIm{}", image_names.size() + 1));
        image_names.emplace(image->picture.get(), name);
        images.emplace_back(name, reference(*written));
      }
    }
  }
  const std::map<std::string, const Entries*> added{
      {"Font", &fonts}, {"ExtGState", &states}, {"XObject", &images}};

  // A resources dictionary with the added names: kinds given inline or
  // missing are written in place, kinds given by reference are written
  // into their own object (once, below).
  std::map<std::uint32_t, std::set<std::string>> kinds_to_extend;  // object -> the kinds it lists
  auto extended_resources = [&](const PdfValue* dictionary) {
    DictionaryText text = dictionary ? DictionaryText(*file, *dictionary) : DictionaryText(*file, PdfValue{});
    for (const auto& [kind, entries] : added) {
      if (entries->empty()) continue;
      const PdfValue* found = dictionary ? dictionary->find(kind) : nullptr;
      if (found && found->kind == Kind::Reference) {
        kinds_to_extend[found->object].insert(kind);
        continue;
      }
      DictionaryText names = found ? DictionaryText(*file, *found) : DictionaryText(*file, PdfValue{});
      for (const auto& [name, value] : *entries) names.set(name, value);
      text.set(kind, names.text());
    }
    return text.text();
  };

  const std::string saved_state = reference(writer.new_object(stream_object("q")));
  std::set<std::uint32_t> shared_written;
  for (const auto& [index, items] : pages_) {
    const SavedPage& page = (*pages)[index];
    // The page's content streams between a saved graphics state and the overlay.
    const PdfValue* old = page.object.value.find("Contents");
    std::vector<const PdfValue*> streams;
    std::optional<PdfObject> array_object;
    if (old && old->kind == Kind::Reference) {
      array_object = file->object(old->object);
      if (!array_object) return false;
      if (!array_object->is_stream) {
        if (array_object->value.kind != Kind::Array) return false;
        for (const PdfValue& item : array_object->value.items) streams.push_back(&item);
      } else {
        streams.push_back(old);
      }
    } else if (old && old->kind == Kind::Array) {
      for (const PdfValue& item : old->items) streams.push_back(&item);
    } else if (old && old->kind != Kind::Null) {
      return false;
    }

    std::string content = streams.empty() ? "" : "Q\n";  // back to the page's own starting state
    for (const Item& item : items) {
      if (const auto* shape = std::get_if<OverlayRectangle>(&item)) {
        const PdfRect& r = shape->rect;
        content += "q ";
        if (shape->alpha != 255) content += fmt::format("/{} gs ", state_names.at(shape->alpha));
        content += fmt::format("{} {} {} {} {} re f Q\n", colour(shape->color), text::pdf_number(r.left),
                               text::pdf_number(r.bottom), text::pdf_number(r.right - r.left),
                               text::pdf_number(r.top - r.bottom));
      } else if (const auto* label = std::get_if<OverlayText>(&item)) {
        content += fmt::format("q {} BT /{} {} Tf {} Tm {} Tj ET Q\n", colour(label->color), font_name,
                               text::pdf_number(label->size_pt), matrix_text(label->matrix),
                               hex_string(label->win_ansi));
      } else {
        const OverlayImage& image = std::get<OverlayImage>(item);
        content += fmt::format("q {} cm /{} Do Q\n", matrix_text(image.matrix),
                               image_names.at(image.picture.get()));
      }
    }
    std::string contents = "[";
    if (!streams.empty()) {
      contents += saved_state;
      for (const PdfValue* stream : streams) contents += fmt::format(" {}", file->text_of(*stream));
      contents += " ";
    }
    contents += reference(writer.new_object(stream_object(content))) + "]";

    DictionaryText text(*file, page.object.value);
    text.set("Contents", contents);
    const ResourceHome& home = homes.at(index);
    if (home.shared) {
      if (shared_written.insert(home.shared->number).second &&
          !writer.rewrite(*home.shared, extended_resources(home.dictionary))) {
        return false;
      }
    } else {
      text.set("Resources", extended_resources(home.dictionary));
    }
    if (!writer.rewrite(page.object, text.text())) return false;
  }
  for (const auto& [number, kinds_listed] : kinds_to_extend) {
    const PdfObject& object = kind_objects.at(number);
    DictionaryText text(*file, object.value);
    for (const std::string& kind : kinds_listed) {
      for (const auto& [name, value] : *added.at(kind)) text.set(name, value);
    }
    if (!writer.rewrite(object, text.text())) return false;
  }
  append_update(bytes, *file, writer.objects());
  return true;
}

}  // namespace tavorin::pdf
