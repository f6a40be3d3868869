/*
 * Repoints link annotations on output pages taken from sources other than the first planned
 * page's. For each such page, the source page's /Annots and the output copy's /Annots are paired
 * by position, and each /Link has its /Dest or GoTo action redone through an OutputDestinations
 * for that source, built the first time one is needed; lead removes the destination or action when
 * the mapped result is null.
 */
#include "compose/assembled_links.h"

#include <map>
#include <memory>

#include "compose/assembled_destinations.h"

namespace tavorin::pdf {

namespace {

// Leads `copy`, the output's copy of the link `original`, where the
// original led.
void lead(QPDFObjectHandle copy, QPDFObjectHandle original, const OutputDestinations& destination) {
  // A /Dest, when present, decides alone; /A is then not examined.
  if (QPDFObjectHandle dest = original.getKey("/Dest"); !dest.isNull()) {
    QPDFObjectHandle mapped = destination(dest);
    if (mapped.isNull()) {
      copy.removeKey("/Dest");
    } else {
      copy.replaceKey("/Dest", mapped);
    }
    return;
  }
  QPDFObjectHandle action = original.getKey("/A");
  // Only GoTo actions are rewritten; URI and other actions stay as they were copied.
  if (!action.isDictionary() || !action.getKey("/S").isNameAndEquals("/GoTo")) return;
  QPDFObjectHandle mapped = destination(action.getKey("/D"));
  if (mapped.isNull()) {
    copy.removeKey("/A");
    return;
  }
  // The new action holds only /S and /D, so any other key of the original action is not carried
  // over.
  QPDFObjectHandle go = QPDFObjectHandle::newDictionary();
  go.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
  go.replaceKey("/D", mapped);
  copy.replaceKey("/A", go);
}

}  // namespace

void lead_copied_links(std::span<const PlannedPage> pages, const std::vector<QPDFObjectHandle>& output_pages,
                       const SourceFiles& sources, const FirstUses& first_uses) {
  // pages must be non-empty, since front() is read without a check.
  const std::uint32_t primary = pages.front().source;
  std::map<std::uint32_t, std::unique_ptr<OutputDestinations>> destinations;
  // The loop stops at the shorter of the two lists, so extra planned or output pages are ignored.
  for (std::size_t i = 0; i < pages.size() && i < output_pages.size(); ++i) {
    if (pages[i].source == primary) continue;
    const SourceFile& source = sources.at(pages[i].source);
    QPDFObjectHandle original = (*source.pages)[pages[i].page_index];
    QPDFObjectHandle originals = original.getKey("/Annots");
    QPDFObjectHandle page = output_pages[i];
    QPDFObjectHandle copies = page.getKey("/Annots");
    // The copies follow the originals one for one.
    if (!originals.isArray() || !copies.isArray() || originals.getArrayNItems() != copies.getArrayNItems())
      continue;
    auto& destination = destinations[pages[i].source];
    for (int j = 0; j < originals.getArrayNItems(); ++j) {
      QPDFObjectHandle link = originals.getArrayItem(j);
      QPDFObjectHandle copy = copies.getArrayItem(j);
      if (!link.isDictionary() || !copy.isDictionary() || !link.getKey("/Subtype").isNameAndEquals("/Link"))
        continue;
      // Each source's OutputDestinations is built at most once and only when one of its pages has
      // a link dictionary to lead.
      if (!destination)
        destination = std::make_unique<OutputDestinations>(pages[i].source, source, first_uses);
      lead(copy, link, *destination);
    }
  }
}

}  // namespace tavorin::pdf
