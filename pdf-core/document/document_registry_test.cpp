/*
 * Checks how DocumentRegistry hands out and answers ids, and that create_empty_document gives a
 * page-less engine document that saves with a PDF 1.7 header. Each test builds its own registry,
 * so ids start fresh in each one.
 */
#include <gtest/gtest.h>

#include "document/document_registry.h"
#include "testing/open_documents.h"
#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

// Each call opens a new copy of the same fixture, so each registration owns a separate document.
std::unique_ptr<OwnedDocument> open_fixture() { return testing::open_fixture("minimal-document.pdf"); }

// After ids 1 and 2, removing 1 and registering again gives 3, not 1, so the counter only grows. A
// second removal of 1 returns false, and id 2 is still found.
TEST(DocumentRegistry, IdsGrowFromOneAndAreNeverReused) {
  DocumentRegistry registry;
  EXPECT_EQ(registry.register_document(open_fixture()), 1u);
  EXPECT_EQ(registry.register_document(open_fixture()), 2u);
  EXPECT_TRUE(registry.remove_document(1));
  EXPECT_FALSE(registry.remove_document(1));
  EXPECT_EQ(registry.register_document(open_fixture()), 3u);
  EXPECT_EQ(registry.size(), 2u);
  EXPECT_TRUE(registry.get_document(2).has_value());
}

TEST(DocumentRegistry, UnknownIdsAreReportedAsClosed) {
  DocumentRegistry registry;
  // Zero is checked along with an arbitrary 7, so id 0 is never taken as a live document; both get
  // the same closed-document wording with the id in it.
  for (std::uint32_t id : {0u, 7u}) {
    auto found = registry.get_document(id);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error().display(), "документ " + std::to_string(id) + " уже закрыт");
  }
}

// Collects the bytes the engine writes during a save. write appends each block and returns 1 so
// the engine treats the block as accepted. The cast from self holds because FPDF_FILEWRITE is this
// struct's only base.
struct StringSink : FPDF_FILEWRITE {
  std::string bytes;
  static int write(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
    static_cast<StringSink*>(self)->bytes.append(static_cast<const char*>(data), size);
    return 1;
  }
};

TEST(CreateEmptyDocument, IsWrittenAsPdf17) {
  PdfiumLock lock;
  auto document = create_empty_document(lock);
  ASSERT_TRUE(document.has_value()) << document.error().display();
  ASSERT_EQ(document->save_version(), 17);
  const PdfiumApi& api = document->api();
  EXPECT_EQ(api.FPDF_GetPageCount(document->handle()), 0);
  StringSink sink;
  sink.version = 1;
  sink.WriteBlock = &StringSink::write;
  ASSERT_TRUE(api.FPDF_SaveWithVersion(document->handle(), &sink, 0, *document->save_version()));
  EXPECT_TRUE(sink.bytes.starts_with("%PDF-1.7")) << sink.bytes.substr(0, 10);
}

}  // namespace
}  // namespace tavorin::pdf
