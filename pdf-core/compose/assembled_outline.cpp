#include "compose/assembled_outline.h"

#include <optional>
#include <set>

#include "compose/assembled_destinations.h"

namespace tavorin::pdf {

namespace {

constexpr int kDeepestBookmark = 64;
constexpr std::size_t kMostBookmarks = 1'000'000;

// Copies one later source's bookmarks into the output.
class OutlineCopy {
 public:
  OutlineCopy(QPDF& output, std::uint32_t id, const SourceFile& source, const FirstUses& first_uses)
      : output_(output), destination_(id, source, first_uses), same_file_(source.file == &output) {}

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
      QPDFObjectHandle mapped = destination_(dest);
      nowhere = mapped.isNull();
      if (!nowhere) own.replaceKey("/Dest", mapped);
    } else if (QPDFObjectHandle action = item.getKey("/A"); action.isDictionary()) {
      if (action.getKey("/S").isNameAndEquals("/GoTo")) {
        QPDFObjectHandle mapped = destination_(action.getKey("/D"));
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
  OutputDestinations destination_;
  std::set<QPDFObjGen> visited_;
  std::size_t copied_ = 0;
  bool same_file_;  // the first source's own outline, rebuilt in place
};

// Whether some bookmark of `outlines` is reached twice going down /First
// and along /Next (a loop, or one item hung in two places).
bool outline_loops(QPDFObjectHandle outlines) {
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> firsts{outlines.getKey("/First")};
  std::size_t items = 0;
  while (!firsts.empty()) {
    QPDFObjectHandle item = firsts.back();
    firsts.pop_back();
    for (; item.isDictionary(); item = item.getKey("/Next")) {
      if (++items > kMostBookmarks) return true;
      if (item.isIndirect() && !seen.insert(item.getObjGen()).second) return true;
      firsts.push_back(item.getKey("/First"));
    }
  }
  return false;
}

}  // namespace

void join_outlines(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources,
                   const FirstUses& first_uses, bool first_lost_pages) {
  std::vector<std::uint32_t> order;  // sources by first appearance
  for (const PlannedPage& page : pages) {
    if (std::find(order.begin(), order.end(), page.source) == order.end()) order.push_back(page.source);
  }
  // The first source's outline stays as it is unless some of its pages went
  // or it loops: then it is written anew, each bookmark once, without the
  // bookmarks that led only to pages that went.
  if (QPDFObjectHandle outlines = output.getRoot().getKey("/Outlines"); outlines.isDictionary()) {
    if (first_lost_pages || outline_loops(outlines)) {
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
