/*
 * Covers the application-level commands through a TestBackend: take_pending_files drains the
 * shared queue, selftest_enabled follows an environment variable, write_diagnostic appends escaped
 * lines to a log under XDG_DATA_HOME, and write_temp_pdf writes bytes into a per-user private
 * temporary folder. The fixtures point XDG_DATA_HOME or TMPDIR at a TempDir through ScopedEnv, so
 * every file lands in a throwaway directory. Folder and file permission bits are checked with stat
 * after each write.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::read_file;
using tavorin::testing::TempDir;
using tavorin::testing::write_file;

// Matches the JSON string the commands answer only for paths with no quote or backslash, which
// these comparisons rely on.
std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

TEST(TakePendingFiles, AnswersTheQueueOnceAndThenAnEmptyList) {
  testing::TestBackend backend;
  *backend.queue.paths.lock() = {"/a.pdf", "/b \"quoted\".pdf", "/a.pdf"};
  // Order and duplicates are kept, and the embedded quotes come back escaped.
  EXPECT_EQ(backend.run("take_pending_files"), R"(ok: ["/a.pdf","/b \"quoted\".pdf","/a.pdf"])");
  // The first call emptied the queue.
  EXPECT_EQ(backend.run("take_pending_files"), "ok: []");
}

TEST(TakePendingFiles, WithoutAQueueTheShellRefuses) {
  testing::TestBackend backend;
  // With no queue in the context, the call is refused before the command body runs.
  backend.context.queue = nullptr;
  EXPECT_EQ(backend.run("take_pending_files"),
            "rejected: state not managed for field `queue` on command `take_pending_files`");
}

TEST(SelftestEnabled, FollowsThePresenceOfTheVariable) {
  testing::TestBackend backend;
  {
    testing::ScopedEnv selftest("TAVORIN_SELFTEST", std::nullopt);
    EXPECT_EQ(backend.run("selftest_enabled"), "ok: false");
  }
  {
    // Only presence counts: an empty value still turns self-test mode on.
    testing::ScopedEnv selftest("TAVORIN_SELFTEST", "");
    EXPECT_EQ(backend.run("selftest_enabled"), "ok: true");
  }
  testing::ScopedEnv selftest("TAVORIN_SELFTEST", "1");
  EXPECT_EQ(backend.run("selftest_enabled"), "ok: true");
}

class WriteDiagnostic : public ::testing::Test {
 protected:
  TempDir dir;
  // Members are built in declaration order, so the environment is set before the backend is made
  // and restored after it is destroyed.
  testing::ScopedEnv data{"XDG_DATA_HOME", dir.path().string()};
  testing::ScopedEnv selftest{"TAVORIN_SELFTEST", std::nullopt};
  testing::TestBackend backend;
  // The log folder is a fixed name under the data home.
  fs::path folder = dir / "app.tavorin.desktop";
  fs::path log = folder / "diagnostic.log";
};

TEST_F(WriteDiagnostic, CreatesAPrivateFolderAndAppendsLines) {
  EXPECT_EQ(backend.run("write_diagnostic", R"({"line":"a"})"), "ok: " + quoted(log));
  EXPECT_EQ(backend.run("write_diagnostic", R"({"line":"b"})"), "ok: " + quoted(log));
  // An empty line still writes its newline, leaving a blank line in the log.
  EXPECT_EQ(backend.run("write_diagnostic", R"({"line":""})"), "ok: " + quoted(log));
  EXPECT_EQ(backend.run("write_diagnostic", R"({"line":"две\nстроки"})"), "ok: " + quoted(log));
  // The newline inside the last line is written as a backslash and an n, so each call adds exactly
  // one line.
  EXPECT_EQ(read_file(log), "a\nb\n\nдве\\nстроки\n");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The folder is made private to its owner.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(WriteDiagnostic, TheLogIsTheUsersAlone) {
  // A permissive umask does not widen the log: it still ends up 0600.
  const mode_t saved_mask = ::umask(022);
  backend.run("write_diagnostic", R"({"line":"a"})");
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A log an earlier version left readable to others is closed again.
  ::chmod(log.c_str(), 0644);
  ::chmod(folder.c_str(), 0755);
  // Modes widened by hand on both the log and its folder are tightened again on the next write.
  backend.run("write_diagnostic", R"({"line":"b"})");
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ::umask(saved_mask);
}

TEST_F(WriteDiagnostic, EveryCallWritesExactlyOneLine) {
  // A caller must not make its text look like lines the application wrote.
  backend.run(
      "write_diagnostic",
      R"({"line":"версия: 1\n--- запуск приложения ---\r\nобновление: готово\u2028x\u2029y\u0085z\u000bw\u000cv"})");
  backend.run("write_diagnostic", R"({"line":"C:\\path\\n not a break"})");
  EXPECT_EQ(read_file(log),
            "версия: 1\\n--- запуск приложения ---\\r\\nобновление: готово x y z w v\n"
            "C:\\path\\n not a break\n");
}

TEST_F(WriteDiagnostic, NeverTruncatesAndRecreatesADeletedLog) {
  fs::create_directories(folder);
  write_file(log, "earlier\n");
  backend.run("write_diagnostic", R"({"line":"later"})");
  // Existing content is kept and the new line appended.
  EXPECT_EQ(read_file(log), "earlier\nlater\n");
  fs::remove(log);
  backend.run("write_diagnostic", R"({"line":"again"})");
  // A log deleted between calls is created again, holding only the new line.
  EXPECT_EQ(read_file(log), "again\n");
}

TEST_F(WriteDiagnostic, AFileInThePlaceOfTheFolderIsAnIoError) {
  // A regular file where the folder should be gives an io error and is left as it was.
  write_file(folder, "not a folder");
  const std::string answer = backend.run("write_diagnostic", R"({"line":"x"})");
  EXPECT_TRUE(answer.starts_with(R"(error: {"code":"io","message":"не удалось открыть файл: )")) << answer;
  EXPECT_EQ(read_file(folder), "not a folder");
}

TEST_F(WriteDiagnostic, AMissingOrMistypedLineIsRejectedAndNothingIsWritten) {
  EXPECT_EQ(backend.run("write_diagnostic", "{}"),
            "rejected: invalid args `line` for command `write_diagnostic`: command write_diagnostic missing "
            "required key line");
  EXPECT_TRUE(backend.run("write_diagnostic", R"({"line":5})").starts_with("rejected: invalid args `line`"));
  // Neither rejected call created the log.
  EXPECT_FALSE(fs::exists(log));
}

TEST(WriteDiagnosticWithoutHome, AnswersThatTheDataFolderIsUnknown) {
  testing::ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  testing::ScopedEnv home("HOME", std::nullopt);
  // With no data-home variable, no HOME and no account home, the data folder cannot be found.
  testing::ScopedAccountHome account(std::nullopt);
  testing::TestBackend backend;
  EXPECT_EQ(
      backend.run("write_diagnostic", R"({"line":"x"})"),
      R"(error: {"code":"malformed","message":"файл повреждён или не является PDF: не найден каталог данных: unknown path"})");
}

class WriteTempPdf : public ::testing::Test {
 protected:
  TempDir dir;
  testing::ScopedEnv temporary{"TMPDIR", dir.path().string()};
  testing::TestBackend backend;
  // The private folder is named after the effective user id, so each user gets their own under
  // TMPDIR.
  fs::path file = dir / ("tavorin-" + std::to_string(::geteuid())) / "tavorin-selftest.pdf";
};

// Bytes sent beside the JSON and named by reference arrive as sent.
TEST_F(WriteTempPdf, BytesSentBesideTheJsonArriveExactly) {
  // "$bytes":[1,4] takes four bytes starting at offset 1 of the bytes sent beside the JSON,
  // skipping the zeros at both ends.
  const std::uint8_t region[] = {0, 37, 80, 68, 70, 0};
  Answer answer = invoke_handler(
      "write_temp_pdf", Payload::text_with_bytes(R"({"bytes":{"$bytes":[1,4]}})", region), backend.context);
  ASSERT_TRUE(std::holds_alternative<JsonAnswer>(answer));
  EXPECT_EQ(read_file(file), "%PDF");
  // [6,0] is an empty slice at the region's end, and writing it leaves the file empty.
  answer = invoke_handler("write_temp_pdf", Payload::text_with_bytes(R"({"bytes":{"$bytes":[6,0]}})", region),
                          backend.context);
  ASSERT_TRUE(std::holds_alternative<JsonAnswer>(answer));
  EXPECT_EQ(read_file(file), "");
}

TEST_F(WriteTempPdf, WritesTheBytesIntoThePrivateFolderAndReplacesThemNextTime) {
  EXPECT_EQ(backend.run("write_temp_pdf", R"({"bytes":[37,80,68,70]})"), "ok: " + quoted(file));
  EXPECT_EQ(read_file(file), "%PDF");
  // Each write truncates, so an empty list empties the file.
  EXPECT_EQ(backend.run("write_temp_pdf", R"({"bytes":[]})"), "ok: " + quoted(file));
  EXPECT_EQ(read_file(file), "");
  struct stat info {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  // Folder 0700 and file 0600, whatever the umask.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WriteTempPdf, AFurtherDocumentGetsAFileOfItsOwn) {
  backend.run("write_temp_pdf", R"({"bytes":[65]})");
  const fs::path second = file.parent_path() / "tavorin-selftest-b.pdf";
  EXPECT_EQ(backend.run("write_temp_pdf", R"({"bytes":[66],"name":"tavorin-selftest-b.pdf"})"),
            "ok: " + quoted(second));
  EXPECT_EQ(read_file(file), "A");
  EXPECT_EQ(read_file(second), "B");
  // A null name falls back to the fixed self-test file, as if the name were absent.
  EXPECT_EQ(backend.run("write_temp_pdf", R"({"bytes":[67],"name":null})"), "ok: " + quoted(file));
}

TEST_F(WriteTempPdf, ANameThatIsNoPlainPdfFileNameIsRefused) {
  // Each name breaks the plain-name rule: a path separator, a leading dot, the wrong extension, an
  // empty name or a space.
  for (const char* name : {"../escape.pdf", "a/b.pdf", ".hidden.pdf", "notes.txt", "", "sp ace.pdf"}) {
    const std::string answer =
        backend.run("write_temp_pdf", std::string(R"({"bytes":[1],"name":")") + name + R"("})");
    EXPECT_TRUE(answer.starts_with(R"(error: {"code":"unsupported")")) << name << ": " << answer;
  }
  // The traversal attempt created nothing outside the private folder.
  EXPECT_FALSE(fs::exists(dir / "escape.pdf"));
}

TEST_F(WriteTempPdf, ALinkPlantedUnderTheNameIsNotFollowed) {
  // The first write creates the private folder, so that a link can be planted inside it.
  backend.run("write_temp_pdf", R"({"bytes":[1]})");
  fs::remove(file);
  const fs::path target = dir / "victim";
  write_file(target, "untouched");
  fs::create_symlink(target, file);
  // O_NOFOLLOW makes the open fail on the link, so the call answers io and the target keeps its
  // contents.
  const std::string answer = backend.run("write_temp_pdf", R"({"bytes":[1,2,3]})");
  EXPECT_TRUE(answer.starts_with(R"(error: {"code":"io")")) << answer;
  EXPECT_EQ(read_file(target), "untouched");
}

TEST_F(WriteTempPdf, AnUnwritableTemporaryFolderIsAnIoError) {
  // A TMPDIR whose parents do not exist answers an io error.
  testing::ScopedEnv elsewhere("TMPDIR", (dir / "missing" / "deeper").string());
  const std::string answer = backend.run("write_temp_pdf", R"({"bytes":[1]})");
  EXPECT_TRUE(answer.starts_with(R"(error: {"code":"io")")) << answer;
}

}  // namespace
}  // namespace tavorin::backend
