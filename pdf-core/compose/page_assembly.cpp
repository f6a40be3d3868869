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
#include "compose/copied_fields.h"
#include "compose/open_file_input.h"
#include "compose/pages_left_out.h"
#include "compose/source_page_list.h"
#include "compose/written_name_hashes.h"
#include "files/object_stream_packing.h"

namespace tavorin::pdf {

namespace {

// One source read: its pages in order and its form, read once.
struct ReadSource {
  std::unique_ptr<QPDF> file;
  std::vector<QPDFObjectHandle> pages;  // slot by slot as the engine shows them
  std::unique_ptr<QPDFAcroFormDocumentHelper> form;
};

constexpr const char* kInheritable[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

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
  read.pages = read_source_pages(*read.file, source.page_count, source.label);
  // The tree as read stands in for the one in the file, so that no helper
  // of the library walks a damaged tree its own way. The pages keep their
  // /Parent, where they inherit from.
  std::vector<QPDFObjectHandle> readable;
  for (QPDFObjectHandle page : read.pages) {
    if (page.isDictionary()) readable.push_back(page);
  }
  QPDFObjectHandle tree = read.file->makeIndirectObject(QPDFObjectHandle::newDictionary());
  tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  tree.replaceKey("/Kids", QPDFObjectHandle::newArray(readable));
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(readable.size())));
  read.file->getRoot().replaceKey("/Pages", tree);
}

// Page `index` of `read`, given what it inherits: it stands on its own in
// the flat page list the output gets. A page the engine reads and this
// reading does not (or the other way round) is refused.
QPDFObjectHandle standing_page(ReadSource& read, std::uint32_t index, const std::string& label) {
  if (index >= read.pages.size()) {
    throw PageTreeDisagrees(
        fmt::format("в «{}» нет страницы {}: её список страниц прочитан не так, как его показывает программа",
                    label, static_cast<std::uint64_t>(index) + 1));
  }
  QPDFObjectHandle page = read.pages[index];
  if (!page.isDictionary()) {
    throw PageTreeDisagrees(fmt::format("страница {} в «{}» повреждена, её не удаётся прочитать",
                                        static_cast<std::uint64_t>(index) + 1, label));
  }
  for (const char* key : kInheritable) {
    if (!page.hasKey(key)) {
      if (QPDFObjectHandle value = inherited_page_value(page, key); !value.isNull())
        page.replaceKey(key, value);
    }
  }
  // The engine takes a dictionary without kids for a page, whatever its
  // type: the output gets a page of its own made of it, the dictionary
  // staying what else it is.
  if (!page.getKey("/Type").isNameAndEquals("/Page")) {
    page = read.file->makeIndirectObject(page.shallowCopy());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  }
  return page;
}

// The full name of the field a widget belongs to: the partial names from
// its topmost field down, joined by dots (a chain read once, however deep).
std::string widget_field_name(QPDFObjectHandle widget) {
  std::vector<std::string> names;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle field = widget; field.isDictionary(); field = field.getKey("/Parent")) {
    if (field.isIndirect() && !seen.insert(field.getObjGen()).second) break;
    QPDFObjectHandle name = field.getKey("/T");
    if (name.isString()) names.push_back(name.getUTF8Value());
  }
  std::string full;
  for (auto name = names.rbegin(); name != names.rend(); ++name) full += (full.empty() ? "" : ".") + *name;
  return full;
}

// The full names of the fields of the widgets in `page`'s annotations, in order.
std::vector<std::string> widget_field_names(QPDFObjectHandle page) {
  std::vector<std::string> names;
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return names;
  for (QPDFObjectHandle annot : annots.aitems()) {
    if (!annot.isDictionary() || !annot.getKey("/Subtype").isNameAndEquals("/Widget")) continue;
    names.push_back(widget_field_name(annot));
  }
  return names;
}

bool has_annotations(QPDFObjectHandle page) {
  QPDFObjectHandle annots = page.getKey("/Annots");
  return annots.isArray() && annots.getArrayNItems() > 0;
}

