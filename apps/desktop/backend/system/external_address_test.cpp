/*
 * A table of addresses and what openable_external_address should return. Accepted web and mail
 * addresses come back trimmed with their letter case kept. Each refused one shows one rule: a bare
 * scheme, another scheme, a control character, or an attachment parameter, including ones hidden
 * by escapes, spacing or other separators.
 */
#include "system/external_address.h"

#include <gtest/gtest.h>

namespace tavorin::backend {
namespace {

TEST(ExternalAddress, WebAndMailAddressesWithoutAttachmentsLeaveTrimmed) {
  struct Case {
    std::string_view address;
    std::optional<std::string> handed_on;
  };
  // "attach" as a value or mailbox, and look-alikes such as "attached", are accepted; the explicit
  // length keeps the embedded NUL case whole.
  const Case cases[] = {
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      {" \tHTTP://Example.org/ \n", "HTTP://Example.org/"},
      {"MailTo:a@example.org?subject=attach&body=attachment",
       "MailTo:a@example.org?subject=attach&body=attachment"},
      {"mailto:a@example.org?attached=1&attachments=2", "mailto:a@example.org?attached=1&attachments=2"},
      {"mailto:attach@example.org", "mailto:attach@example.org"},
      {"mailto:", std::nullopt},
      {"https://", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"ftp://example.org", std::nullopt},
      {"https://example.org/\x01", std::nullopt},
      {std::string_view("https://example.org/\0x", 22), std::nullopt},
      {"https://example.org/\r\nX: 1", std::nullopt},
      {"https://example.org/\x7f", std::nullopt},
      {"mailto:a@example.org?attach=/etc/passwd", std::nullopt},
      {"mailto:a@example.org?ATTACHMENT=%2Fetc%2Fpasswd", std::nullopt},
      {"MAILTO:a@example.org?body=x;Attach=file:///etc/shadow", std::nullopt},
      {"mailto:a@example.org?%61ttach=/etc/passwd", std::nullopt},
      {"mailto:a@example.org?subject=x%2526attachment%253D/etc/passwd", std::nullopt},
      {"mailto:a@example.org%3Fattach=/etc/passwd", std::nullopt},
      {"mailto:a@example.org? attach =/etc/passwd", std::nullopt},
      {"mailto:a@example.org?attach", std::nullopt},
  };
  // The address goes into the failure message, so a broken case names itself.
  for (const Case& c : cases) EXPECT_EQ(openable_external_address(c.address), c.handed_on) << c.address;
}

}  // namespace
}  // namespace tavorin::backend
