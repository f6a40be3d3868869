// Script text the shell evaluates in the page: calls of the page's
// dispatcher with values escaped so that no text can break out of them.
#pragma once

#include <string>
#include <string_view>

namespace tavorin::shell {

// A JavaScript string literal (double-quoted) holding `text`: quotes,
// backslashes, every control character, U+2028, U+2029 and "<" are escaped,
// bytes that are not UTF-8 become U+FFFD.
std::string js_string_literal(std::string_view text);

// Delivers an event to the page's dispatcher, if the page has one:
// window.__TAVORIN_BRIDGE__.dispatch(event, payloadJsonText).
std::string event_dispatch_script(std::string_view event, std::string_view payload_json);

// Body of an async function that resolves to true when the page lets the
// window close (no bridge: the call fails, and the shell closes).
inline constexpr std::string_view kCloseRequestScript =
    "return await window.__TAVORIN_BRIDGE__.requestClose();";

// Reports the page's state once to the diagnostic log through its own
// invoke: "из webview: документ <readyState>, в корне <children of #root or
// -1> элементов, ошибок <count>[: <errors joined by " | ">]", as soon as the
// page has come up (its invoke there, document complete, something under
// #root) or after 30 s as it is then. Does nothing when the page still has
// no invoke by then.
extern const std::string_view kProbeScript;

}  // namespace tavorin::shell
