/*
 * Writes a complete PDF from object bodies given in full. Each body is wrapped as object i + 1 and
 * its byte offset is recorded for the cross-reference table. The trailer always names object 1 as
 * the root. `stream_object` builds a stream body for such a list, with a /Length that matches its
 * data.
 */
#include "testing/pdf_objects.h"

#include <fmt/format.h>

namespace tavorin::testing {

std::string make_pdf_from_objects(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the "N 0 obj" line is written, so the xref entry points at that
    // line.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n", i + 1);
    out += objects[i];
    out += "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1,
                     xref);
  return out;
}

std::string stream_object(const std::string& dictionary_entries, const std::string& data) {
  // /Length counts only `data`, not the newline added before endstream.
  std::string out = fmt::format("<< {} /Length {} >>\nstream\n", dictionary_entries, data.size());
  out += data;
  out += "\nendstream";
  return out;
}

}  // namespace tavorin::testing
