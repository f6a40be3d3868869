#include "compose/dangling_bookmarks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

namespace {

constexpr std::size_t kMaxBookmarks = 50000;
constexpr int kMaxDepth = 64;

class EngineWalk {
 public:
  EngineWalk(const LoadedDocument& document) : api_(document.api()), document_(document.handle()) {}

  // Appends the children of `parent` (null: the top level); answers how many.
  std::uint32_t visit_children(FPDF_BOOKMARK parent, int depth) {
    std::uint32_t count = 0;
    if (depth > kMaxDepth) {
      walk_.complete = false;
      return 0;
    }
    for (FPDF_BOOKMARK child = api_.FPDFBookmark_GetFirstChild(document_, parent); child && walk_.complete;
         child = api_.FPDFBookmark_GetNextSibling(document_, child)) {
      if (seen_.size() >= kMaxBookmarks || !seen_.insert(child).second) {
        walk_.complete = false;
        break;
      }
      ++count;
      const std::size_t at = walk_.child_counts.size();
      walk_.child_counts.push_back(0);
      // The destination of the bookmark or of its go-to action.
      FPDF_DEST dest = api_.FPDFBookmark_GetDest(document_, child);
      walk_.dangling.push_back(dest && api_.FPDFDest_GetDestPageIndex(document_, dest) < 0);
      walk_.child_counts[at] = visit_children(child, depth + 1);
    }
    return count;
  }

  BookmarkWalk take() { return std::move(walk_); }

 private:
  const PdfiumApi& api_;
  FPDF_DOCUMENT document_;
  BookmarkWalk walk_;
  std::unordered_set<FPDF_BOOKMARK> seen_;
};

// An outline entry (or the outline itself) read from the saved file.
struct Node {
  PdfObject object;
  std::vector<std::size_t> children;  // indices into the node list
  bool dangling = false;
  bool kept = true;
  std::vector<std::size_t> kept_children;
  std::int64_t shown = 0;  // bookmarks shown below this one when it is open
};

class FileOutline {
 public:
  explicit FileOutline(const SavedPdf& file) : file_(file) {}

  // Reads the outline below the catalog; false when it is not made of
  // indirect dictionaries linked by /First and /Next without loops.
  bool read() {
    const PdfValue* root_ref = file_.trailer().find("Root");
    if (!root_ref || root_ref->kind != PdfValue::Kind::Reference) return false;
    auto catalog = file_.object(root_ref->object);
    if (!catalog || catalog->value.kind != PdfValue::Kind::Dictionary) return false;
    const PdfValue* outlines = catalog->value.find("Outlines");
    if (!outlines || outlines->kind != PdfValue::Kind::Reference) return false;
    return add(outlines->object) && read_children(0, 0);
  }

  std::vector<Node>& nodes() { return nodes_; }

 private:
  bool add(std::uint32_t number) {
    if (!seen_.insert(number).second || nodes_.size() > kMaxBookmarks) return false;
    auto object = file_.object(number);
    if (!object || object->is_stream || object->value.kind != PdfValue::Kind::Dictionary) return false;
    nodes_.push_back(Node{std::move(*object), {}, false, true, {}, 0});
    return true;
  }

  bool read_children(std::size_t parent, int depth) {
    if (depth > kMaxDepth) return false;
    const PdfValue* link = nodes_[parent].object.value.find("First");
    while (link) {
      if (link->kind != PdfValue::Kind::Reference || !add(link->object)) return false;
      const std::size_t child = nodes_.size() - 1;
      nodes_[parent].children.push_back(child);
      if (!read_children(child, depth + 1)) return false;
      link = nodes_[child].object.value.find("Next");
    }
    return true;
  }

  const SavedPdf& file_;
  std::vector<Node> nodes_;
  std::set<std::uint32_t> seen_;
};

// Whether the file's outline (nodes after the root, in order) has the
// engine's shape, and marks the dangling ones.
bool match_walk(std::vector<Node>& nodes, const BookmarkWalk& walk) {
  if (nodes.size() != walk.child_counts.size() + 1) return false;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    if (nodes[i].children.size() != walk.child_counts[i - 1]) return false;
    nodes[i].dangling = walk.dangling[i - 1];
  }
  return true;
}

bool is_open(const Node& node) {
  const PdfValue* count = node.object.value.find("Count");
  const auto value = count ? count->number() : std::nullopt;
  return value && *value > 0;
}

