/*
 * Checks OpenFileInput in three ways: against qpdf's BufferInputSource over the same bytes, with a
 * file shorter than its told size, and by parsing a real PDF both from the descriptor and from
 * memory and comparing every object and raw stream.
 */
#include "compose/open_file_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include <cstdio>
#include <string>

#include "testing/test_support.h"

namespace tavorin::pdf {
namespace {

using testing::fixture_pdf;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Open file descriptor closed at the end of a test.
struct OpenFd {
  int fd;
  // open gives -1 on failure, which the tests catch with ASSERT_GE before use; the destructor
  // closes only a valid descriptor.
  explicit OpenFd(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFd() {
    if (fd >= 0) ::close(fd);
  }
};

// What a sequence of reads, line skips and seeks gives, as text: the
// parser's own reader over the bytes is the reference.
std::string walk(InputSource& input) {
  std::string seen;
  char got[100'000];
  const auto note = [&](qpdf_offset_t value) { seen += std::to_string(value) + ";"; };
  // Each read records the bytes got, their count, getLastOffset and tell, so any difference in
  // position bookkeeping shows up in the text.
  const auto read = [&](std::size_t length) {
    const std::size_t count = input.read(got, length);
    seen.append(got, count);
    note(static_cast<qpdf_offset_t>(count));
    note(input.getLastOffset());
    note(input.tell());
  };
  read(10);
  input.seek(65'530, SEEK_SET);  // a line end split across the reader's windows
  note(input.findAndSkipNextEOL());
  note(input.tell());
  read(20);
  input.unreadCh('x');
  read(70'000);  // longer than a window
  input.seek(-5, SEEK_END);
  read(100);  // past the end
  note(input.findAndSkipNextEOL());
  note(input.getLastOffset());
  input.seek(-10, SEEK_CUR);
  seen += input.readLine(50) + ";";
  input.rewind();
  read(3);
  return seen;
}

TEST(OpenFileInput, ReadsAsTheParserReadsTheSameBytes) {
  TempDir dir;
  // The line end CR, LF, LF sits at offsets 65533 to 65535, just before the 65536-byte window
  // boundary.
  std::string bytes(65'533, 'a');
  bytes += "\r\n\n";
  for (int i = 0; bytes.size() < 200'000; ++i) bytes += "line " + std::to_string(i) + "\n";
  // An unterminated tail makes the final line search run off the end of the file.
  bytes += "tail without end";
  write_file(dir.path() / "lines", bytes);
  OpenFd file(dir.path() / "lines");
  ASSERT_GE(file.fd, 0);

  OpenFileInput input(file.fd, bytes.size(), "lines");
  BufferInputSource reference("lines", bytes);
  EXPECT_EQ(walk(input), walk(reference));
}

TEST(OpenFileInput, AFileShorterThanToldEndsEarly) {
  TempDir dir;
  write_file(dir.path() / "short", "12345");
  OpenFd file(dir.path() / "short");
  // Told 100 bytes of a 5-byte file: the first read gives the 5 there are, the next gives nothing.
  OpenFileInput input(file.fd, 100, "short");
  char got[100];
  EXPECT_EQ(input.read(got, 100), 5u);
  EXPECT_EQ(input.read(got, 100), 0u);
}

TEST(OpenFileInput, ARealDocumentReadsAsFromItsBytes) {
  const auto path = fixture_pdf("gnuplot-manual-pages.pdf");
  const std::string bytes = read_file(path);
  OpenFd file(path);
  QPDF in_place;
  // `file` is declared before `in_place`, so the descriptor stays open until the parser that reads
  // it is destroyed.
  in_place.processInputSource(std::make_shared<OpenFileInput>(file.fd, bytes.size(), "in place"));
  QPDF from_bytes;
  from_bytes.processMemoryFile("bytes", bytes.data(), bytes.size());
  const auto objects = from_bytes.getAllObjects();
  ASSERT_FALSE(objects.empty());
  ASSERT_EQ(in_place.getAllObjects().size(), objects.size());
  for (QPDFObjectHandle object : objects) {
    QPDFObjectHandle same = in_place.getObjectByObjGen(object.getObjGen());
    EXPECT_EQ(same.unparseResolved(), object.unparseResolved()) << object.unparse();
    // Unparsed objects compare equal without their stream data, so streams also compare their raw,
    // undecoded bytes.
    if (object.isStream()) {
      const auto text = [](QPDFObjectHandle stream) {
        const auto data = stream.getRawStreamData();
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      };
      EXPECT_EQ(text(same), text(object));
    }
  }
}

}  // namespace
}  // namespace tavorin::pdf
