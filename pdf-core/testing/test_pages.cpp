#include "testing/test_pages.h"

#include <fmt/format.h>

namespace tavorin::testing {

std::string mixed_objects_pdf() {
  TestPage page{.content = "BT /F1 24 Tf 72 700 Td (Hello) Tj ET\n"
                           "0 0 1 rg 100 100 200 50 re f\n"
                           "1 0 0 RG 4 w 50 400 m 300 400 l S\n"
                           "q 40 0 0 30 300 500 cm /Im0 Do Q\n",
                .resources = fmt::format("/XObject << /Im0 {} 0 R >>", extra_object_id(1, 0))};
  return make_pdf({page}, {make_stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                       "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
                                       "FF000000FF000000FF0000FF>")});
}

std::unique_ptr<pdf::OwnedDocument> open_test_page(const TestPage& page) {
  return open_built_pdf(make_pdf({page}));
}

}  // namespace tavorin::testing
