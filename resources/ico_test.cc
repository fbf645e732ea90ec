/*
 * Checks parse_ico against the application icon, which must hold six 32-bit PNG images in a fixed
 * size order whose PNG headers agree with their directory entries, and against small hand-built
 * files. entry builds one sixteen-byte directory entry, so each malformed file breaks exactly one
 * rule and must give that rule's error text.
 */
#include "ico.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace resources {
namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sizes every consumer of the icon relies on: the window icon is the
// first image, the theme and the program file take all of them.
TEST(IcoTest, ApplicationIconHoldsSixPngImagesInOrder) {
  auto images = parse_ico(read_file(TALLYVANE_ICON));
  ASSERT_TRUE(images) << images.error();
  const std::vector<std::uint32_t> expected = {32, 16, 24, 48, 64, 256};
  ASSERT_EQ(images->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const IcoImage& image = (*images)[i];
    EXPECT_EQ(image.width, expected[i]);
    EXPECT_EQ(image.height, expected[i]);
    EXPECT_EQ(image.bit_count, 32);
    auto size = png_size(image.data);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, std::pair(expected[i], expected[i]));
  }
}

// Width and height bytes, colour count and reserved zero, planes 1, bit count 32, then size and
// offset as little-endian 32-bit values: 16 bytes, as parse_ico expects.
std::string entry(std::uint8_t size, std::uint32_t bytes, std::uint32_t offset) {
  std::string e = {static_cast<char>(size), static_cast<char>(size), 0, 0, 1, 0, 32, 0};
  for (std::uint32_t v : {bytes, offset}) {
    for (int i = 0; i < 4; ++i) e += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  return e;
}

TEST(IcoTest, MalformedFilesAreRejected) {
  // Header with reserved 0, type 1 and one image; the image data after one entry starts at 6 + 16
  // = 22.
  const std::string one_image = std::string("\0\0\1\0\1\0", 6);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "not an icon file"},
      {"cursor file", std::string("\0\0\2\0\0\0", 6), "not an icon file"},
      {"directory cut short", one_image + "\x20\x20", "icon directory is cut short"},
      {"image past the end", one_image + entry(32, 100, 22) + "abc", "icon image 0 lies outside the file"},
      {"offset past the end", one_image + entry(32, 0, 4000), "icon image 0 lies outside the file"},
  };
  // "directory cut short" has 8 bytes where 22 are needed; "image past the end" declares 100 bytes
  // at 22 but only 3 follow; "offset past the end" places an empty image at 4000.
  for (const Case& c : cases) {
    auto images = parse_ico(c.bytes);
    ASSERT_FALSE(images) << c.name;
    EXPECT_EQ(images.error(), c.error) << c.name;
  }
}

TEST(IcoTest, DirectorySizeZeroMeans256) {
  // Size byte 0 must read as 256, and "abc" lacks the PNG signature, so is_png is false.
  const std::string file = std::string("\0\0\1\0\1\0", 6) + entry(0, 3, 22) + "abc";
  auto images = parse_ico(file);
  ASSERT_TRUE(images) << images.error();
  ASSERT_EQ(images->size(), 1u);
  EXPECT_EQ((*images)[0].width, 256u);
  EXPECT_EQ((*images)[0].data, "abc");
  EXPECT_FALSE((*images)[0].is_png());
}

}  // namespace
}  // namespace resources
