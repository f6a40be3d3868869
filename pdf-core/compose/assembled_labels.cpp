/*
 * Builds the output's /PageLabels number tree from the labels of its sources. It makes one qpdf
 * page-label helper per source and, when none has labels, removes the key and stops. Otherwise it
 * walks the planned pages in runs of consecutive page indices from one source: a labelled source's
 * helper appends the /Nums entries for the run, and an unlabelled run gets a decimal label
 * counting from its output position. Each label dictionary is then rebuilt by own_label, and the
 * tree is stored as an indirect object.
 */
#include "compose/assembled_labels.h"

#include <memory>

#include <qpdf/QPDFPageLabelDocumentHelper.hh>

namespace tavorin::pdf {

namespace {

// A label dictionary of another file as a value of the output's own.
QPDFObjectHandle own_label(QPDFObjectHandle label) {
  QPDFObjectHandle own = QPDFObjectHandle::newDictionary();
  // Only /S, /P and /St are carried, each reparsed from its resolved text so the output holds
  // direct values instead of objects of another file.
  for (const char* key : {"/S", "/P", "/St"}) {
    QPDFObjectHandle value = label.getKey(key);
    if (!value.isNull()) own.replaceKey(key, QPDFObjectHandle::parse(value.unparseResolved()));
  }
  return own;
}

}  // namespace

void set_page_labels(QPDF& output, std::span<const PlannedPage> pages, const SourceFiles& sources) {
  std::map<std::uint32_t, std::unique_ptr<QPDFPageLabelDocumentHelper>> labels;
  bool any = false;
  for (const auto& [id, source] : sources) {
    auto helper = std::make_unique<QPDFPageLabelDocumentHelper>(*source.file);
    any = any || helper->hasPageLabels();
    labels.emplace(id, std::move(helper));
  }
  if (!any) {
    output.getRoot().removeKey("/PageLabels");
    return;
  }
  std::vector<QPDFObjectHandle> numbers;
  // Runs of consecutive pages of one source take their labels in one call.
  for (std::size_t start = 0; start < pages.size();) {
    std::size_t end = start + 1;
    // A run grows while the source is the same and each index is one past the previous; (src 1,
    // p4), (src 1, p5), (src 2, p0) gives a run of output pages 0 to 1.
    while (end < pages.size() && pages[end].source == pages[start].source &&
           pages[end].page_index == pages[end - 1].page_index + 1) {
      ++end;
    }
    // labels.at throws std::out_of_range for a page whose source id is not in sources.
    QPDFPageLabelDocumentHelper& source = *labels.at(pages[start].source);
    if (source.hasPageLabels()) {
      // The run's first output index is passed as the starting output page, so source pages 7 to 9
      // placed at output 2 to 4 get their source labels keyed from 2.
      source.getLabelsForPageRange(pages[start].page_index, pages[end - 1].page_index,
                                   static_cast<long long>(start), numbers);
    } else {
      // Pages without labels are numbered by their place in the output.
      QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
      label.replaceKey("/S", QPDFObjectHandle::newName("/D"));
      // /St is start plus 1 because labels count from 1 and indexes from 0: a run beginning at
      // output index 3 shows 4.
      label.replaceKey("/St", QPDFObjectHandle::newInteger(static_cast<long long>(start) + 1));
      numbers.push_back(QPDFObjectHandle::newInteger(static_cast<long long>(start)));
      numbers.push_back(label);
    }
    start = end;
  }
  for (QPDFObjectHandle& entry : numbers) {
    if (entry.isDictionary()) entry = own_label(entry);
  }
  QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
  tree.replaceKey("/Nums", QPDFObjectHandle::newArray(numbers));
  output.getRoot().replaceKey("/PageLabels", output.makeIndirectObject(tree));
}

}  // namespace tavorin::pdf
