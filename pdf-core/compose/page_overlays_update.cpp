// PageOverlays::append_to: the overlays written into a saved file as an
// incremental update, without the engine.
#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <variant>

#include "compose/covers_ahead.h"
#include "compose/left_originals.h"
#include "compose/overlay_font_objects.h"
#include "compose/page_overlays.h"
#include "compose/released_objects.h"
#include "compose/unused_resources.h"
#include "compose/update_object_text.h"
#include "files/saved_pdf_objects.h"
#include "text/pdf_number.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;
using Entries = std::vector<std::pair<std::string, std::string>>;  // name -> value text

constexpr int kMaxTreeDepth = 64;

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
  const std::string size =
      fmt::format("/Width {} /Height {} /BitsPerComponent 8 ", picture.width, picture.height);
  std::string mask;
  if (!opaque) {
    auto packed = deflated(alpha);
    if (!packed) return std::nullopt;
    const auto number = writer.new_object(stream_object(
        *packed, "/Type /XObject /Subtype /Image " + size + "/ColorSpace /DeviceGray /Filter /FlateDecode "));
    mask = fmt::format("/SMask {} ", reference(number));
  }
  auto packed = deflated(rgb);
  if (!packed) return std::nullopt;
  return writer.new_object(stream_object(*packed, "/Type /XObject /Subtype /Image " + size +
                                                      "/ColorSpace /DeviceRGB /Filter /FlateDecode " + mask));
}

// The names and objects of the resources the overlays use, made once for
// all pages, under names no overlaid page uses already.
struct AddedResources {
  Entries fonts, states, images;
  std::string font_name;
  std::map<std::uint8_t, std::string> state_names;
  std::map<const OverlayPicture*, std::string> image_names;
  std::map<const OverlayFont*, std::string> embedded_names;

  std::map<std::string, const Entries*> by_kind() const {
    return {{"Font", &fonts}, {"ExtGState", &states}, {"XObject", &images}};
  }
};

constexpr const char* kKinds[] = {"Font", "ExtGState", "XObject"};

}  // namespace

// One incremental update of a saved file carrying the overlays.
class PageOverlays::Update {
 public:
  Update(const PageOverlays& overlays, const CoverRewrites* covers, const SavedPdf& file,
         std::vector<SavedPage> pages, std::uint32_t next)
      : overlays_(overlays), covers_(covers), file_(file), pages_(std::move(pages)), writer_(next) {
    for (const auto& [index, items] : overlays_.pages_) page_items_[index] = &items;
    if (covers_) {
      for (const std::uint32_t index : covers_->pages()) page_items_.try_emplace(index, &kNoItems);
    }
  }

  Appended write(std::vector<std::uint8_t>& bytes, SaveCounter* counter) {
    Appended outcome;
    if (page_items_.rbegin()->first >= pages_.size() || !find_resources() || !add_resources()) return outcome;
    saved_state_ = reference(writer_.new_object(stream_object("q")));
    if (covers_) ahead_.emplace(*covers_, file_, covered_pages());
    for (const auto& [index, items] : page_items_) {
      if (!write_page(index, *items, outcome)) return outcome;
      if (counter) counter->reach(index + 1);
    }
    if (!outcome.unwritten_covers.empty() || !extend_kind_objects()) return outcome;
    if (covers_) {
      wipe_covered_streams(bytes);
      wipe_unreached_originals(bytes);
    }
    append_update(bytes, file_, writer_.objects());
    outcome.written = true;
    return outcome;
  }

