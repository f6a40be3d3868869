/*
 * Finds the objects an incremental update leaves unreachable and blanks them. `walk` follows
 * references from a set of starting numbers, reading an object's new text in `updated` where one
 * exists and the file's parsed object otherwise. `wipe_released_objects` first walks from the
 * trailer to learn what is still reached, then walks from the released numbers, stopping at those,
 * and wipes what it reaches. ReleasedByPages gathers released numbers through `add_contents` and
 * `own_resources`, and its `wipe` rewrites shared holders for the remaining pages before calling
 * `wipe_released_objects`.
 */
#include "compose/released_objects.h"

#include <algorithm>

#include "compose/left_originals.h"
#include "compose/unused_resources.h"
#include "compose/update_object_text.h"

namespace tavorin::pdf {

namespace {

using Kind = PdfValue::Kind;

// Walks from `start` along references: through `updated`'s new versions
// where it holds one, else through the file's objects. `stop` ends the walk
// at an object (not entered).
template <typename Stop>
std::set<std::uint32_t> walk(const SavedPdf& file, const UpdatedObjects& updated,
                             std::vector<std::uint32_t> pending, const Stop& stop) {
  std::set<std::uint32_t> reached;
  while (!pending.empty()) {
    const std::uint32_t number = pending.back();
    pending.pop_back();
    // `stop` is checked before insertion, so a stopped number never enters `reached`; the insert
    // result enters each number once, which also ends reference cycles.
    if (stop(number) || !reached.insert(number).second) continue;
    // A new version takes precedence over the file's object, so a reference the update dropped no
    // longer keeps its target.
    if (const auto written = updated.find(number); written != updated.end()) {
      references_in_text(written->second.second, pending);
    } else if (const auto object = file.object(number)) {
      add_references(object->value, pending);
    }
  }
  return reached;
}

}  // namespace

void add_references(const PdfValue& value, std::vector<std::uint32_t>& out) {
  if (value.kind == Kind::Reference) out.push_back(value.object);
  for (const PdfValue& item : value.items) add_references(item, out);
  for (const auto& [key, item] : value.entries) add_references(item, out);
}

void references_in_text(std::string_view text, std::vector<std::uint32_t>& out) {
  const auto digits = [&](std::size_t& at) {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  const auto spaces = [&](std::size_t& at) {
    const std::size_t from = at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at > from;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Starts only at the first digit of a run: in "12 0 R" the match begins at '1', never at '2'.
    if (text[at] < '0' || text[at] > '9' || (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9')) continue;
    std::size_t end = at;
    // Needs digits, whitespace, digits, whitespace, then 'R': "12 0 R" yields 12, while "12 0 obj"
    // or "12R" yields nothing; tabs do not count as whitespace.
    if (!digits(end) || !spaces(end) || !digits(end) || !spaces(end) || end >= text.size() ||
        text[end] != 'R')
      continue;
    std::uint32_t number = 0;
    for (std::size_t i = at; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    out.push_back(number);
  }
}

std::size_t wipe_released_objects(std::vector<std::uint8_t>& bytes, const SavedPdf& file,
                                  const std::set<std::uint32_t>& released, UpdatedObjects& updated) {
  // Nothing released: the trailer walk is skipped.
  if (released.empty()) return 0;
  std::vector<std::uint32_t> roots;
  add_references(file.trailer(), roots);
  // This `stop` never fires, so `reached` is everything the trailer reaches once `updated`
  // applies.
  const std::set<std::uint32_t> reached =
      walk(file, updated, std::move(roots), [](std::uint32_t) { return false; });
  // What the released objects reach and nothing else does.
  const std::set<std::uint32_t> left = walk(file, updated, {released.begin(), released.end()},
                                            [&](std::uint32_t number) { return reached.contains(number); });
  std::size_t wiped = 0;
  for (const std::uint32_t number : left) {
    // An object this update writes anew was given its new part already.
    if (updated.contains(number) || !file.in_use(number)) continue;
    const auto object = file.object(number);
    if (!object) continue;
    if (!object->is_stream) {
      // A non-stream object keeps its generation and gets "null" as its new version.
      updated[number] = {object->generation, "null"};
      ++wiped;
      continue;
    }
    const auto data = file.stream_data(*object);
    if (!data) continue;
    // Offset of the stream data within `bytes`, which the file was read from.
    const std::size_t at = static_cast<std::size_t>(data->data() - bytes.data());
    // Written so that `at + size` is never computed; data not lying wholly within `bytes` is
    // skipped.
    if (at > bytes.size() || data->size() > bytes.size() - at) continue;
    // Overwritten with spaces in place, so the file's length and every offset stay unchanged.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), data->size(), std::uint8_t{' '});
    updated[number] = {object->generation, stream_object("")};
    ++wiped;
  }
  return wiped;
}

void ReleasedByPages::add_contents(const SavedPdf& file, const PdfValue& page) {
  const PdfValue* contents = page.find("Contents");
  if (!contents) return;
  std::vector<std::uint32_t> found;
  add_references(*contents, found);
  // When /Contents refers to an array object rather than a stream, the streams listed in that
  // array are released too.
  if (contents->kind == Kind::Reference) {
    // An array of streams kept as an object of its own.
    if (const auto object = file.object(contents->object); object && !object->is_stream)
      add_references(object->value, found);
  }
  released_.insert(found.begin(), found.end());
}

std::string ReleasedByPages::own_resources(const SavedPdf& file, const SavedPageObject& page,
                                           std::string_view content, const ResourceAdditions& additions) {
  const PdfValue* resources = page.resources ? &*page.resources : nullptr;
  if (const auto dictionary = dictionary_of(file, resources)) {
    std::vector<std::uint32_t> named;
    // Every resource kind's references are released; where a kind is itself a reference, the
    // dictionary it points to is read and its entries are released as well.
    for (const auto& [kind, value] : dictionary->entries) {
      add_references(value, named);
      if (value.kind != Kind::Reference) continue;
      if (const auto listed = dictionary_of(file, &value)) add_references(*listed, named);
      // `emplace` keeps the first flag recorded for an object number.
      if (kind == "XObject") left_holders_.emplace(value.object, false);
    }
    released_.insert(named.begin(), named.end());
    // A resources dictionary held as an object of its own is released itself and recorded as a
    // holder (true).
    if (resources->kind == Kind::Reference) {
      released_.insert(resources->object);
      left_holders_.emplace(resources->object, true);
    }
  }
  own_pages_.insert(page.object.number);
  AddedNames added;
  for (const auto& [kind, entries] : additions) {
    for (const auto& [name, value] : entries) added[kind].emplace_back(name, value);
  }
  return resources_for(file, resources, content, added);
}

void ReleasedByPages::wipe(std::vector<std::uint8_t>& bytes, const SavedPdf& file, std::uint32_t page_count,
                           UpdatedObjects& updated) const {
  if (released_.empty()) return;
  // Holders need rewriting only if pages not written anew may still draw with them.
  if (!left_holders_.empty()) {
    // The pages still drawing with the dictionaries the written pages left.
    std::vector<SavedPageObject> pages;
    pages.reserve(page_count);
    for (std::uint32_t index = 0; index < page_count; ++index) {
      auto page = find_saved_page(file, index);
      if (!page) return;  // a tree not followed: nothing is known to be free
      // Pages given resources of their own are left out; only the others can still use the
      // holders.
      if (!own_pages_.contains(page->object.number)) pages.push_back(std::move(*page));
    }
    std::vector<DrawingPage> drawing;
    // The pointers refer into `pages`, which no longer grows, so they stay valid.
    for (const SavedPageObject& page : pages)
      drawing.push_back({&page.object.value, page.resources ? &*page.resources : nullptr});
    for (auto& [number, text] : holders_without_originals(file, left_holders_, released_, drawing)) {
      const auto holder = file.object(number);
      // The rewritten holder text is stored only when the update does not already write that
      // object, and the walk below then follows that text.
      if (holder && !updated.contains(number)) updated[number] = {holder->generation, std::move(text)};
    }
  }
  wipe_released_objects(bytes, file, released_, updated);
}

}  // namespace tavorin::pdf