// Decides what stays, bottom up; answers whether `index` stays.
bool settle(std::vector<Node>& nodes, std::size_t index) {
  Node& node = nodes[index];
  for (std::size_t child : node.children) {
    if (settle(nodes, child)) node.kept_children.push_back(child);
  }
  node.kept = index == 0 || !node.dangling || !node.kept_children.empty();
  node.shown = 0;
  for (std::size_t child : node.kept_children) {
    node.shown += 1 + (is_open(nodes[child]) ? nodes[child].shown : 0);
  }
  return node.kept;
}

std::string reference_text(const Node& node) {
  return fmt::format("{} {} R", node.object.number, node.object.generation);
}

// A dictionary being written anew, that knows whether it changed.
class Rewrite {
 public:
  Rewrite(const SavedPdf& file, const PdfValue& dictionary) : old_(dictionary), text_(file, dictionary) {}

  void link(std::string_view key, const Node* target) {
    const PdfValue* old = old_.find(key);
    if (!target) {
      remove(key);
    } else if (!old || old->kind != PdfValue::Kind::Reference || old->object != target->object.number) {
      set(key, reference_text(*target));
    }
  }

  void number(std::string_view key, std::int64_t value) {
    const PdfValue* old = old_.find(key);
    const auto number = old ? old->number() : std::nullopt;
    if (!number || *number != static_cast<double>(value)) set(key, std::to_string(value));
  }

  void remove(std::string_view key) {
    if (!old_.find(key)) return;
    text_.remove(key);
    changed_ = true;
  }

  bool changed() const { return changed_; }
  std::string text() const { return text_.text(); }

 private:
  void set(std::string_view key, std::string value) {
    text_.set(key, std::move(value));
    changed_ = true;
  }

  const PdfValue& old_;
  DictionaryText text_;
  bool changed_ = false;
};

// The new text of a node that stays, given its neighbours among the
// children that stay; nothing when it does not change.
std::optional<std::string> rewritten(const SavedPdf& file, const std::vector<Node>& nodes, std::size_t index,
                                     const Node* previous, const Node* next) {
  const Node& node = nodes[index];
  Rewrite rewrite(file, node.object.value);
  if (node.dangling) {
    // Its destination goes; a go-to action only when it was the destination.
    rewrite.remove(node.object.value.find("Dest") ? "Dest" : "A");
  }
  const auto& kept = node.kept_children;
  rewrite.link("First", kept.empty() ? nullptr : &nodes[kept.front()]);
  rewrite.link("Last", kept.empty() ? nullptr : &nodes[kept.back()]);
  if (index != 0) {
    rewrite.link("Prev", previous);
    rewrite.link("Next", next);
  }
  // The outline's count is the number of bookmarks shown; a bookmark's is
  // that of its open descendants, negative while it is closed. Counts are
  // corrected where the file has them; a bookmark left without children has none.
  if (node.object.value.find("Count")) {
    if (index == 0) {
      rewrite.number("Count", node.shown);
    } else if (kept.empty()) {
      if (!node.children.empty()) rewrite.remove("Count");
    } else {
      rewrite.number("Count", is_open(node) ? node.shown : -node.shown);
    }
  }
  if (!rewrite.changed()) return std::nullopt;
  return rewrite.text();
}

}  // namespace

bool BookmarkWalk::has_dangling() const {
  return std::find(dangling.begin(), dangling.end(), true) != dangling.end();
}

BookmarkWalk walk_bookmarks(const PdfiumLock&, const LoadedDocument& document) {
  EngineWalk walk(document);
  walk.visit_children(nullptr, 0);
  return walk.take();
}

bool drop_dangling_bookmarks(std::vector<std::uint8_t>& bytes, const BookmarkWalk& walk) {
  if (!walk.complete || !walk.has_dangling()) return false;
  const auto file = SavedPdf::read(bytes);
  if (!file) return false;
  FileOutline outline(*file);
  if (!outline.read()) return false;
  std::vector<Node>& nodes = outline.nodes();
  if (!match_walk(nodes, walk)) return false;
  settle(nodes, 0);

  std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> updates;
  auto note = [&](std::size_t index, const Node* previous, const Node* next) {
    if (auto text = rewritten(*file, nodes, index, previous, next)) {
      updates[nodes[index].object.number] = {nodes[index].object.generation, std::move(*text)};
    }
  };
  // Every node that stays is a child that stays of one parent that stays.
  note(0, nullptr, nullptr);
  for (const Node& parent : nodes) {
    if (!parent.kept) continue;
    const auto& kept = parent.kept_children;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      note(kept[k], k > 0 ? &nodes[kept[k - 1]] : nullptr,
           k + 1 < kept.size() ? &nodes[kept[k + 1]] : nullptr);
    }
  }
  if (updates.empty()) return false;
  append_update(bytes, *file, updates);
  return true;
}

}  // namespace tavorin::pdf
