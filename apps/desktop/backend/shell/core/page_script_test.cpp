#include "core/page_script.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

TEST(JsStringLiteral, EscapesEverythingThatCouldEndTheLiteralOrTheScript) {
  struct Case {
    std::string_view text;
    std::string_view literal;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {R"(quote " and \ backslash)", R"("quote \" and \\ backslash")"},
      {"line\nfeed\rreturn\ttab", R"("line\nfeed\rreturn\ttab")"},
      {std::string_view("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
      {"</script><b>", R"("\u003c/script>\u003cb>")"},
      {"\xE2\x80\xA8 and \xE2\x80\xA9", R"("\u2028 and \u2029")"},
      {"кириллица и 漢字", R"("кириллица и 漢字")"},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
      {"'single'", R"("'single'")"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_string_literal(c.text), c.literal) << c.text;
}

TEST(EventDispatchScript, PassesNameAndPayloadAsText) {
  EXPECT_EQ(
      event_dispatch_script("tavorin://open-files", "null"),
      R"((function(){var b=window.__TAVORIN_BRIDGE__;if(b&&typeof b.dispatch==="function")b.dispatch("tavorin://open-files","null");})();)");
  const std::string script = event_dispatch_script("tavorin://drag-drop", R"({"paths":["/a\"b.pdf"]})");
  EXPECT_NE(script.find(R"(b.dispatch("tavorin://drag-drop","{\"paths\":[\"/a\\\"b.pdf\"]}"))"),
            std::string::npos)
      << script;
}

TEST(ProbeScript, ReportsThroughThePagesOwnInvoke) {
  const std::string_view script = kProbeScript;
  EXPECT_NE(script.find("\"write_diagnostic\""), std::string_view::npos);
  EXPECT_NE(script.find("из webview: документ "), std::string_view::npos);
  EXPECT_NE(script.find("\" элементов, ошибок \""), std::string_view::npos);
  EXPECT_NE(script.find("\" | \""), std::string_view::npos);
  EXPECT_NE(script.find("getElementById(\"root\")"), std::string_view::npos);
}

}  // namespace
}  // namespace tavorin::shell
