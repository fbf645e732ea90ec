/*
 * Checks add_script_sources on one policy per case: appending inside an existing script-src,
 * skipping an existing hash, seeding a new script-src from default-src or from nothing,
 * normalizing blanks and keeping a name's case, and leaving the policy untouched when no sources
 * are given.
 */
#include "platform/webview/content_security_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallyvane::webview {
namespace {

TEST(ContentSecurityPolicy, AddsScriptSourcesInPlace) {
  struct Case {
    const char* policy;
    std::vector<std::string> sources;
    const char* expected;
  };
  const Case cases[] = {
      {"default-src 'self'; script-src 'self' 'unsafe-eval'; img-src data:",
       {"'sha256-a'", "'sha256-b'"},
       "default-src 'self'; script-src 'self' 'unsafe-eval' 'sha256-a' 'sha256-b'; img-src data:"},
      {"script-src 'self' 'sha256-a'", {"'sha256-a'", "'sha256-b'"}, "script-src 'self' 'sha256-a' 'sha256-b'"},
      {"default-src 'self' https:; style-src 'self'",
       {"'sha256-a'"},
       "default-src 'self' https:; style-src 'self'; script-src 'self' https: 'sha256-a'"},
      {"style-src 'self'", {"'sha256-a'"}, "style-src 'self'; script-src 'sha256-a'"},
      {"  default-src  'self' ;SCRIPT-SRC 'self';  ",
       {"'sha256-a'"},
       "default-src 'self'; SCRIPT-SRC 'self' 'sha256-a'"},
      {"default-src 'self'; script-src 'self'", {}, "default-src 'self'; script-src 'self'"},
  };
  for (const auto& c : cases) EXPECT_EQ(add_script_sources(c.policy, c.sources), c.expected) << c.policy;
}

}  // namespace
}  // namespace tallyvane::webview