 private:
  // Where each overlaid page's resources live, and every resource name in
  // use there.
  bool find_resources() {
    for (const auto& [index, items] : page_items_) {
      const SavedPage& page = pages_[index];
      ResourceHome& home = homes_[index];
      const PdfValue* resources = page.object.value.find("Resources");
      if (!resources && page.inherited_resources) resources = &*page.inherited_resources;
      if (resources && resources->kind == Kind::Reference) {
        home.shared = file_.object(resources->object);
        if (!home.shared || home.shared->is_stream || home.shared->value.kind != Kind::Dictionary)
          return false;
      } else if (resources && resources->kind != Kind::Dictionary) {
        return false;
      }
      home.dictionary = home.shared ? &home.shared->value : resources;
      if (!home.dictionary) continue;
      for (const char* kind : kKinds) {
        const PdfValue* found = home.dictionary->find(kind);
        if (!found) continue;
        const PdfValue* names = found;
        if (found->kind == Kind::Reference) {
          auto object = kind_objects_.find(found->object);
          if (object == kind_objects_.end()) {
            auto read = file_.object(found->object);
            if (!read || read->is_stream || read->value.kind != Kind::Dictionary) return false;
            object = kind_objects_.emplace(found->object, std::move(*read)).first;
          }
          names = &object->second.value;
        } else if (found->kind != Kind::Dictionary) {
          return false;
        }
        for (const auto& [name, value] : names->entries) taken_.insert(name);
      }
    }
    return true;
  }

  std::string free_name(const std::string& stem) {
    for (;; ++suffix_) {
      std::string name = suffix_ == 0 ? stem : fmt::format("{}{}", stem, suffix_);
      if (!taken_.contains(name)) return name;
    }
  }

  bool add_resources() {
    for (const auto& [index, items] : page_items_) {
      for (const Item& item : *items) {
        const auto* label = std::get_if<OverlayText>(&item);
        if (label && !label->font && added_.font_name.empty()) {
          added_.font_name = free_name("TvHelv");
          const auto font = writer_.new_object(
              "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>");
          added_.fonts.emplace_back(added_.font_name, reference(font));
        }
        if (label && label->font && !added_.embedded_names.contains(label->font.get())) {
          const auto font = write_overlay_font(
              *label->font, [&](std::string text) { return writer_.new_object(std::move(text)); });
          if (!font) return false;
          std::string name = free_name(fmt::format("TvFont{}", added_.embedded_names.size() + 1));
          added_.embedded_names.emplace(label->font.get(), name);
          added_.fonts.emplace_back(std::move(name), reference(*font));
        }
        const auto* shape = std::get_if<OverlayRectangle>(&item);
        if (shape && shape->alpha != 255 && !added_.state_names.contains(shape->alpha)) {
          std::string name = free_name(fmt::format("TvA{}", shape->alpha));
          const auto state = writer_.new_object(
              fmt::format("<</Type /ExtGState /ca {}>>", text::pdf_number(shape->alpha / 255.0f)));
          added_.state_names.emplace(shape->alpha, name);
          added_.states.emplace_back(std::move(name), reference(state));
        }
        const auto* image = std::get_if<OverlayImage>(&item);
        if (image && !added_.image_names.contains(image->picture.get())) {
          auto written = image_objects(writer_, *image->picture);
          if (!written) return false;
          std::string name = free_name(fmt::format("TvIm{}", added_.image_names.size() + 1));
          added_.image_names.emplace(image->picture.get(), name);
          added_.images.emplace_back(std::move(name), reference(*written));
        }
      }
    }
    return true;
  }

  // The overlay's operators, after restoring the state the page started in.
  std::string overlay_content(const std::vector<Item>& items, bool after_page_content) const {
    std::string content = after_page_content ? "Q\n" : "";
    for (const Item& item : items) {
      if (const auto* shape = std::get_if<OverlayRectangle>(&item)) {
        const PdfRect& r = shape->rect;
        content += "q ";
        if (shape->alpha != 255) content += fmt::format("/{} gs ", added_.state_names.at(shape->alpha));
        content += fmt::format("{} {} {} {} {} re f Q\n", colour(shape->color), text::pdf_number(r.left),
                               text::pdf_number(r.bottom), text::pdf_number(r.right - r.left),
                               text::pdf_number(r.top - r.bottom));
      } else if (const auto* label = std::get_if<OverlayText>(&item)) {
        const std::string& font =
            label->font ? added_.embedded_names.at(label->font.get()) : added_.font_name;
        content += fmt::format("q {} BT /{} {} Tf {} Tm {} Tj ET Q\n", colour(label->color), font,
                               text::pdf_number(label->size_pt), matrix_text(label->matrix),
                               hex_string(label->codes));
      } else {
        const OverlayImage& image = std::get<OverlayImage>(item);
        content += fmt::format("q {} cm /{} Do Q\n", matrix_text(image.matrix),
                               added_.image_names.at(image.picture.get()));
      }
    }
    return content;
  }

