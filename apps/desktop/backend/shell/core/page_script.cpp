#include "core/page_script.h"

#include <fmt/format.h>

#include "text/utf8.h"

namespace tavorin::shell {

std::string js_string_literal(std::string_view raw) {
  const std::string text = text::utf8_lossy(raw);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '<': out += "\\u003c"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{:04x}", c);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in older script grammars.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string event_dispatch_script(std::string_view event, std::string_view payload_json) {
  return fmt::format(
      "(function(){{var b=window.__TAVORIN_BRIDGE__;if(b&&typeof "
      "b.dispatch===\"function\")b.dispatch({},{});}})();",
      js_string_literal(event), js_string_literal(payload_json));
}

// The report waits (at most 30 s) until the page has come up: its bridge
// installed, its document complete and its interface built under the root;
// a page that is only slow to come up then reports what a fast one does.
const std::string_view kProbeScript =
    "(function(){"
    "var started=Date.now();"
    "function report(){"
    "var t=window.__TAVORIN__;var invoke=t&&t.invoke;"
    "var root=document.getElementById(\"root\");"
    "var up=typeof "
    "invoke===\"function\"&&document.readyState===\"complete\"&&!!root&&root.childElementCount>0;"
    "if(!up&&Date.now()-started<30000)return setTimeout(report,100);"
    "if(typeof invoke!==\"function\")return;"
    "var errors=window.__errors;var count=errors?errors.length:0;"
    "var line=\"из webview: документ \"+document.readyState+\", в корне \"+(root?root.childElementCount:-1)+"
    "\" элементов, ошибок \"+count+(count?\": \"+Array.prototype.join.call(errors,\" | \"):\"\");"
    "try{Promise.resolve(invoke(\"write_diagnostic\",{line:line})).catch(function(){});}catch(e){}"
    "}"
    "report();"
    "})();";

}  // namespace tavorin::shell
