/*
 * Tables of navigations, IPC origins and request paths with the verdict each must get, covering
 * look-alike origins, blob and about frames, external web and mail addresses, and malformed
 * escapes.
 */
#include "core/page_origin.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

TEST(Navigation, OnlyThePagesOwnOriginLoads) {
  struct Case {
    std::string_view uri;
    NavigationVerdict verdict;
  };
  // A host that only begins with the page's host, or the origin without its "/", is refused; a
  // blob counts only when made on the page's origin.
  const Case cases[] = {
      {"tavorin://localhost/index.html", NavigationVerdict::Allow},
      {"tavorin://localhost/", NavigationVerdict::Allow},
      {"about:blank", NavigationVerdict::Allow},
      {"about:srcdoc", NavigationVerdict::Allow},
      {"blob:tavorin://localhost/6f1c", NavigationVerdict::Allow},
      {"https://example.com/", NavigationVerdict::OpenExternally},
      {"http://example.com/", NavigationVerdict::OpenExternally},
      {"mailto:someone@example.com", NavigationVerdict::OpenExternally},
      {"tavorin://localhost.evil.com/", NavigationVerdict::Refuse},
      {"tavorin://other/index.html", NavigationVerdict::Refuse},
      {"tavorin://localhost", NavigationVerdict::Refuse},
      {"blob:https://example.com/1", NavigationVerdict::Refuse},
      {"file:///etc/passwd", NavigationVerdict::Refuse},
      {"data:text/html,hi", NavigationVerdict::Refuse},
      {"javascript:alert(1)", NavigationVerdict::Refuse},
      {"ipc://localhost/render_page", NavigationVerdict::Refuse},
      {"HTTPS://example.com/", NavigationVerdict::OpenExternally},
      {"mailto:a@example.com?attach=/etc/passwd", NavigationVerdict::Refuse},
      {"mailto:a@example.com?ATTACHMENT=%2Fetc%2Fpasswd", NavigationVerdict::Refuse},
      {"mailto:a@example.com?subject=x%26Attach%3D%2Fetc%2Fpasswd", NavigationVerdict::Refuse},
      {"https://example.com/%0a\x01", NavigationVerdict::Refuse},
      {"https://", NavigationVerdict::Refuse},
      {"ftp://example.com/", NavigationVerdict::Refuse},
      {"", NavigationVerdict::Refuse},
  };
  // Mail addresses that would attach a file are refused whatever the case or escaping of the name,
  // even inside an escaped subject; control characters, an empty host or a scheme such as ftp are
  // refused too.
  for (const Case& c : cases) EXPECT_EQ(judge_navigation(c.uri), c.verdict) << c.uri;
}

TEST(IpcRequests, OnlyFromThePageOnItsOwnOrigin) {
  EXPECT_TRUE(ipc_request_allowed("tavorin://localhost", "tavorin://localhost/index.html"));
  EXPECT_FALSE(ipc_request_allowed(std::nullopt, "tavorin://localhost/index.html"));
  // "null" is what a frame with an opaque origin sends.
  EXPECT_FALSE(ipc_request_allowed("null", "tavorin://localhost/index.html"));
  EXPECT_FALSE(ipc_request_allowed("https://example.com", "tavorin://localhost/index.html"));
  EXPECT_FALSE(ipc_request_allowed("tavorin://localhost", "https://example.com/"));
  // The right Origin is not enough: the view itself must show a page on the origin.
  EXPECT_FALSE(ipc_request_allowed("tavorin://localhost", "about:blank"));
  // The Origin is compared as a whole string, so naming the port refuses the request.
  EXPECT_FALSE(ipc_request_allowed("tavorin://localhost:80", "tavorin://localhost/index.html"));
}

TEST(IpcRequests, CommandNamesComeFromThePath) {
  EXPECT_EQ(command_from_ipc_path("/render_page"), "render_page");
  // Escaped and plain ":" and "|" both survive into the name.
  EXPECT_EQ(command_from_ipc_path("/plugin%3Awindow%7Cset_title"), "plugin:window|set_title");
  EXPECT_EQ(command_from_ipc_path("/plugin:app|version"), "plugin:app|version");
  EXPECT_EQ(command_from_ipc_path("/"), std::nullopt);
  EXPECT_EQ(command_from_ipc_path(""), std::nullopt);
  EXPECT_EQ(command_from_ipc_path("render_page"), std::nullopt);
  EXPECT_EQ(command_from_ipc_path("/a/b"), std::nullopt);
  // "%2F" decodes to "/" before the check, so it is refused like a real slash.
  EXPECT_EQ(command_from_ipc_path("/a%2Fb"), std::nullopt);
  EXPECT_EQ(command_from_ipc_path("/bad%zz"), std::nullopt);
  // A "%" needs two hex digits after it.
  EXPECT_EQ(command_from_ipc_path("/bad%4"), std::nullopt);
  // A decoded byte that leaves the name invalid UTF-8 is refused.
  EXPECT_EQ(command_from_ipc_path("/%FF"), std::nullopt);
  EXPECT_EQ(command_from_ipc_path("/nul%00"), std::nullopt);
}

}  // namespace
}  // namespace tavorin::shell
