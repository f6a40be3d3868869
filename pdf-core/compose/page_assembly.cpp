#include "compose/page_assembly.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "compose/assembled_form.h"
#include "compose/assembled_labels.h"
#include "compose/assembled_links.h"
#include "compose/assembled_outline.h"
#include "compose/assembly_sources.h"
#include "compose/open_file_input.h"
#include "compose/pages_left_out.h"

namespace tavorin::pdf {

namespace {

// One source read: its pages in order and its form, read once.
struct ReadSource {
  std::unique_ptr<QPDF> file;
  std::vector<QPDFObjectHandle> pages;
  std::vector<QPDFObjectHandle> inherited;  // by page
  std::unique_ptr<QPDFAcroFormDocumentHelper> form;
};

constexpr int kDeepestPageTree = 256;
constexpr const char* kInheritable[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The pages under `node` in order, each with what it inherits (a dictionary
// shared by siblings). A node whose count is its number of kids has only
// pages below it, which are then not read: a page is read when it is used.
void collect_pages(QPDFObjectHandle node, QPDFObjectHandle inherited, int depth,
                   std::set<QPDFObjGen>& visited, ReadSource& read) {
  QPDFObjectHandle kids = node.getKey("/Kids");
  QPDFObjectHandle count = node.getKey("/Count");
  const bool leaves = count.isInteger() && count.getIntValue() == kids.getArrayNItems();
  for (QPDFObjectHandle kid : kids.aitems()) {
    if (!kid.isIndirect() || !visited.insert(kid.getObjGen()).second) continue;
    if (!leaves && kid.isDictionary() && kid.getKey("/Kids").isArray() &&
        !kid.getKey("/Type").isNameAndEquals("/Page")) {
      if (depth >= kDeepestPageTree) continue;
      QPDFObjectHandle passed = inherited;
      for (const char* key : kInheritable) {
        if (kid.hasKey(key)) {
          passed = passed.shallowCopy();
          passed.replaceKey(key, kid.getKey(key));
        }
      }
      collect_pages(kid, passed, depth + 1, visited, read);
      continue;
    }
    read.pages.push_back(kid);
    read.inherited.push_back(inherited);
  }
}

void read_source(ReadSource& read, const AssemblySource& source) {
  read.file = std::make_unique<QPDF>();
  read.file->setSuppressWarnings(true);
  const char* password = source.password ? source.password->c_str() : nullptr;
  if (source.file >= 0) {
    read.file->processInputSource(
        std::make_shared<OpenFileInput>(source.file, source.file_size, source.label), password);
  } else {
    read.file->processMemoryFile(source.label.c_str(), reinterpret_cast<const char*>(source.bytes.data()),
                                 source.bytes.size(), password);
  }
  QPDFObjectHandle root = read.file->getRoot().getKey("/Pages");
  if (!root.isDictionary()) throw std::runtime_error("в документе нет страниц");
  QPDFObjectHandle inherited = QPDFObjectHandle::newDictionary();
  for (const char* key : kInheritable) {
    if (root.hasKey(key)) inherited.replaceKey(key, root.getKey(key));
  }
  std::set<QPDFObjGen> visited{root.getObjGen()};
  collect_pages(root, inherited, 0, visited, read);
}

// Page `index` of `read`, given what it inherits: it stands on its own in
// the flat page list the output gets.
QPDFObjectHandle standing_page(ReadSource& read, std::size_t index) {
  QPDFObjectHandle page = read.pages.at(index);
  if (!page.isDictionary()) throw std::runtime_error("страница не читается");
  QPDFObjectHandle inherited = read.inherited[index];
  for (const char* key : kInheritable) {
    if (!page.hasKey(key) && inherited.hasKey(key)) page.replaceKey(key, inherited.getKey(key));
  }
  return page;
}

// The full names of the fields of the widgets in `page`'s annotations, in order.
std::vector<std::string> widget_field_names(QPDFObjectHandle page, QPDFAcroFormDocumentHelper& form) {
  std::vector<std::string> names;
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return names;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Widget")) continue;
    names.push_back(form.getFieldForAnnotation(QPDFAnnotationObjectHelper(annot)).getFullyQualifiedName());
  }
  return names;
}

bool has_annotations(QPDFObjectHandle page) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  return annots.isArray() && annots.getArrayNItems() > 0;
}

// Gives `to` private copies of `from`'s annotations and joins their fields
// to the output's form (a clashing name made unique), telling renames.
void copy_annotations(QPDFObjectHandle to, QPDFObjectHandle from, QPDFAcroFormDocumentHelper& output_form,
                      ReadSource& source, AssemblyReport* report) {
  if (!has_annotations(from)) return;
  const bool tell = report && source.form->hasAcroForm();
  const std::vector<std::string> before =
      tell ? widget_field_names(from, *source.form) : std::vector<std::string>{};
  output_form.fixCopiedAnnotations(to, from, *source.form);
  if (!tell) return;
  const std::vector<std::string> after = widget_field_names(to, output_form);
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const std::pair renamed{before[i], after[i]};
    // A radio group's buttons share their field: it is told once.
    if (renamed.first != renamed.second &&
        std::find(report->renamed_fields.begin(), report->renamed_fields.end(), renamed) ==
            report->renamed_fields.end()) {
      report->renamed_fields.push_back(renamed);
    }
  }
}

// Into `gone`: the pages not `kept` and the annotations only they show.
void add_pages_left_out(const std::vector<QPDFObjectHandle>& pages, const std::vector<bool>& kept,
                        std::set<QPDFObjGen>& gone) {
  std::set<QPDFObjGen> shown;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    if (!kept[index]) gone.insert(pages[index].getObjGen());
    QPDFObjectHandle page = pages[index];
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isIndirect()) continue;
      if (kept[index]) {
        shown.insert(annot.getObjGen());
      } else {
        gone.insert(annot.getObjGen());
      }
    }
  }
  for (const QPDFObjGen& annot : shown) gone.erase(annot);
}

