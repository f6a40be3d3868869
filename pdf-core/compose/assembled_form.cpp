/*
 * Prunes the AcroForm field tree so it follows the pages an output keeps. Both public functions
 * collect the object ids of page /Annots entries and hand prune_fields a predicate for leaves;
 * prune_fields walks /Fields depth first, rewrites /Kids and /Fields to the survivors, trims /CO,
 * removes /AcroForm when no top-level field survives, and returns the ids of the indirect nodes
 * removed. drop_pages_fields works on a source before its pages change; keep_reached_fields works
 * on the finished output.
 */
#include "compose/assembled_form.h"

#include <functional>

namespace tavorin::pdf {

namespace {

constexpr int kDeepestField = 64;

void add_annotations(QPDFObjectHandle page, std::set<QPDFObjGen>& into) {
  if (!page.isDictionary()) return;  // a page slot that cannot be read
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (annot.isIndirect()) into.insert(annot.getObjGen());
  }
}

bool is_widget(QPDFObjectHandle node) { return node.getKey("/Subtype").isNameAndEquals("/Widget"); }

// Walks the form's field tree, keeping a leaf when `keep_leaf` says so and a
// parent while a kid stays; answers the nodes that went.
std::set<QPDFObjGen> prune_fields(QPDF& file, const std::function<bool(QPDFObjectHandle)>& keep_leaf) {
  std::set<QPDFObjGen> dropped;
  QPDFObjectHandle form = file.getRoot().getKey("/AcroForm");
  if (!form.isDictionary()) return dropped;
  QPDFObjectHandle fields = form.getKey("/Fields");
  if (!fields.isArray()) return dropped;
  std::set<QPDFObjGen> visited;
  std::function<bool(QPDFObjectHandle, int)> keep = [&](QPDFObjectHandle node, int depth) {
    if (!node.isDictionary()) return false;
    // A node reached a second time, through a shared parent or a loop, answers kept without being
    // walked again, which ends cycles and leaves it under every parent that names it.
    if (node.isIndirect() && !visited.insert(node.getObjGen()).second) return true;
    QPDFObjectHandle kids = node.getKey("/Kids");
    bool stays = true;
    // At depth 64 a node with /Kids is neither descended nor tested as a leaf, and stays because
    // stays starts true.
    if (kids.isArray() && depth < kDeepestField) {
      std::vector<QPDFObjectHandle> staying;
      for (QPDFObjectHandle kid : kids.aitems()) {
        if (keep(kid, depth + 1)) staying.push_back(kid);
      }
      if (staying.size() != static_cast<std::size_t>(kids.getArrayNItems())) {
        node.replaceKey("/Kids", QPDFObjectHandle::newArray(staying));
      }
      // A parent goes only when it had kids and none stayed; kids [A, B] both dropped drops the
      // parent, while an originally empty /Kids keeps it.
      stays = !staying.empty() || kids.getArrayNItems() == 0;
    } else if (!kids.isArray()) {
      stays = keep_leaf(node);
    }
    // Only indirect nodes can be recorded; a direct node goes with the rewritten array that held
    // it.
    if (!stays && node.isIndirect()) dropped.insert(node.getObjGen());
    return stays;
  };
  std::vector<QPDFObjectHandle> staying;
  for (QPDFObjectHandle field : fields.aitems()) {
    if (keep(field, 0)) staying.push_back(field);
  }
  // With no top-level field left the whole form is removed and /CO is not touched.
  if (staying.empty()) {
    file.getRoot().removeKey("/AcroForm");
    return dropped;
  }
  if (staying.size() != static_cast<std::size_t>(fields.getArrayNItems())) {
    form.replaceKey("/Fields", QPDFObjectHandle::newArray(staying));
  }
  // The calculation order names fields: only those that stay.
  if (QPDFObjectHandle order = form.getKey("/CO"); order.isArray() && !dropped.empty()) {
    std::vector<QPDFObjectHandle> kept;
    for (QPDFObjectHandle field : order.aitems()) {
      if (!field.isIndirect() || !dropped.contains(field.getObjGen())) kept.push_back(field);
    }
    form.replaceKey("/CO", QPDFObjectHandle::newArray(kept));
  }
  return dropped;
}

}  // namespace

std::set<QPDFObjGen> drop_pages_fields(QPDF& file, const std::vector<QPDFObjectHandle>& pages,
                                       const std::vector<bool>& kept) {
  std::set<QPDFObjGen> staying, leaving;
  // Without fields no page needs reading.
  QPDFObjectHandle fields = file.getRoot().getKey("/AcroForm").getKey("/Fields");
  // No fields means nothing to prune, so an empty set is returned without reading any page.
  if (!fields.isArray() || fields.getArrayNItems() == 0) return leaving;
  for (std::size_t index = 0; index < pages.size(); ++index)
    add_annotations(pages[index], kept[index] ? staying : leaving);
  // An annotation listed on both a kept and a dropped page stays: a widget on kept page 1 and
  // dropped page 3 is erased from leaving.
  for (const QPDFObjGen& annot : staying) leaving.erase(annot);
  if (leaving.empty()) return leaving;
  std::set<QPDFObjGen> dropped = prune_fields(
      file, [&](QPDFObjectHandle leaf) { return !leaf.isIndirect() || !leaving.contains(leaf.getObjGen()); });
  leaving.insert(dropped.begin(), dropped.end());
  return leaving;
}

void keep_reached_fields(QPDF& file, const std::vector<QPDFObjectHandle>& output_pages) {
  std::set<QPDFObjGen> shown, page_objects;
  for (const QPDFObjectHandle& page : output_pages) {
    add_annotations(page, shown);
    page_objects.insert(page.getObjGen());
  }
  // A widget on no page's list that names an output page as its own is
  // left where it is: only widgets of pages not taken go.
  prune_fields(file, [&](QPDFObjectHandle leaf) {
    // Non-widget leaves and widgets listed on some output page's /Annots always stay.
    if (!is_widget(leaf) || (leaf.isIndirect() && shown.contains(leaf.getObjGen()))) return true;
    QPDFObjectHandle page = leaf.getKey("/P");
    // Any other widget stays only when its /P is an indirect reference to one of the output pages.
    return page.isIndirect() && page_objects.contains(page.getObjGen());
  });
}

}  // namespace tavorin::pdf
