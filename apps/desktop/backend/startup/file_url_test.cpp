#include "startup/file_url.h"

#include <gtest/gtest.h>

namespace tavorin::backend {
namespace {

TEST(UrlToPath, ConvertsLocalUrlsAndDropsOthers) {
  struct Case {
    std::string_view url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///Users/a/My%20File.pdf", "/Users/a/My File.pdf"},
      {"file://localhost/tmp/x.pdf", "/tmp/x.pdf"},
      {"file://LOCALHOST/tmp/x.pdf", "/tmp/x.pdf"},
      {"file://user@localhost:21/tmp/x.pdf", "/tmp/x.pdf"},
      {"file://example.com/tmp/x.pdf", std::nullopt},
      {"file://127.0.0.1/tmp/x.pdf", std::nullopt},
      {"file://[::1]/tmp/x.pdf", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"file://localhost", std::nullopt},
      {"no-scheme/at/all", std::nullopt},
      {"/plain/path.pdf", std::nullopt},
      // The scheme is not examined: any hierarchical URL on this machine converts.
      {"smb:///share/a.pdf", "/share/a.pdf"},
      {"x-thing:/a/b", "/a/b"},
      // Escapes decode inside their segment; %2F stays a "/" within the name.
      {"file:///a%2Fb/c.pdf", "/a/b/c.pdf"},
      {"file:///100%25.pdf", "/100%.pdf"},
      {"file:///50%.pdf", "/50%.pdf"},
      {"file:///bad%zz.pdf", "/bad%zz.pdf"},
      {"file:///end%4", "/end%4"},
      {"file:///%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.pdf", "/пример.pdf"},
      // Bytes that are not UTF-8 become U+FFFD.
      {"file:///x%FFy.pdf", "/x\xEF\xBF\xBDy.pdf"},
      // Query and fragment are not part of the path.
      {"file:///a/b.pdf?page=2#top", "/a/b.pdf"},
      {"file:///a//b/", "/a//b/"},
      {"file:///", "/"},
      // A drive letter keeps its root.
      {"file:///C:", "/C:/"},
      {"file:///c|", "/c|/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(url_to_path(c.url), c.path) << c.url;
  }
}

TEST(PathsFromUriList, KeepsFileUrlsInOrder) {
  const std::string list =
      "# dropped from the file manager\r\n"
      "file:///home/u/a.pdf\r\n"
      "https://example.com/b.pdf\r\n"
      "\r\n"
      "file:///home/u/c%20d.png\r\n"
      "file://elsewhere/e.pdf\r\n"
      "file:///home/u/a.pdf";
  EXPECT_EQ(paths_from_uri_list(list),
            (std::vector<std::string>{"/home/u/a.pdf", "/home/u/c d.png", "/home/u/a.pdf"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

}  // namespace
}  // namespace tavorin::backend
