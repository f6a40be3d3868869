/*
 * Tests page_links on two fixture PDFs, and open_external with the launcher replaced by a
 * recorder. A last test uses the real launcher, with a default program set up in a temporary XDG
 * folder tree. The recorder fixture keeps every address handed on in `opened` and makes launches
 * fail when `fail` is set; TearDown removes it after each test. Answers are compared as exact
 * text, numbers and messages included.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "system/default_handler.h"
#include "testing/invoke.h"
#include "testing/scoped_env.h"
#include "testing/test_support.h"

namespace tavorin::backend {
namespace {

namespace fs = std::filesystem;
using testing::TestBackend;

std::string fixture(std::string_view name) { return fmt::format("{}/pdf/{}", TAVORIN_FIXTURES_DIR, name); }

TEST(PageLinksCommand, PageAndAddressTargets) {
  TestBackend backend;
  // The documents get ids 1 and 2 in the order they are opened, and the requests below depend on
  // that.
  ASSERT_TRUE(backend.run("open_document", fmt::format(R"({{"path":"{}"}})", fixture("pdflatex-outline.pdf")))
                  .starts_with("ok: "));
  ASSERT_TRUE(
      backend.run("open_document", fmt::format(R"({{"path":"{}"}})", fixture("libre-office-link.pdf")))
          .starts_with("ok: "));
  // The first link on page 0 leads to page index 1; the numbers are checked exactly as written.
  EXPECT_TRUE(backend.run("page_links", R"({"docId":1,"page":0})")
                  .starts_with(R"(ok: [{"x":123.806,"y":683.215,"width":34.966003,"height":8.828003,)"
                               R"("target":{"kind":"page","page":1}},)"));
  const std::string web = backend.run("page_links", R"({"docId":2,"page":0})");
  EXPECT_TRUE(web.ends_with(R"("target":{"kind":"uri","uri":"https://martin-thoma.com/"}}])")) << web;
  // A page with no links answers an empty array.
  EXPECT_EQ(backend.run("page_links", R"({"docId":1,"page":3})"), "ok: []");
  // Page indexes start at 0, but the message counts pages from 1, so index 4 in a four-page
  // document is reported as page 5.
  EXPECT_EQ(backend.run("page_links", R"({"docId":1,"page":4})"),
            R"x(error: {"code":"no_such_page","message":"страница 5 не существует (в документе 4)"})x");
  // Id 3 was never opened, so it gets the closed-document error.
  EXPECT_EQ(backend.run("page_links", R"({"docId":3,"page":0})"),
            R"(error: {"code":"unsupported","message":"документ 3 уже закрыт"})");
}

// Records the addresses handed on instead of starting programs.
class OpenExternal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every call is recorded before `fail` is checked, so a failed launch still appears in
    // `opened`.
    replace_default_handler_launcher([this](const std::string& uri) -> std::expected<void, std::string> {
      opened.push_back(uri);
      if (fail) return std::unexpected(std::string("no program for this address"));
      return {};
    });
  }
  // Passing nullptr removes the recorder, so the next test starts without it.
  void TearDown() override { replace_default_handler_launcher(nullptr); }

  std::vector<std::string> opened;
  bool fail = false;
  TestBackend backend;
};

TEST_F(OpenExternal, OnlyWebAndMailAddressesAreHandedOn) {
  struct Case {
    std::string url;        // JSON string contents
    std::string handed_on;  // empty: refused
  };
  // Scheme case is kept as given, white space at the ends is trimmed, and a scheme with nothing
  // after it is refused.
  const Case cases[] = {
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {"HTTPS://Example.org/A", "HTTPS://Example.org/A"},
      {"  http://example.org \\n", "http://example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"MailTo:x", "MailTo:x"},
      {"http://", ""},
      {"  https://  ", ""},
      {"mailto:", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"ftp://example.org", ""},
      {"data:text/html,hi", ""},
      {"/usr/bin/xterm", ""},
      {"example.org", ""},
      {"https://example.org/\\u0000evil", ""},
      {"https://example.org/\\nX-Header: 1", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so each check sees only the launches of that case.
    opened.clear();
    const std::string answer = backend.run("open_external", fmt::format(R"({{"url":"{}"}})", c.url));
    if (c.handed_on.empty()) {
      EXPECT_TRUE(
          answer.starts_with(R"(error: {"code":"unsupported","message":"такие ссылки не открываются: )"))
          << c.url << " -> " << answer;
      EXPECT_TRUE(opened.empty()) << c.url;
    } else {
      EXPECT_EQ(answer, "ok: null") << c.url;
      EXPECT_EQ(opened, std::vector<std::string>{c.handed_on}) << c.url;
    }
  }
  EXPECT_EQ(backend.run("open_external", R"({"url":"  ftp://x  "})"),
            R"(error: {"code":"unsupported","message":"такие ссылки не открываются: ftp://x"})");
  // A number for url fails argument decoding, so open_external never runs.
  EXPECT_EQ(backend.run("open_external", R"({"url":5})"),
            "rejected: invalid args `url` for command `open_external`: invalid type: integer `5`, expected a "
            "string");
}

TEST_F(OpenExternal, MailAddressesThatAttachFilesAreRefused) {
  // The rule's own cases are in system/external_address_test.cpp.
  const std::string refused[] = {
      "mailto:a@example.org?attach=/etc/passwd",
      "mailto:a@example.org?subject=Hi&Attachment=%2Fhome%2Fu%2F.ssh%2Fid_rsa",
  };
  for (const std::string& url : refused) {
    opened.clear();
    // The refusal message repeats the whole address, and nothing is launched.
    EXPECT_EQ(backend.run("open_external", fmt::format(R"({{"url":"{}"}})", url)),
              R"(error: {"code":"unsupported","message":"такие ссылки не открываются: )" + url + R"("})");
    EXPECT_TRUE(opened.empty()) << url;
  }
  // "attach" and "attachment" appear here only as values of subject and body, not as parameter
  // names, so the address is handed on.
  const std::string handed_on[] = {"mailto:a@example.org?subject=attach&body=attachment"};
  for (const std::string& url : handed_on) {
    opened.clear();
    EXPECT_EQ(backend.run("open_external", fmt::format(R"({{"url":"{}"}})", url)), "ok: null") << url;
    EXPECT_EQ(opened, std::vector<std::string>{url});
  }
}

TEST_F(OpenExternal, AProgramThatCannotStartIsAnIoError) {
  fail = true;
  // The launcher's own failure text becomes the message of the io error.
  EXPECT_EQ(backend.run("open_external", R"({"url":"https://example.org"})"),
            R"(error: {"code":"io","message":"не удалось открыть файл: no program for this address"})");
}

// The real launcher, with a default program of our own for https addresses:
// the program receives the address as its one argument.
TEST(DefaultHandler, StartsTheUsersProgramForTheScheme) {
  const tavorin::testing::TempDir folder;
  const fs::path& root = folder.path();
  fs::create_directories(root / "data/applications");
  fs::create_directories(root / "config");
  fs::create_directories(root / "system");
  const fs::path received = root / "received";
  {
    // The script writes its argument to a .part file and then renames it, so the poll below never
    // reads a file that is only half written.
    std::ofstream script(root / "opener.sh");
    script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (root / "received.part").string() << "'\nmv '"
           << (root / "received.part").string() << "' '" << received.string() << "'\n";
  }
  fs::permissions(root / "opener.sh", fs::perms::owner_all);
  {
    std::ofstream desktop(root / "data/applications/tavorin-test-opener.desktop");
    // "%u" in Exec receives the address, and the MimeType entry makes this program a handler for
    // the https scheme.
    desktop << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" << (root / "opener.sh").string()
            << " %u\nMimeType=x-scheme-handler/https;\n";
    std::ofstream mimeapps(root / "config/mimeapps.list");
    mimeapps << "[Default Applications]\nx-scheme-handler/https=tavorin-test-opener.desktop\n";
  }
  // Program lookup goes only through the temporary folders, and the system dirs point at an empty
  // folder, so the machine's own defaults do not apply.
  const testing::ScopedEnv data_home("XDG_DATA_HOME", (root / "data").string());
  const testing::ScopedEnv config_home("XDG_CONFIG_HOME", (root / "config").string());
  const testing::ScopedEnv data_dirs("XDG_DATA_DIRS", (root / "system").string());
  const testing::ScopedEnv config_dirs("XDG_CONFIG_DIRS", (root / "system").string());

  // Shell syntax in the address stays text.
  const std::string address = "https://example.org/a b;$(touch " + (root / "x").string() + ")'\"";
  TestBackend backend;
  std::string json_address;
  // Only double quotes need escaping here, because the address has no backslashes or control
  // characters.
  for (char c : address) json_address += c == '"' ? std::string("\\\"") : std::string(1, c);
  // The spaces around the address in the JSON do not reach the program, which shows that the
  // address is trimmed.
  EXPECT_EQ(backend.run("open_external", R"({"url":" )" + json_address + R"( "})"), "ok: null");
  // The launch does not wait for the program, so the file is polled up to 100 times at 50 ms,
  // about 5 seconds in all.
  for (int i = 0; i < 100 && !fs::exists(received); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tavorin::testing::read_file(received),
            "https://example.org/a b;$(touch " + (root / "x").string() + ")'\"");
  // x would exist if a shell had expanded $(touch …); its absence shows the address reached the
  // script as one literal argument.
  EXPECT_FALSE(fs::exists(root / "x"));
}

}  // namespace
}  // namespace tavorin::backend
