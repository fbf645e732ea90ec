/*
 * Extracts the first image of an icon file as 32 x 32 RGBA bytes. It checks the icon header and
 * the first directory entry, and bounds-checks where that entry's data lies. It requires the data
 * to be stored as PNG, then decodes it with libpng's simplified API into rows from the top.
 */
#include "config/embed/icon_image.h"

#include <png.h>

#include <array>
#include <cstring>

namespace tallyvane::config::embed {

namespace {

constexpr std::size_t kSide = 32;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  // Reads the highest byte first and shifts it up, so bytes 01 00 read at width 2 give 1.
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

// Frees the reader's memory on every path.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> first_icon_rgba(std::span<const std::uint8_t> ico) {
  // The header must hold reserved 0, type 1 and a non-zero image count. Only the first directory
  // entry, right after the 6-byte header, is read.
  if (ico.size() < kHeaderSize + kEntrySize || little_endian(ico, 0, 2) != 0 || little_endian(ico, 2, 2) != 1 ||
      little_endian(ico, 4, 2) == 0)
    return std::unexpected("not an icon file");
  const std::size_t entry = kHeaderSize;
  if (ico[entry] != kSide || ico[entry + 1] != kSide) return std::unexpected("the first image is not 32 x 32");
  const std::size_t size = little_endian(ico, entry + 8, 4);
  const std::size_t offset = little_endian(ico, entry + 12, 4);
  // Size is compared against the room left after offset, which avoids adding offset and size, a
  // sum that could wrap.
  if (offset > ico.size() || size > ico.size() - offset)
    return std::unexpected("the first image lies outside the file");
  std::span<const std::uint8_t> png = ico.subspan(offset, size);
  if (png.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin()))
    return std::unexpected("the first image is not stored as PNG");

  PngImage reader;
  if (!png_image_begin_read_from_memory(&reader.image, png.data(), png.size()))
    return std::unexpected(std::string("PNG: ") + reader.image.message);
  if (reader.image.width != kSide || reader.image.height != kSide)
    return std::unexpected("the first image's PNG is not 32 x 32");
  reader.image.format = PNG_FORMAT_RGBA;
  // With RGBA chosen, PNG_IMAGE_SIZE is 32 * 32 * 4 = 4096 bytes; the stride of 0 passed below
  // asks for packed rows.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, pixels.data(), 0, nullptr))
    return std::unexpected(std::string("PNG: ") + reader.image.message);
  return pixels;
}

}  // namespace tallyvane::config::embed
