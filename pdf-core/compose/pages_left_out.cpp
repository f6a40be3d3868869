#include "compose/pages_left_out.h"

#include <optional>
#include <vector>

#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>

namespace tavorin::pdf {

namespace {

constexpr int kDeepestElement = 256;
constexpr std::size_t kMostBeads = 1'000'000;

bool is_gone(QPDFObjectHandle object, const std::set<QPDFObjGen>& gone) {
  return object.isIndirect() && gone.contains(object.getObjGen());
}

// A named destination worth keeping: one to a page that stays. One whose
// page is null already led nowhere before.
bool leads_nowhere(QPDFObjectHandle dest, const std::set<QPDFObjGen>& gone) {
  if (dest.isDictionary()) dest = dest.getKey("/D");
  return dest.isArray() && dest.getArrayNItems() > 0 &&
         (dest.getArrayItem(0).isNull() || is_gone(dest.getArrayItem(0), gone));
}

// Named destinations in the old style: a dictionary of the catalog.
void prune_dests_dictionary(QPDFObjectHandle dests, const std::set<QPDFObjGen>& gone) {
  if (!dests.isDictionary()) return;
  std::vector<std::string> going;
  for (const auto& [name, dest] : dests.ditems()) {
    if (leads_nowhere(dest, gone)) going.push_back(name);
  }
  for (const std::string& name : going) dests.removeKey(name);
}

// The /Dests name tree of the catalog's /Names, written anew without the
// destinations of pages that went when there were any.
void prune_dests_tree(QPDF& file, QPDFObjectHandle names, const std::set<QPDFObjGen>& gone) {
  if (!names.isDictionary()) return;
  QPDFObjectHandle tree = names.getKey("/Dests");
  if (!tree.isDictionary()) return;
  std::vector<std::pair<std::string, QPDFObjectHandle>> staying;
  bool pruned = false;
  for (const auto& [name, dest] : QPDFNameTreeObjectHelper(tree, file)) {
    if (leads_nowhere(dest, gone)) {
      pruned = true;
    } else {
      staying.emplace_back(name, dest);
    }
  }
  if (!pruned) return;
  QPDFNameTreeObjectHelper rebuilt = QPDFNameTreeObjectHelper::newEmpty(file);
  for (const auto& [name, dest] : staying) rebuilt.insert(name, dest);
  names.replaceKey("/Dests", rebuilt.getObjectHandle());
}

// Article threads: the beads on pages that went leave their chain.
void prune_threads(QPDFObjectHandle catalog, const std::set<QPDFObjGen>& gone) {
  QPDFObjectHandle threads = catalog.getKey("/Threads");
  if (!threads.isArray()) return;
  std::vector<QPDFObjectHandle> staying_threads;
  for (QPDFObjectHandle thread : threads.aitems()) {
    if (!thread.isDictionary()) continue;
    QPDFObjectHandle first = thread.getKey("/F");
    std::vector<QPDFObjectHandle> beads, staying;
    std::set<QPDFObjGen> seen;
    bool changed = false;
    for (QPDFObjectHandle bead = first; bead.isDictionary() && beads.size() < kMostBeads;
         bead = bead.getKey("/N")) {
      if (bead.isIndirect() && !seen.insert(bead.getObjGen()).second) break;
      beads.push_back(bead);
      if (is_gone(bead.getKey("/P"), gone)) {
        changed = true;
      } else {
        staying.push_back(bead);
      }
    }
    if (!changed) {
      staying_threads.push_back(thread);
      continue;
    }
    if (staying.empty()) continue;
    for (std::size_t i = 0; i < staying.size(); ++i) {
      staying[i].replaceKey("/N", staying[(i + 1) % staying.size()]);
      staying[i].replaceKey("/V", staying[(i + staying.size() - 1) % staying.size()]);
    }
    staying.front().replaceKey("/T", thread);
    thread.replaceKey("/F", staying.front());
    staying_threads.push_back(thread);
  }
  if (staying_threads.size() != static_cast<std::size_t>(threads.getArrayNItems())) {
    catalog.replaceKey("/Threads", QPDFObjectHandle::newArray(staying_threads));
  }
}

// The logical structure: an element whose content was all on pages that
// went goes, and so do its entries in the parent tree and the ID tree.
class StructurePruning {
 public:
  StructurePruning(QPDF& file, const std::set<QPDFObjGen>& gone) : file_(file), gone_(gone) {}

  void run(QPDFObjectHandle root) {
    if (!root.isDictionary()) return;
    QPDFObjectHandle kids = root.getKey("/K");
    if (kids.isNull()) return;
    std::optional<QPDFObjectHandle> staying = kid(kids, QPDFObjectHandle::newNull(), 0);
    if (!staying) {
      root.removeKey("/K");
    } else if (!staying->isSameObjectAs(kids)) {
      root.replaceKey("/K", *staying);
    }
    if (dropped_.empty()) return;
    prune_parent_tree(root);
    prune_id_tree(root);
  }

