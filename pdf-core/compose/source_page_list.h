// The pages of a source file as the assembly reads them from its page tree,
// slot for slot the pages the engine shows, read by the engine's rules: a
// kid without /Kids is a page (a /Pages node without kids too), a catalog
// /Pages without /Kids is the one page, a page written in place inside
// /Kids is a page, a kid that is no dictionary is a page that cannot be
// read, a node listing itself is passed over, a node met again below itself
// is walked again, and the engine's page count decides how many slots there
// are (slots it counts past the tree's pages cannot be read; pages past its
// count are not shown). A tree that cannot be read so (/Kids that is no
// list, a walk longer than a page tree could need) is refused.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

namespace tavorin::pdf {

// The page tree of a source cannot be read page for page as the engine
// reads it; the message is in the user's words.
class PageTreeDisagrees : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `engine_count` slots of `file`'s pages in order: a page dictionary (made
// an indirect object of `file` when written in place), or null where the
// engine has a page it cannot read. Throws PageTreeDisagrees naming `label`.
std::vector<QPDFObjectHandle> read_source_pages(QPDF& file, std::uint32_t engine_count,
                                                const std::string& label);

// The value of the inheritable `key` (/Resources, /MediaBox, /CropBox,
// /Rotate) for `page`: its own, else the nearest one up its /Parent chain,
// as the engine finds it; null when none has it.
QPDFObjectHandle inherited_page_value(QPDFObjectHandle page, const std::string& key);

}  // namespace tavorin::pdf