std::vector<std::uint8_t> assemble(std::span<const PlannedPage> pages,
                                   const std::map<std::uint32_t, AssemblySource>& sources,
                                   AssemblyReport* report, SaveCounter* counter) {
  const std::uint32_t primary_id = pages.front().source;
  std::map<std::uint32_t, ReadSource> read;
  for (const PlannedPage& page : pages) {
    if (read.contains(page.source)) continue;
    read_source(read[page.source], sources.at(page.source));
  }
  ReadSource& primary = read.at(primary_id);
  QPDF& output = *primary.file;

  // The primary's own pages that stay, each at its first use; every other
  // page of it goes, and with it what only it reaches.
  std::vector<bool> kept(primary.pages.size(), false);
  for (const PlannedPage& page : pages) {
    if (page.source == primary_id) kept[page.page_index] = true;
  }
  std::set<QPDFObjGen> gone = drop_pages_fields(output, primary.pages, kept);
  const bool lost_pages = std::find(kept.begin(), kept.end(), false) != kept.end();
  if (lost_pages) add_pages_left_out(primary.pages, kept, gone);
  forget_pages_left_out(output, gone);

  for (auto& [id, source] : read) source.form = std::make_unique<QPDFAcroFormDocumentHelper>(*source.file);
  QPDFAcroFormDocumentHelper& output_form = *primary.form;

  // Each source's pages come over in one copying context, so what they
  // share is copied once; a page used again is a new page dictionary over
  // the same content and resources, with annotations of its own.
  FirstUses first_use;
  std::vector<QPDFObjectHandle> output_pages;
  output_pages.reserve(pages.size());
  for (const PlannedPage& planned : pages) {
    ReadSource& source = read.at(planned.source);
    QPDFObjectHandle original = standing_page(source, planned.page_index);
    const auto key = std::pair{planned.source, planned.page_index};
    const auto used = first_use.find(key);
    QPDFObjectHandle page;
    if (used == first_use.end()) {
      page = planned.source == primary_id ? original : output.copyForeignObject(original);
      if (planned.source != primary_id) copy_annotations(page, original, output_form, source, report);
      first_use.emplace(key, page);
    } else {
      page = output.makeIndirectObject(used->second.shallowCopy());
      copy_annotations(page, original, output_form, source, report);
    }
    output_pages.push_back(page);
    if (counter) counter->reach(static_cast<std::uint32_t>(output_pages.size()));
  }

  QPDFObjectHandle tree = output.makeIndirectObject(QPDFObjectHandle::newDictionary());
  tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  QPDFObjectHandle kids = QPDFObjectHandle::newArray(output_pages);
  for (QPDFObjectHandle& page : output_pages) page.replaceKey("/Parent", tree);
  tree.replaceKey("/Kids", kids);
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(output_pages.size())));
  output.getRoot().replaceKey("/Pages", tree);
  output.updateAllPagesCache();

  keep_reached_fields(output, output_pages);
  SourceFiles files;
  for (const auto& [id, source] : read) files.emplace(id, SourceFile{source.file.get(), &source.pages});
  lead_copied_links(pages, output_pages, files, first_use);
  join_outlines(output, pages, files, first_use, lost_pages);
  set_page_labels(output, pages, files);

  QPDFWriter writer(output);
  writer.setOutputMemory();
  // Our own later updates read classic cross-reference tables; streams stay
  // as they are (no time spent packing them again).
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.setStreamDataMode(qpdf_s_preserve);
  writer.write();
  std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  const auto* begin = written->getBuffer();
  return {begin, begin + written->getSize()};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CoreError> assemble_pages(
    std::span<const PlannedPage> pages, const std::map<std::uint32_t, AssemblySource>& sources,
    AssemblyReport* report, SaveCounter* counter) {
  try {
    return assemble(pages, sources, report, counter);
  } catch (const QPDFExc& failure) {
    return std::unexpected(CoreError::malformed(fmt::format(
        "не удалось собрать страницы из «{}»: {}", failure.getFilename(), failure.getMessageDetail())));
  } catch (const std::exception& failure) {
    return std::unexpected(
        CoreError::malformed(fmt::format("не удалось собрать страницы документа: {}", failure.what())));
  }
}

}  // namespace tavorin::pdf
