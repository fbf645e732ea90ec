/*
 * Checks open_target, the decision behind ShellFacility::open, against a table of page arguments,
 * and checks that a refusal names the address it turned down.
 */
#include "platform/shell/shell_facility.h"

#include <gtest/gtest.h>

namespace tallyvane::shell {
namespace {

using nlohmann::json;

TEST(ShellOpen, OpensOnlyWebAndMailAddresses) {
  struct Case {
    const char* args;
    const char* target;  // nullptr when refused
  };
  // Accepted rows show the scheme is lower-cased and a null "with" is ignored. Refused rows cover
  // other schemes, no host, a blank in the host, a named program, and a path that is empty, not a
  // string or missing.
  const Case cases[] = {
      {R"({"path": "https://example.org/a?b=c#d"})", "https://example.org/a?b=c#d"},
      {R"({"path": "HTTP://example.org"})", "http://example.org"},
      {R"({"path": "mailto:someone@example.org"})", "mailto:someone@example.org"},
      {R"({"path": "https://example.org", "with": null})", "https://example.org"},
      {R"({"path": "file:///etc/passwd"})", nullptr},
      {R"({"path": "/usr/bin/xterm"})", nullptr},
      {R"x({"path": "javascript:alert(1)"})x", nullptr},
      {R"({"path": "ftp://example.org/file"})", nullptr},
      {R"({"path": "https:///no-host"})", nullptr},
      {R"({"path": "https://exa mple.org"})", nullptr},
      {R"({"path": "https://example.org", "with": "firefox"})", nullptr},
      {R"({"path": ""})", nullptr},
      {R"({"path": 5})", nullptr},
      {R"({})", nullptr},
      {R"([])", nullptr},
  };
  for (const auto& c : cases) {
    auto target = open_target(json::parse(c.args));
    if (c.target) {
      ASSERT_TRUE(target.has_value()) << c.args << ": " << target.error();
      EXPECT_EQ(*target, c.target);
    } else {
      EXPECT_FALSE(target.has_value()) << c.args << " opened " << *target;
    }
  }
}

TEST(ShellOpen, RefusalNamesTheAddress) {
  // The whole message is compared, so any change to its wording must be made here as well.
  EXPECT_EQ(open_target(json{{"path", "file:///etc/passwd"}}).error(),
            "Failed to open file:///etc/passwd: only http, https and mailto addresses are opened");
}

}  // namespace
}  // namespace tallyvane::shell
