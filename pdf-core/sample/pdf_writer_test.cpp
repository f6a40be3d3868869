/*
 * Checks PdfWriter's output: the blank page file byte for byte, empty dictionaries for bodiless
 * numbers, an empty page tree, placeholder filling limited to bodies, stream precedence, /Kids
 * order, and a cross-reference table whose offsets land on their objects.
 */
#include "sample/pdf_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "sample/blank_document.h"

namespace tavorin::pdf {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string write(PdfWriter writer, std::vector<PdfWriter::ObjectNumber> pages, std::uint64_t count) {
  return as_text(std::move(writer).write_pdf(pages, count));
}

TEST(PdfWriter, WritesTheBlankPageFileByteForByte) {
  // The offsets follow from the sizes: the header is 9 bytes, so object 1 starts at 9, and its 48
  // bytes put object 2 at 57.
  const std::string expected =
      "%PDF-1.7\n"
      "1 0 obj\n<< /Length 0 >>\nstream\nendstream\nendobj\n"
      "2 0 obj\n<< /Type /Page /Parent 4 0 R /MediaBox [0 0 595.00 842.00] /Resources << >> "
      "/Contents 1 0 R >>\nendobj\n"
      "3 0 obj\n<< /Type /Catalog /Pages 4 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /Pages /Kids [2 0 R] /Count 1 >>\nendobj\n"
      "xref\n0 5\n"
      "0000000000 65535 f \n"
      "0000000009 00000 n \n"
      "0000000057 00000 n \n"
      "0000000167 00000 n \n"
      "0000000216 00000 n \n"
      "trailer\n<< /Size 5 /Root 3 0 R >>\nstartxref\n273\n%%EOF\n";
  EXPECT_EQ(as_text(blank_document(595, 842)), expected);
}

TEST(PdfWriter, ReservedNumberWithoutBodyIsAnEmptyDictionary) {
  PdfWriter writer;
  writer.reserve_object();
  const std::string out = write(std::move(writer), {}, 0);
  EXPECT_NE(out.find("1 0 obj\n<< >>\nendobj\n"), std::string::npos);
}

TEST(PdfWriter, EmptyPageListGivesAnEmptyPageTree) {
  // With no objects, the catalog is 1, the page tree 2 and /Size 3.
  const std::string out = write(PdfWriter{}, {}, 0);
  EXPECT_NE(out.find("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>"), std::string::npos);
  EXPECT_NE(out.find("2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>"), std::string::npos);
  EXPECT_NE(out.find("trailer\n<< /Size 3 /Root 1 0 R >>"), std::string::npos);
}

TEST(PdfWriter, PlaceholderIsFilledInBodiesButNotInStreams) {
  PdfWriter writer;
  writer.add_object("[{PAGES} 0 R {PAGES}]");
  const auto stream = writer.reserve_object();
  writer.attach_stream(stream, "({PAGES}) Tj\n");
  const std::string out = write(std::move(writer), {}, 0);
  // The tree is object 4, after two user objects and the catalog; the stream keeps its text
  // unchanged.
  EXPECT_NE(out.find("1 0 obj\n[4 0 R 4]\nendobj"), std::string::npos);
  EXPECT_NE(out.find("stream\n({PAGES}) Tj\nendstream"), std::string::npos);
}

TEST(PdfWriter, StreamDataIsWrittenExactlyAndTheLaterDataWins) {
  PdfWriter writer;
  const auto number = writer.add_object("<< /Ignored true >>");
  writer.attach_stream(number, "first\n");
  writer.attach_stream(number, "q Q");
  const std::string out = write(std::move(writer), {}, 0);
  // The stream replaces the body and the second data replaces the first. No line feed precedes
  // endstream, so /Length is 3.
  EXPECT_NE(out.find("1 0 obj\n<< /Length 3 >>\nstream\nq Qendstream\nendobj\n"), std::string::npos);
  EXPECT_EQ(out.find("Ignored"), std::string::npos);
  EXPECT_EQ(out.find("first"), std::string::npos);
}

TEST(PdfWriter, KidsFollowTheGivenOrderAndCountIsAsGiven) {
  PdfWriter writer;
  const auto a = writer.add_object("<< /Type /Page >>");
  const auto b = writer.add_object("<< /Type /Page >>");
  // /Kids follows the given order b, a; /Count is written as given, unchecked against the list.
  const std::string out = write(std::move(writer), {b, a}, 7);
  EXPECT_NE(out.find("/Kids [2 0 R 1 0 R] /Count 7"), std::string::npos);
}

TEST(PdfWriter, OffsetsPointAtTheirObjectsAndEntriesAreTwentyBytes) {
  PdfWriter writer;
  writer.add_object("<< /A 1 >>");
  const auto s = writer.reserve_object();
  writer.attach_stream(s, "0 g\n");
  writer.add_object("(a longer body with some words)");
  const std::string out = write(std::move(writer), {}, 0);

  const std::size_t startxref = out.rfind("startxref\n");
  // The table's byte offset follows the 10-character "startxref\n".
  const std::size_t xref = std::stoul(out.substr(startxref + 10));
  ASSERT_EQ(out.compare(xref, 5, "xref\n"), 0);
  const std::size_t first_entry = out.find('\n', xref + 5) + 1;
  const std::size_t trailer = out.find("trailer\n");
  // Every entry is 20 bytes, so the span from the first entry to the trailer divides evenly.
  ASSERT_EQ((trailer - first_entry) % 20, 0u);
  const std::size_t entries = (trailer - first_entry) / 20;
  ASSERT_EQ(entries, 6u);  // the free entry and five objects
  for (std::size_t k = 1; k < entries; ++k) {
    const std::string entry = out.substr(first_entry + 20 * k, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n");
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    // " 0 obj" is 6 characters, so the compared length covers the number and the keyword.
    EXPECT_EQ(out.compare(offset, std::to_string(k).size() + 6, std::to_string(k) + " 0 obj"), 0) << k;
  }
  // Object 1 directly follows the 9-byte "%PDF-1.7\n" header.
  EXPECT_EQ(out.find("1 0 obj"), 9u);
}

}  // namespace
}  // namespace tavorin::pdf
