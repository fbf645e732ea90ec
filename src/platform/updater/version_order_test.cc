/*
 * Tests is_newer_version against the current version 0.0.8 on texts that should and should not
 * count as newer. It also checks that a sorted list of versions is strictly ascending in both
 * directions, and that build metadata leaves precedence equal.
 */
#include "platform/updater/version_order.h"

#include <gtest/gtest.h>

namespace tallyvane::update {
namespace {

TEST(VersionOrderTest, NewerThanTheCurrentVersion) {
  struct Case {
    const char* latest;
    bool newer;
  };
  // Numeric parts compare as numbers, so 0.0.10 and 0.0.80 are newer. A pre-release of a higher
  // patch is newer, and build metadata changes nothing. Texts the parser refuses are never newer:
  // spaces, leading zeros, an empty pre-release or build part, an empty identifier, a capital V,
  // or a patch too large for the parser.
  const Case cases[] = {
      {"0.0.9", true},          {"0.0.10", true},
      {"0.0.80", true},         {"0.1.0", true},
      {"1.0.0", true},          {"v0.0.9", true},
      {"0.0.9-rc.1", true},     {"0.0.9+build.7", true},
      {"0.0.8", false},         {"0.0.7", false},
      {"0.0.8-beta", false},    {"v0.0.8", false},
      {"0.0.8+build.9", false}, {"", false},
      {" 0.0.9", false},        {"0.0.9 ", false},
      {"abc", false},           {"0.0", false},
      {"0.0.9.1", false},       {"00.0.9", false},
      {"0.0.9-", false},        {"0.0.9-rc..1", false},
      {"0.0.9+", false},        {"V0.0.9", false},
      {"-0.0.9", false},        {"0.0.18446744073709551616", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_newer_version(c.latest, "0.0.8"), c.newer) << c.latest;
  // An unreadable current version also makes nothing newer.
  EXPECT_FALSE(is_newer_version("0.0.9", "not a version"));
}

TEST(VersionOrderTest, PrecedenceOfPreReleases) {
  // Each sorts strictly before the next.
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                             "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                             "1.1.0",       "2.0.0",         "18446744073709551615.0.0"};
  // Checking each neighbouring pair both ways proves a strict order with no ties. It also shows
  // numeric identifiers below alphanumeric ones, and beta.2 below beta.11.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_TRUE(is_newer_version(ascending[i + 1], ascending[i])) << ascending[i + 1] << " > " << ascending[i];
    EXPECT_FALSE(is_newer_version(ascending[i], ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
  }
  // Versions that differ only in build metadata compare equal.
  EXPECT_EQ(compare_versions(*config::parse_semantic_version("1.0.0+a"), *config::parse_semantic_version("1.0.0+b")),
            std::strong_ordering::equal);
}

}  // namespace
}  // namespace tallyvane::update