 private:
  // What stays of a /K entry (an element, a marked-content number, a
  // marked-content or object reference, or an array of them) whose page,
  // unless it names its own, is `page`; nothing when all of it went.
  std::optional<QPDFObjectHandle> kid(QPDFObjectHandle item, QPDFObjectHandle page, int depth) {
    if (item.isInteger()) {
      if (is_gone(page, gone_)) return std::nullopt;
      return item;
    }
    if (item.isArray()) {
      std::vector<QPDFObjectHandle> staying;
      bool changed = false;
      for (QPDFObjectHandle entry : item.aitems()) {
        std::optional<QPDFObjectHandle> kept = kid(entry, page, depth);
        if (kept) staying.push_back(*kept);
        changed = changed || !kept;
      }
      if (staying.empty() && item.getArrayNItems() > 0) return std::nullopt;
      if (!changed) return item;
      return QPDFObjectHandle::newArray(staying);
    }
    if (!item.isDictionary()) return item;
    if (item.isIndirect() && !visited_.insert(item.getObjGen()).second) return item;
    // A page that went is null now, which hasKey would not see.
    QPDFObjectHandle named = item.getKey("/Pg");
    QPDFObjectHandle own_page = named.isIndirect() || !named.isNull() ? named : page;
    QPDFObjectHandle type = item.getKey("/Type");
    if (type.isNameAndEquals("/MCR") || type.isNameAndEquals("/OBJR")) {
      if (is_gone(own_page, gone_) || is_gone(item.getKey("/Obj"), gone_)) return std::nullopt;
      return item;
    }
    // A structure element.
    QPDFObjectHandle kids = item.getKey("/K");
    bool stays = !is_gone(own_page, gone_);
    if (!kids.isNull() && depth < kDeepestElement) {
      std::optional<QPDFObjectHandle> staying = kid(kids, own_page, depth + 1);
      const bool had_content = !kids.isArray() || kids.getArrayNItems() > 0;
      stays = staying.has_value() || !had_content;
      if (staying && !staying->isSameObjectAs(kids)) item.replaceKey("/K", *staying);
      if (stays && is_gone(own_page, gone_)) item.removeKey("/Pg");
    }
    if (stays) return item;
    if (item.isIndirect()) dropped_.insert(item.getObjGen());
    return std::nullopt;
  }

  bool dropped(QPDFObjectHandle object) const {
    return object.isIndirect() && dropped_.contains(object.getObjGen());
  }

  void prune_parent_tree(QPDFObjectHandle root) {
    QPDFObjectHandle tree = root.getKey("/ParentTree");
    if (!tree.isDictionary()) return;
    std::vector<QPDFObjectHandle> numbers;
    for (const auto& [key, entry] : QPDFNumberTreeObjectHelper(tree, file_)) {
      QPDFObjectHandle value = entry;
      QPDFObjectHandle staying = value;
      if (value.isArray()) {
        std::vector<QPDFObjectHandle> items;
        bool any = false;
        for (QPDFObjectHandle element : value.aitems()) {
          const bool went = dropped(element);
          items.push_back(went ? QPDFObjectHandle::newNull() : element);
          any = any || (!went && !element.isNull());
        }
        if (!any) continue;
        staying = QPDFObjectHandle::newArray(items);
      } else if (dropped(value)) {
        continue;
      }
      numbers.push_back(QPDFObjectHandle::newInteger(key));
      numbers.push_back(staying);
    }
    QPDFObjectHandle rebuilt = QPDFObjectHandle::newDictionary();
    rebuilt.replaceKey("/Nums", QPDFObjectHandle::newArray(numbers));
    root.replaceKey("/ParentTree", file_.makeIndirectObject(rebuilt));
  }

  void prune_id_tree(QPDFObjectHandle root) {
    QPDFObjectHandle tree = root.getKey("/IDTree");
    if (!tree.isDictionary()) return;
    QPDFNameTreeObjectHelper rebuilt = QPDFNameTreeObjectHelper::newEmpty(file_);
    for (const auto& [name, element] : QPDFNameTreeObjectHelper(tree, file_)) {
      if (!dropped(element)) rebuilt.insert(name, element);
    }
    root.replaceKey("/IDTree", rebuilt.getObjectHandle());
  }

  QPDF& file_;
  const std::set<QPDFObjGen>& gone_;
  std::set<QPDFObjGen> visited_;
  std::set<QPDFObjGen> dropped_;
};

}  // namespace

void forget_pages_left_out(QPDF& file, const std::set<QPDFObjGen>& gone) {
  if (gone.empty()) return;
  // Every object is read before any is replaced: reading one from an object
  // stream reads the whole stream again and would bring a replaced
  // neighbour back.
  for (const QPDFObjGen& object : gone) file.getObjectByObjGen(object).isNull();
  for (const QPDFObjGen& object : gone) file.replaceObject(object, QPDFObjectHandle::newNull());

  QPDFObjectHandle catalog = file.getRoot();
  prune_dests_dictionary(catalog.getKey("/Dests"), gone);
  prune_dests_tree(file, catalog.getKey("/Names"), gone);
  prune_threads(catalog, gone);
  StructurePruning(file, gone).run(catalog.getKey("/StructTreeRoot"));
}

}  // namespace tavorin::pdf
