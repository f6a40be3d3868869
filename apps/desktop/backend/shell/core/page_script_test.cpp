/*
 * Tests the script builders in three ways. js_string_literal is checked against a table of texts
 * and their expected literals, and event_dispatch_script by its exact text. kProbeScript is
 * checked by the pieces its text must hold, and also by running it under node on a simulated
 * clock, where each case's page changes readyState, root, errors or the bridge over time.
 */
#include "core/page_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/test_support.h"

namespace tavorin::shell {
namespace {

TEST(JsStringLiteral, EscapesEverythingThatCouldEndTheLiteralOrTheScript) {
  struct Case {
    std::string_view text;
    std::string_view literal;
  };
  // The \xFF byte is not UTF-8 and comes out as the three bytes of U+FFFD; the single quote stays
  // as it is, since the literal is double-quoted.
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
  // The payload is escaped a second time, so its plain quote becomes \" and its already escaped \"
  // becomes \\\".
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

// Runs the probe in node against a stand-in page on a simulated clock:
// `page` (script) sets `document.readyState`, `root` (null for none),
// `window.__errors` and `window.__TAVORIN__`, and may change them later with
// `at(ms, change)`. Answers each report as "<ms>: <line>", one a line.
std::string probe_reports(std::string_view page) {
  testing::TempDir dir;
  // Date.now and setTimeout are replaced so that time moves only when the run loop takes the next
  // timer, and invoke records each report as "<now>: <line>".
  const std::string stage = R"(
let now = 0;
const timers = [];
const at = (ms, run) => timers.push({ ms, run });
globalThis.Date = { now: () => now };
globalThis.setTimeout = (run, ms) => timers.push({ ms: now + ms, run });
const reports = [];
let root = { childElementCount: 0 };
globalThis.document = { readyState: "loading", getElementById: (id) => (id === "root" ? root : null) };
globalThis.window = { __TAVORIN__: { invoke: (command, args) => {
  reports.push(`${now}: ${command === "write_diagnostic" ? args.line : command}`);
  return Promise.resolve(null);
} } };
)";
  // Runs the timers earliest first, setting now to each one's time, and stops when none is left or
  // the next one lies past 120000 ms, well beyond the probe's 30 s limit.
  const std::string run = R"(
for (let next; (next = timers.sort((a, b) => a.ms - b.ms).shift()) && next.ms <= 120000; ) {
  now = next.ms;
  next.run();
}
process.stdout.write(reports.join("\n"));
)";
  // The stage comes first so the page's script can use at and root; then the probe runs and queues
  // its first timers; then the loop drives them.
  testing::write_file(dir / "probe.js", stage + std::string(page) + "\n" + std::string(kProbeScript) + run);
  const std::string command = std::string(TAVORIN_NODE) + " " + (dir / "probe.js").string();
  FILE* node = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, node)) > 0;) out.append(buffer, got);
  // A nonzero exit of node, such as a syntax error in a page, fails the test and shows what node
  // wrote.
  EXPECT_EQ(pclose(node), 0) << out;
  return out;
}

TEST(ProbeScript, ReportsOnceThePageHasComeUpOrAfterThirtySecondsAsItIsThen) {
  struct Case {
    std::string_view name;
    std::string_view page;
    std::string_view reports;
  };
  // The probe polls every 100 ms from 0, so a mount at 12050 is first seen at 12100 and a bridge
  // set at 5020 at 5100; a page that never comes up reports at 30000, the first poll where 30000 <
  // 30000 fails.
  const Case cases[] = {
      {"up at once", R"(document.readyState = "complete"; root.childElementCount = 1;)",
       "0: из webview: документ complete, в корне 1 элементов, ошибок 0"},
      {"slow to load and to mount",
       R"(at(4000, () => (document.readyState = "complete")); at(12050, () => (root.childElementCount = 1));)",
       "12100: из webview: документ complete, в корне 1 элементов, ошибок 0"},
      {"loaded, never mounted", R"(document.readyState = "complete";)",
       "30000: из webview: документ complete, в корне 0 элементов, ошибок 0"},
      {"never loaded, no root", R"(root = null;)",
       "30000: из webview: документ loading, в корне -1 элементов, ошибок 0"},
      {"two recorded errors",
       R"(document.readyState = "complete"; root.childElementCount = 2; window.__errors = ["a: b", "c"];)",
       "0: из webview: документ complete, в корне 2 элементов, ошибок 2: a: b | c"},
      {"bridge installed late",
       R"(const bridge = window.__TAVORIN__; window.__TAVORIN__ = undefined; document.readyState = "complete";
          root.childElementCount = 1; at(5020, () => (window.__TAVORIN__ = bridge));)",
       "5100: из webview: документ complete, в корне 1 элементов, ошибок 0"},
      {"no invoke",
       R"(document.readyState = "complete"; root.childElementCount = 1; window.__TAVORIN__ = {};)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(probe_reports(c.page), c.reports) << c.name;
}

}  // namespace
}  // namespace tavorin::shell
