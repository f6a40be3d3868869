#include "compose/assembled_outline.h"

#include <optional>
#include <set>

#include <qpdf/QPDFNameTreeObjectHelper.hh>

namespace tavorin::pdf {

namespace {

constexpr int kDeepestBookmark = 64;
constexpr std::size_t kMostBookmarks = 1'000'000;

// Copies one later source's bookmarks into the output.
class OutlineCopy {
 public:
  OutlineCopy(QPDF& output, std::uint32_t id, const SourceFile& source, const FirstUses& first_uses)
      : output_(output), source_(source), same_file_(source.file == &output) {
    for (std::size_t index = 0; index < source.pages->size(); ++index) {
      const auto found = first_uses.find({id, static_cast<std::uint32_t>(index)});
      if (found != first_uses.end()) pages_.emplace((*source.pages)[index].getObjGen(), found->second);
    }
  }

  // The copies of the bookmarks from `first` on and their siblings, in order.
  std::vector<QPDFObjectHandle> siblings(QPDFObjectHandle first, int depth) {
    std::vector<QPDFObjectHandle> copies;
    for (QPDFObjectHandle item = first; item.isDictionary() && copied_ < kMostBookmarks;
         item = item.getKey("/Next")) {
      if (item.isIndirect() && !visited_.insert(item.getObjGen()).second) break;
      ++copied_;
      if (std::optional<QPDFObjectHandle> own = copy(item, depth)) copies.push_back(*own);
    }
    return copies;
  }

 private:
  // The copy of `item` and what stays below it; nothing when it led to a
  // page not taken and no bookmark below it stays.
  std::optional<QPDFObjectHandle> copy(QPDFObjectHandle item, int depth) {
    QPDFObjectHandle own = output_.makeIndirectObject(QPDFObjectHandle::newDictionary());
    for (const char* key : {"/Title", "/C", "/F"}) {
      if (QPDFObjectHandle value = item.getKey(key); !value.isNull())
        own.replaceKey(key, same_file_ ? value : QPDFObjectHandle::parse(value.unparseResolved()));
    }
    bool nowhere = false;
    if (QPDFObjectHandle dest = item.getKey("/Dest"); !dest.isNull()) {
      QPDFObjectHandle mapped = destination(dest);
      nowhere = mapped.isNull();
      if (!nowhere) own.replaceKey("/Dest", mapped);
    } else if (QPDFObjectHandle action = item.getKey("/A"); action.isDictionary()) {
      if (action.getKey("/S").isNameAndEquals("/GoTo")) {
        QPDFObjectHandle mapped = destination(action.getKey("/D"));
        nowhere = mapped.isNull();
        if (!nowhere) {
          QPDFObjectHandle go = QPDFObjectHandle::newDictionary();
          go.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
          go.replaceKey("/D", mapped);
          own.replaceKey("/A", go);
        }
      } else if (same_file_) {
        own.replaceKey("/A", action);
      } else if (action.getKey("/S").isNameAndEquals("/URI")) {
        own.replaceKey("/A", QPDFObjectHandle::parse(action.unparseResolved()));
      }
    }
    std::vector<QPDFObjectHandle> children;
    if (depth < kDeepestBookmark) children = siblings(item.getKey("/First"), depth + 1);
    if (nowhere && children.empty()) return std::nullopt;
    const bool open = item.getKey("/Count").isInteger() && item.getKey("/Count").getIntValue() > 0;
    link(own, children, open);
    return own;
  }

