/*
 * Checks first_icon_rgba against the project's own icon. The unchanged file must decode to 32 × 32
 * × 4 = 4,096 bytes. Broken copies must each fail with the exact message that names their fault.
 */
#include "config/embed/icon_image.h"

#include <gtest/gtest.h>

#include "config/embed/source_text.h"

namespace tallyvane::config::embed {
namespace {

std::vector<std::uint8_t> project_icon() { return read_file(TALLYVANE_ICON).value(); }

TEST(IconImage, DecodesTheFirstImageOfTheProjectIcon) {
  auto pixels = first_icon_rgba(project_icon());
  ASSERT_TRUE(pixels.has_value()) << pixels.error();
  EXPECT_EQ(pixels->size(), 4096u);
}

TEST(IconImage, RejectsWhatIsNotA32PixelPngFirstImage) {
  const std::vector<std::uint8_t> icon = project_icon();
  // Each case copies the real icon and changes a single byte, so only the field under test is
  // wrong and every other check still passes.
  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> changed = icon;
    changed[at] = value;
    return changed;
  };
  // Keeping only the first 200 bytes leaves the first image's recorded extent reaching past the
  // end of the data.
  const std::vector<std::uint8_t> truncated(icon.begin(), icon.begin() + 200);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string_view error;
  } cases[] = {
      {"empty", {}, "not an icon file"},
      {"cursor type", with(2, 2), "not an icon file"},
      {"no images", with(4, 0), "not an icon file"},
      {"first image 16 wide", with(6, 16), "the first image is not 32 x 32"},
      {"cut short", truncated, "the first image lies outside the file"},
      {"offset past the end", with(21, 0xff), "the first image lies outside the file"},
      {"bitmap data", with(102, 0x28), "the first image is not stored as PNG"},
  };
  // The message is compared as well as the failure, so a copy rejected for the wrong reason still
  // fails the test.
  for (const auto& c : cases) {
    auto pixels = first_icon_rgba(c.bytes);
    ASSERT_FALSE(pixels.has_value()) << c.name;
    EXPECT_EQ(pixels.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace tallyvane::config::embed
