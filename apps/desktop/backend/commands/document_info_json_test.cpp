/*
 * Pins the exact JSON text of document_info_json, including escapes in a non-ASCII label and how
 * floats and absent rotations are written.
 */
#include <gtest/gtest.h>

#include <limits>

#include "commands/document_info_json.h"

namespace tavorin::backend {
namespace {

TEST(DocumentInfoJson, PagesLabelsAndNumberForms) {
  pdf::DocumentSummary summary{"Отчёт \"2\"\n.pdf", 1234, 2, {}};
  summary.pages.push_back({0, 595.0f, 842.0f, 90});
  // An infinite width comes out as null, and finite floats keep a decimal point (595.0).
  summary.pages.push_back({1, std::numeric_limits<float>::infinity(), 0.5f, std::nullopt});
  EXPECT_EQ(document_info_json(7, summary),
            R"({"docId":7,"info":{"label":"Отчёт \"2\"\n.pdf","byteLen":1234,"pageCount":2,"pages":[)"
            R"({"index":0,"widthPt":595.0,"heightPt":842.0,"rotationDeg":90},)"
            R"({"index":1,"widthPt":null,"heightPt":0.5,"rotationDeg":null}],"hasForm":false}})");
  // The fifth summary member set to true gives hasForm true; no pages give an empty array.
  pdf::DocumentSummary empty{"x", 0, 0, {}, true};
  EXPECT_EQ(document_info_json(1, empty),
            R"({"docId":1,"info":{"label":"x","byteLen":0,"pageCount":0,"pages":[],"hasForm":true}})");
}

}  // namespace
}  // namespace tavorin::backend
