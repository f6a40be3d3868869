/*
 * Maps a destination taken from one source file to an explicit destination in the assembled
 * output. The constructor records, keyed by each source page's object id, the output page that
 * first used it; operator() resolves a name through the catalog's /Dests dictionary or a string
 * through the /Names /Dests name tree, unwraps a /D dictionary, and rebuilds the array with the
 * mapped output page first.
 */
#include "compose/assembled_destinations.h"

#include <vector>

#include <qpdf/QPDFNameTreeObjectHelper.hh>

namespace tavorin::pdf {

OutputDestinations::OutputDestinations(std::uint32_t id, const SourceFile& source,
                                       const FirstUses& first_uses)
    : source_(source) {
  for (std::size_t index = 0; index < source.pages->size(); ++index) {
    const auto found = first_uses.find({id, static_cast<std::uint32_t>(index)});
    // Only source pages with a first_uses entry are recorded, so a destination naming a page the
    // output did not take maps to null.
    if (found != first_uses.end()) pages_.emplace((*source.pages)[index].getObjGen(), found->second);
  }
}

QPDFObjectHandle OutputDestinations::operator()(QPDFObjectHandle dest) const {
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
  QPDFObjectHandle page = dest.getArrayItem(0);
  const auto mapped = page.isIndirect() ? pages_.find(page.getObjGen()) : pages_.end();
  if (mapped == pages_.end()) return QPDFObjectHandle::newNull();
  std::vector<QPDFObjectHandle> items{mapped->second};
  for (int i = 1; i < dest.getArrayNItems(); ++i)
    items.push_back(QPDFObjectHandle::parse(dest.getArrayItem(i).unparseResolved()));
  return QPDFObjectHandle::newArray(items);
}

}  // namespace tavorin::pdf
