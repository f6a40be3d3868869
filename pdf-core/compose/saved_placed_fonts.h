// The fonts text placing embedded in a document, found again in the
// engine's save of it: the engine writes every font the document was given,
// used or not, among the objects it numbers last. New text written into a
// page's content names the font already there instead of a second copy.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "files/saved_pdf_objects.h"

namespace tavorin::pdf {

// The composite fonts with an embedded program among the objects `file`
// numbers last, looked up by their /BaseFont (a cut's subset tag comes from
// its characters, so a name is one cut of one font file). Reads a bounded
// number of objects, the highest numbered first, on the first lookup.
class SavedPlacedFonts {
 public:
  explicit SavedPlacedFonts(const SavedPdf& file) : file_(file) {}

  // The number of the one such font named `base_font`; nothing when there
  // is none, or more than one (which of them a text needs is not known).
  std::optional<std::uint32_t> find(std::string_view base_font);

 private:
  void read();

  const SavedPdf& file_;
  bool read_ = false;
  std::map<std::string, std::optional<std::uint32_t>, std::less<>> by_name_;
};

}  // namespace tavorin::pdf