  // An explicit destination in the output: the page's copy there; null
  // where the page was not taken or the destination leads nowhere.
  QPDFObjectHandle destination(QPDFObjectHandle dest) {
    if (dest.isName()) dest = source_.file->getRoot().getKey("/Dests").getKey(dest.getName());
    if (dest.isString()) {
      QPDFObjectHandle names = source_.file->getRoot().getKey("/Names").getKey("/Dests");
      QPDFObjectHandle found;
      if (names.isDictionary() &&
          QPDFNameTreeObjectHelper(names, *source_.file).findObject(dest.getUTF8Value(), found))
        dest = found;
      else
        dest = QPDFObjectHandle::newNull();
    }
    if (dest.isDictionary()) dest = dest.getKey("/D");
    if (!dest.isArray() || dest.getArrayNItems() == 0) return QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> items;
    QPDFObjectHandle page = dest.getArrayItem(0);
    const auto mapped = page.isIndirect() ? pages_.find(page.getObjGen()) : pages_.end();
    if (mapped == pages_.end()) return QPDFObjectHandle::newNull();
    items.push_back(mapped->second);
    for (int i = 1; i < dest.getArrayNItems(); ++i)
      items.push_back(QPDFObjectHandle::parse(dest.getArrayItem(i).unparseResolved()));
    return QPDFObjectHandle::newArray(items);
  }

 public:
  // Hangs `children` under `parent`, after what it has, and counts them.
  static void link(QPDFObjectHandle parent, const std::vector<QPDFObjectHandle>& children, bool open) {
    if (children.empty()) return;
    QPDFObjectHandle last = parent.getKey("/Last");
    long long shown = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
      QPDFObjectHandle child = children[i];
      child.replaceKey("/Parent", parent);
      QPDFObjectHandle previous = i > 0 ? children[i - 1] : last;
      if (previous.isDictionary()) {
        child.replaceKey("/Prev", previous);
        previous.replaceKey("/Next", child);
      }
      QPDFObjectHandle count = child.getKey("/Count");
      shown += 1 + (count.isInteger() && count.getIntValue() > 0 ? count.getIntValue() : 0);
    }
    if (!last.isDictionary()) parent.replaceKey("/First", children.front());
    parent.replaceKey("/Last", children.back());
    QPDFObjectHandle had = parent.getKey("/Count");
    const long long before =
        had.isInteger() ? (had.getIntValue() < 0 ? -had.getIntValue() : had.getIntValue()) : 0;
    parent.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? before + shown : -(before + shown)));
  }

 private:
  QPDF& output_;
  const SourceFile& source_;
  std::map<QPDFObjGen, QPDFObjectHandle> pages_;
  std::set<QPDFObjGen> visited_;
  std::size_t copied_ = 0;
  bool same_file_;  // the first source's own outline, rebuilt in place
};

}  // namespace

void join_outlines(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources,
                   const FirstUses& first_uses, bool first_lost_pages) {
  std::vector<std::uint32_t> order;  // sources by first appearance
  for (const PlannedPage& page : pages) {
    if (std::find(order.begin(), order.end(), page.source) == order.end()) order.push_back(page.source);
  }
  // The first source's outline stays as it is unless some of its pages went:
  // then it is written anew without the bookmarks that led only to them.
  if (first_lost_pages) {
    QPDFObjectHandle outlines = output.getRoot().getKey("/Outlines");
    if (outlines.isDictionary()) {
      std::vector<QPDFObjectHandle> copies = OutlineCopy(output, order[0], sources.at(order[0]), first_uses)
                                                 .siblings(outlines.getKey("/First"), 0);
      QPDFObjectHandle fresh = output.makeIndirectObject(QPDFObjectHandle::newDictionary());
      fresh.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
      OutlineCopy::link(fresh, copies, true);
      output.getRoot().replaceKey("/Outlines", fresh);
    }
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    const SourceFile& source = sources.at(order[i]);
    QPDFObjectHandle first = source.file->getRoot().getKey("/Outlines").getKey("/First");
    if (!first.isDictionary()) continue;
    std::vector<QPDFObjectHandle> copies =
        OutlineCopy(output, order[i], source, first_uses).siblings(first, 0);
    QPDFObjectHandle outlines = output.getRoot().getKey("/Outlines");
    if (!outlines.isDictionary()) {
      outlines = output.makeIndirectObject(QPDFObjectHandle::newDictionary());
      outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
      output.getRoot().replaceKey("/Outlines", outlines);
    }
    OutlineCopy::link(outlines, copies, true);
  }
}

}  // namespace tavorin::pdf