  // The references to each content stream the page draws now, in order;
  // nothing when its /Contents is not a stream, an array or missing.
  std::optional<std::vector<PdfValue>> content_references(const SavedPage& page) const {
    const PdfValue* old = page.object.value.find("Contents");
    if (old && old->kind == Kind::Reference) {
      auto object = file_.object(old->object);
      if (!object) return std::nullopt;
      if (object->is_stream) return std::vector<PdfValue>{*old};
      if (object->value.kind == Kind::Array) return object->value.items;
      return std::nullopt;
    }
    if (old && old->kind == Kind::Array) return old->items;
    if (old && old->kind != Kind::Null) return std::nullopt;
    return std::vector<PdfValue>{};
  }

  // The text of each content stream reference the page draws now, in order.
  std::optional<std::vector<std::string>> page_streams(const SavedPage& page) const {
    const auto references = content_references(page);
    if (!references) return std::nullopt;
    std::vector<std::string> streams;
    for (const PdfValue& item : *references) streams.emplace_back(file_.text_of(item));
    return streams;
  }

  // The content streams of covered pages that no other page draws: once the
  // update replaces them, their old bytes are wiped from the file, so the
  // words a cover took away do not stay in an earlier version of the file.
  void wipe_covered_streams(std::vector<std::uint8_t>& bytes) {
    std::map<std::uint32_t, bool> drawn_elsewhere;  // stream -> drawn by a page not covered here
    for (std::uint32_t index = 0; index < pages_.size(); ++index) {
      const bool covered = covers_->has(index);
      const auto references = content_references(pages_[index]);
      if (!references) continue;
      for (const PdfValue& item : *references) {
        if (item.kind != Kind::Reference) continue;
        drawn_elsewhere[item.object] = drawn_elsewhere[item.object] || !covered;
      }
    }
    for (const auto& [number, elsewhere] : drawn_elsewhere) {
      if (elsewhere) continue;
      const auto object = file_.object(number);
      if (!object || !object->is_stream) continue;
      const auto data = file_.stream_data(*object);
      if (!data || !writer_.rewrite(*object, stream_object(""))) continue;
      const std::size_t at = static_cast<std::size_t>(data->data() - bytes.data());
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + data->size()), std::uint8_t{' '});
    }
  }

  // A resources dictionary with the added names: kinds given inline or
  // missing are written in place, kinds given by reference are extended in
  // their own object afterwards.
  std::string extended_resources(const PdfValue* dictionary) {
    DictionaryText text = dictionary ? DictionaryText(file_, *dictionary) : DictionaryText(file_, PdfValue{});
    for (const auto& [kind, entries] : added_.by_kind()) {
      if (entries->empty()) continue;
      const PdfValue* found = dictionary ? dictionary->find(kind) : nullptr;
      if (found && found->kind == Kind::Reference) {
        kinds_to_extend_[found->object].insert(kind);
        continue;
      }
      DictionaryText names = found ? DictionaryText(file_, *found) : DictionaryText(file_, PdfValue{});
      for (const auto& [name, value] : *entries) names.set(name, value);
      text.set(kind, names.text());
    }
    return text.text();
  }

  CoveredPage covered_page(std::uint32_t index) const {
    const SavedPage& page = pages_[index];
    const PdfValue* resources = page.object.value.find("Resources");
    if (!resources && page.inherited_resources) resources = &*page.inherited_resources;
    return {index, &page.object.value, resources};
  }

  // The covered pages in the order they are written.
  std::vector<CoveredPage> covered_pages() const {
    std::vector<CoveredPage> out;
    for (const auto& [index, items] : page_items_) {
      if (covers_->has(index)) out.push_back(covered_page(index));
    }
    return out;
  }

  // The page's content cleared of what its covers took, as a new stream;
  // the copies of forms it draws instead of the originals go to `xobjects`.
  std::optional<std::vector<std::string>> covered_streams(std::uint32_t index, Appended& outcome,
                                                          Entries& xobjects, std::string& content_out) {
    auto prepared = ahead_ ? ahead_->take(index) : std::nullopt;
    if (!prepared) {
      prepared = prepare_cover(*covers_, file_, covered_page(index),
                               [&](std::string text) { return writer_.new_object(std::move(text)); });
    }
    auto& covered = prepared->covered;
    if (!covered) {
      outcome.unwritten_covers.insert(index);
      return std::vector<std::string>{};
    }
    for (auto& [name, number] : covered->xobjects) xobjects.emplace_back(std::move(name), reference(number));
    replaced_.insert(covered->replaced.begin(), covered->replaced.end());
    content_out = std::move(covered->content);
    if (!prepared->packed) return std::nullopt;
    return std::vector<std::string>{
        reference(writer_.new_object(stream_object(*prepared->packed, "/Filter /FlateDecode ")))};
  }

  // The page's own resources for its content `content`: `home`'s names
  // that content still uses, the added names and the page's own XObjects
  // `xobjects` (copies no other page draws), written into the page. The
  // originals the copies stand for are no longer named there.
  std::string own_resources(const ResourceHome& home, const Entries& xobjects, const std::string& content) {
    AddedNames added;
    for (const auto& [kind, entries] : added_.by_kind()) added[kind] = *entries;
    for (const auto& entry : xobjects) added["XObject"].push_back(entry);
    return resources_for(file_, home.dictionary, content, added);
  }

  // The originals that covered pages draw copies of, wiped from the file
  // (their bytes and their object) when nothing in the updated file reaches
  // them any more: what a cover took out of a form or a picture must not
  // stay in an earlier part of the file either.
  void wipe_unreached_originals(std::vector<std::uint8_t>& bytes) {
    if (replaced_.empty()) return;
    // Resources the covered pages shared name the originals no more where
    // no page drawing from them draws those.
    if (!left_holders_.empty()) {
      std::vector<DrawingPage> drawing;
      for (std::uint32_t index = 0; index < pages_.size(); ++index) {
        if (own_pages_.contains(index)) continue;
        const SavedPage& page = pages_[index];
        const PdfValue* resources = page.object.value.find("Resources");
        if (!resources && page.inherited_resources) resources = &*page.inherited_resources;
        drawing.push_back({&page.object.value, resources});
      }
      for (auto& [number, text] : holders_without_originals(file_, left_holders_, replaced_, drawing)) {
        if (const auto holder = file_.object(number)) writer_.rewrite(*holder, std::move(text));
      }
    }
    std::set<std::uint32_t> reached;
    std::vector<std::uint32_t> pending;
    const auto visit = [&](const auto& self, const PdfValue& value) -> void {
      if (value.kind == Kind::Reference) pending.push_back(value.object);
      for (const PdfValue& item : value.items) self(self, item);
      for (const auto& [key, item] : value.entries) self(self, item);
    };
    visit(visit, file_.trailer());
    while (!pending.empty()) {
      const std::uint32_t number = pending.back();
      pending.pop_back();
      if (!reached.insert(number).second) continue;
      const auto written = writer_.objects().find(number);
      if (written != writer_.objects().end()) {
        references_in_text(written->second.second, pending);
      } else if (const auto object = file_.object(number)) {
        visit(visit, object->value);
      }
    }
    for (const std::uint32_t number : replaced_) {
      if (reached.contains(number)) continue;
      const auto object = file_.object(number);
      if (!object || !object->is_stream) continue;
      const auto data = file_.stream_data(*object);
      if (!data || !writer_.rewrite(*object, stream_object(""))) continue;
      const std::size_t at = static_cast<std::size_t>(data->data() - bytes.data());
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + data->size()), std::uint8_t{' '});
    }
  }

  // The page's content streams between a saved graphics state and the
  // overlay, and the added resources where the page finds them.
  bool write_page(std::uint32_t index, const std::vector<Item>& items, Appended& outcome) {
    const SavedPage& page = pages_[index];
    Entries xobjects;
    std::string covered_content;
    const auto streams = covers_ && covers_->has(index)
                             ? covered_streams(index, outcome, xobjects, covered_content)
                             : page_streams(page);
    if (!streams) return false;
    if (!outcome.unwritten_covers.empty()) return true;  // nothing is written; the pages are only listed
    std::string contents = "[";
    if (!streams->empty()) {
      contents += saved_state_;
      for (const std::string& stream : *streams) contents += " " + stream;
      contents += " ";
    }
    contents += reference(writer_.new_object(stream_object(overlay_content(items, !streams->empty())))) + "]";

    DictionaryText text(file_, page.object.value);
    text.set("Contents", contents);
    const ResourceHome& home = homes_.at(index);
    if (!xobjects.empty()) {
      text.set("Resources", own_resources(home, xobjects, covered_content));
      own_pages_.insert(index);
      if (home.shared) left_holders_.emplace(home.shared->number, true);
      const PdfValue* named = home.dictionary ? home.dictionary->find("XObject") : nullptr;
      if (named && named->kind == Kind::Reference) left_holders_.emplace(named->object, false);
    } else if (home.shared) {
      if (shared_written_.insert(home.shared->number).second &&
          !writer_.rewrite(*home.shared, extended_resources(home.dictionary))) {
        return false;
      }
    } else {
      text.set("Resources", extended_resources(home.dictionary));
    }
    return writer_.rewrite(page.object, text.text());
  }

  bool extend_kind_objects() {
    const auto added = added_.by_kind();
    for (const auto& [number, kinds_listed] : kinds_to_extend_) {
      const PdfObject& object = kind_objects_.at(number);
      DictionaryText text(file_, object.value);
      for (const std::string& kind : kinds_listed) {
        for (const auto& [name, value] : *added.at(kind)) text.set(name, value);
      }
      if (!writer_.rewrite(object, text.text())) return false;
    }
    return true;
  }

  static inline const std::vector<Item> kNoItems;
  const PageOverlays& overlays_;
  const CoverRewrites* covers_;
  std::map<std::uint32_t, const std::vector<Item>*> page_items_;  // overlaid or covered pages
  const SavedPdf& file_;
  std::vector<SavedPage> pages_;
  UpdateWriter writer_;
  std::map<std::uint32_t, ResourceHome> homes_;
  std::map<std::uint32_t, PdfObject>
      kind_objects_;  // Font, ExtGState, XObject dictionaries given by reference
  std::map<std::uint32_t, std::set<std::string>> kinds_to_extend_;  // object -> the kinds it lists
  std::set<std::uint32_t> shared_written_;
  std::set<std::uint32_t> replaced_;            // originals covered pages draw copies of
  std::set<std::uint32_t> own_pages_;           // covered pages given resources of their own
  std::map<std::uint32_t, bool> left_holders_;  // resources (true) or XObject dictionaries they drew from
  std::set<std::string> taken_;
  int suffix_ = 0;
  AddedResources added_;
  std::string saved_state_;
  // The covered pages done ahead; last, so its workers stop before what they read goes.
  std::optional<CoversAhead> ahead_;
};

PageOverlays::Appended PageOverlays::append_to(std::vector<std::uint8_t>& bytes, std::uint64_t page_count,
                                               const CoverRewrites* covers, SaveCounter* counter) const {
  if (covers && covers->empty()) covers = nullptr;
  if (pages_.empty() && !covers) return {.written = true};
  const auto file = SavedPdf::read(bytes);
  if (!file || file->trailer().find("Encrypt")) return {};
  const PdfValue* size = file->trailer().find("Size");
  const auto next = size ? size->number() : std::nullopt;
  if (!next || *next < 1 || *next > 8'000'000) return {};
  auto pages = read_pages(*file);
  if (!pages || pages->size() != page_count) return {};
  Update update(*this, covers, *file, std::move(*pages), static_cast<std::uint32_t>(*next));
  return update.write(bytes, counter);
}

}  // namespace tavorin::pdf
