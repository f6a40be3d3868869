#include "compose/source_page_list.h"

#include <set>

#include <fmt/format.h>

namespace tavorin::pdf {

namespace {

// The engine follows a page tree this deep and no deeper: a page below it
// cannot be read, nor any page after it.
constexpr int kDeepestPageTree = 1024;
// Kids looked at beyond the slots: enough for any real tree with empty
// nodes, small enough that a tree of loops cannot take long.
constexpr std::size_t kMostExtraKids = 1'000'000;
constexpr int kLongestParentChain = 1024;

class PageWalk {
 public:
  PageWalk(QPDF& file, std::uint32_t slots, const std::string& label)
      : file_(file), slots_(slots), label_(label), budget_(kMostExtraKids + 2 * std::size_t{slots}) {}

  std::vector<QPDFObjectHandle> run() {
    QPDFObjectHandle root = file_.getRoot().getKey("/Pages");
    if (root.isDictionary() && !root.hasKey("/Kids")) {
      // The catalog leads straight to a page (or to a dictionary the engine
      // takes for one).
      if (slots_ > 0) pages_.push_back(indirect(root));
    } else if (root.isDictionary()) {
      walk(root, 0);
    }
    const QPDFObjectHandle unreadable = QPDFObjectHandle::newNull();
    while (pages_.size() < slots_) pages_.push_back(unreadable);
    return std::move(pages_);
  }

 private:
  bool full() const { return pages_.size() >= slots_ || too_deep_; }

  QPDFObjectHandle indirect(QPDFObjectHandle page) {
    return page.isIndirect() ? page : file_.makeIndirectObject(page);
  }

  void walk(QPDFObjectHandle node, int depth) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
      throw PageTreeDisagrees(
          fmt::format("список страниц «{}» повреждён: в нём узел без списка вложенных страниц", label_));
    }
    if (depth >= kDeepestPageTree) {
      too_deep_ = true;
      return;
    }
    const int count = kids.getArrayNItems();
    for (int i = 0; i < count && !full(); ++i) {
      if (budget_-- == 0) {
        throw PageTreeDisagrees(fmt::format("список страниц «{}» повреждён: он зациклен", label_));
      }
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (!kid.isDictionary()) {
        pages_.push_back(QPDFObjectHandle::newNull());
      } else if (kid.isSameObjectAs(node)) {
        continue;
      } else if (!kid.hasKey("/Kids")) {
        pages_.push_back(indirect(kid));
      } else {
        walk(kid, depth + 1);
      }
    }
  }

  QPDF& file_;
  std::uint32_t slots_;
  const std::string& label_;
  std::size_t budget_;
  bool too_deep_ = false;
  std::vector<QPDFObjectHandle> pages_;
};

}  // namespace

std::vector<QPDFObjectHandle> read_source_pages(QPDF& file, std::uint32_t engine_count,
                                                const std::string& label) {
  return PageWalk(file, engine_count, label).run();
}

QPDFObjectHandle inherited_page_value(QPDFObjectHandle page, const std::string& key) {
  std::set<QPDFObjGen> seen;
  for (int depth = 0; page.isDictionary() && depth < kLongestParentChain; ++depth) {
    if (page.isIndirect() && !seen.insert(page.getObjGen()).second) break;
    QPDFObjectHandle value = page.getKey(key);
    if (!value.isNull()) return value;
    page = page.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace tavorin::pdf
