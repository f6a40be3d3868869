// Objects an incremental update leaves behind. A page written anew no
// longer draws its old content stream, and a page that no longer draws a
// picture, form or font no longer names it; appended as an update, the new
// versions would still leave the old ones readable in the earlier part of
// the file, with what the user took away. Those nothing reaches any more
// are wiped: a stream's bytes are overwritten and the object written anew
// empty, any other object written anew as null.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/saved_pdf_objects.h"
#include "page_content/saved_page_objects.h"

namespace tavorin::pdf {

// New versions of objects by number: (generation, text).
using UpdatedObjects = std::map<std::uint32_t, std::pair<std::uint32_t, std::string>>;

// Wipes from `bytes` (which `file` was read from) the objects of `released`,
// and what only they reach, that nothing reaches from the trailer once
// `updated` replaces the objects it holds; their new versions go into
// `updated`. Objects outside that reach (a font embedded for a later step
// to name, say) are never touched. Answers how many objects were wiped.
std::size_t wipe_released_objects(std::vector<std::uint8_t>& bytes, const SavedPdf& file,
                                  const std::set<std::uint32_t>& released, UpdatedObjects& updated);

// The objects `value` refers to, at any depth inside it.
void add_references(const PdfValue& value, std::vector<std::uint32_t>& out);

// Every "N G R" in the text of a written object, stream data included: a
// chance match only keeps an object.
void references_in_text(std::string_view text, std::vector<std::uint32_t>& out);

// Resources to add to a page, by kind (Font, XObject, ExtGState): name -> value text.
using ResourceAdditions = std::map<std::string, std::map<std::string, std::string>>;

// What the pages an update writes anew let go of, gathered page by page,
// then wiped where nothing reaches it any more.
class ReleasedByPages {
 public:
  // The page `page` (a page dictionary of `file`) gets a new content stream:
  // the streams it drew may go.
  void add_contents(const SavedPdf& file, const PdfValue& page);
  // The resources of `page` for its new content `content` alone, with
  // `additions`, written into the page: what its old resources named may go.
  // A dictionary it shared with other pages stays theirs, and loses the
  // pictures and forms none of them draws.
  std::string own_resources(const SavedPdf& file, const SavedPageObject& page, std::string_view content,
                            const ResourceAdditions& additions);
  // Wipes what was let go and nothing reaches once `updated` is written
  // (wipe_released_objects); `page_count`: the pages of `file`.
  void wipe(std::vector<std::uint8_t>& bytes, const SavedPdf& file, std::uint32_t page_count,
            UpdatedObjects& updated) const;

 private:
  std::set<std::uint32_t> released_;
  std::set<std::uint32_t> own_pages_;           // pages given resources of their own, by object number
  std::map<std::uint32_t, bool> left_holders_;  // resources (true) or XObject dictionaries they shared
};

}  // namespace tavorin::pdf