// Gives `to` private copies of `from`'s annotations and joins their fields
// to the output's form (a clashing name made unique), telling renames.
void copy_annotations(QPDFObjectHandle to, QPDFObjectHandle from, CopiedFields& copied, ReadSource& source,
                      AssemblyReport* report) {
  if (!has_annotations(from)) return;
  const bool tell = report && source.form->hasAcroForm();
  const std::vector<std::string> before = tell ? widget_field_names(from) : std::vector<std::string>{};
  copied.copy(to, from, *source.form);
  if (!tell) return;
  const std::vector<std::string> after = widget_field_names(to);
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

// Into `gone`: the pages not `kept` and the annotations only they show (a
// page dictionary in two slots stays when one of them is kept).
void add_pages_left_out(const std::vector<QPDFObjectHandle>& pages, const std::vector<bool>& kept,
                        std::set<QPDFObjGen>& gone) {
  std::set<QPDFObjGen> shown;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    QPDFObjectHandle page = pages[index];
    if (!page.isDictionary()) continue;  // a slot the engine cannot read either
    if (kept[index]) {
      shown.insert(page.getObjGen());
    } else {
      gone.insert(page.getObjGen());
    }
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
  for (const QPDFObjGen& object : shown) gone.erase(object);
}

std::vector<std::uint8_t> assemble(std::span<const PlannedPage> pages,
                                   const std::map<std::uint32_t, AssemblySource>& sources,
                                   AssemblyReport* report, SaveCounter* counter, bool packed) {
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
    if (page.source != primary_id) continue;
    // Checked against the engine's pages, which the slots follow; a slot
    // list that still falls short is refused, never written past.
    if (page.page_index >= kept.size()) {
      throw PageTreeDisagrees(fmt::format(
          "в «{}» нет страницы {}: её список страниц прочитан не так, как его показывает программа",
          sources.at(primary_id).label, static_cast<std::uint64_t>(page.page_index) + 1));
    }
    kept[page.page_index] = true;
  }
  std::set<QPDFObjGen> gone = drop_pages_fields(output, primary.pages, kept);
  const bool lost_pages = std::find(kept.begin(), kept.end(), false) != kept.end();
  if (lost_pages) add_pages_left_out(primary.pages, kept, gone);
  forget_pages_left_out(output, gone);

  for (auto& [id, source] : read) source.form = std::make_unique<QPDFAcroFormDocumentHelper>(*source.file);
  CopiedFields copied(*primary.form);

  // Each source's pages come over in one copying context, so what they
  // share is copied once; a page used again is a new page dictionary over
  // the same content and resources, with annotations of its own.
  FirstUses first_use;
  std::set<QPDFObjGen> placed;  // page dictionaries in the output so far
  std::vector<QPDFObjectHandle> output_pages;
  output_pages.reserve(pages.size());
  for (const PlannedPage& planned : pages) {
    ReadSource& source = read.at(planned.source);
    QPDFObjectHandle original = standing_page(source, planned.page_index, sources.at(planned.source).label);
    const auto key = std::pair{planned.source, planned.page_index};
    const auto used = first_use.find(key);
    QPDFObjectHandle page;
    if (used == first_use.end()) {
      page = planned.source == primary_id ? original : output.copyForeignObject(original);
      // One page dictionary in two slots (as the engine shows some trees)
      // becomes two pages.
      const bool again = !placed.insert(page.getObjGen()).second;
      if (again) {
        page = output.makeIndirectObject(page.shallowCopy());
        placed.insert(page.getObjGen());
      }
      if (planned.source != primary_id || again) copy_annotations(page, original, copied, source, report);
      first_use.emplace(key, page);
    } else {
      page = output.makeIndirectObject(used->second.shallowCopy());
      copy_annotations(page, original, copied, source, report);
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

  // The writer fills in /Size only where the trailer names it: a source
  // whose trailer lost it would otherwise give a file every reader must
  // mend first (and may mend wrongly, finding objects inside streams).
  output.getTrailer().replaceKey("/Size", QPDFObjectHandle::newInteger(0));
  const bool marked = mark_name_hashes(output);
  QPDFWriter writer(output);
  writer.setOutputMemory();
  // Our own later updates read classic cross-reference tables; streams stay
  // as they are (no time spent packing them again). Marked names are
  // mended in the written bytes, so objects are packed after that.
  writer.setObjectStreamMode(packed && !marked ? qpdf_o_generate : qpdf_o_disable);
  writer.setStreamDataMode(qpdf_s_preserve);
  writer.write();
  std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
  const auto* begin = written->getBuffer();
  std::vector<std::uint8_t> bytes(begin, begin + written->getSize());
  if (!marked) return bytes;
  escape_marked_hashes(bytes);
  if (!packed) return bytes;
  auto repacked = packed_in_object_streams(bytes);
  return repacked ? std::move(*repacked) : bytes;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CoreError> assemble_pages(
    std::span<const PlannedPage> pages, const std::map<std::uint32_t, AssemblySource>& sources,
    AssemblyReport* report, SaveCounter* counter, bool packed) {
  try {
    return assemble(pages, sources, report, counter, packed);
  } catch (const PageTreeDisagrees& failure) {
    return std::unexpected(CoreError::malformed(failure.what()));
  } catch (const QPDFExc& failure) {
    return std::unexpected(CoreError::malformed(fmt::format(
        "не удалось собрать страницы из «{}»: {}", failure.getFilename(), failure.getMessageDetail())));
  } catch (const std::exception& failure) {
    return std::unexpected(
        CoreError::malformed(fmt::format("не удалось собрать страницы документа: {}", failure.what())));
  }
}

}  // namespace tavorin::pdf
