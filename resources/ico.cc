/*
 * Reads an .ico file: checks the six-byte header for a zero reserved field, type 1 and the image
 * count, checks that all sixteen-byte directory entries fit, then copies each image's bytes out by
 * the size and offset its entry stores. Every failure returns a short text through std::expected,
 * and the first problem found ends the parse. png_size separately reads width and height from a
 * PNG header, so callers can compare them with the directory's sizes.
 */
#include "ico.h"

#include <fmt/format.h>

namespace resources {
namespace {

// is_png and png_size both compare this as a prefix of the image bytes.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kTypeIcon = 1;

// Assembles width bytes starting at offset, least significant first, so bytes 0x01 0x02 give
// 0x0201. It does no bounds check; callers check the length first.
std::uint32_t little_endian(std::string_view bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

std::uint32_t big_endian32(std::string_view bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

}  // namespace

bool IcoImage::is_png() const { return data.starts_with(kPngSignature); }

std::expected<std::vector<IcoImage>, std::string> parse_ico(std::string_view bytes) {
  // A type other than 1, as in a cursor file with type 2, is rejected here.
  if (bytes.size() < kHeaderSize || little_endian(bytes, 0, 2) != 0 || little_endian(bytes, 2, 2) != kTypeIcon) {
    return std::unexpected("not an icon file");
  }
  const std::size_t count = little_endian(bytes, 4, 2);
  // count is at most 65535, so count * 16 cannot overflow, and the whole directory is known to fit
  // before any entry is read.
  if (bytes.size() < kHeaderSize + count * kEntrySize) return std::unexpected("icon directory is cut short");

  std::vector<IcoImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    const std::uint32_t size = little_endian(bytes, entry + 8, 4);
    const std::uint32_t offset = little_endian(bytes, entry + 12, 4);
    // offset is tested first so bytes.size() - offset cannot wrap; comparing size with the room
    // left also avoids adding offset and size. An empty image whose offset equals the file size is
    // accepted.
    if (offset > bytes.size() || size > bytes.size() - offset) {
      return std::unexpected(fmt::format("icon image {} lies outside the file", i));
    }
    // A single directory byte cannot hold 256, so 0 stands for it.
    const auto dimension = [](std::uint32_t stored) { return stored == 0 ? 256u : stored; };
    images.push_back(IcoImage{
        .width = dimension(little_endian(bytes, entry, 1)),
        .height = dimension(little_endian(bytes, entry + 1, 1)),
        .planes = static_cast<std::uint16_t>(little_endian(bytes, entry + 4, 2)),
        .bit_count = static_cast<std::uint16_t>(little_endian(bytes, entry + 6, 2)),
        .data = std::string(bytes.substr(offset, size)),
    });
  }
  return images;
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> png_size(std::string_view png) {
  // The signature, then the IHDR chunk: length, type, width, height.
  constexpr std::size_t kIhdrEnd = 24;
  // Eight signature bytes, then a 4-byte length, the 4-byte type at 12 and big-endian width and
  // height at 16 and 20, 24 bytes in all.
  if (!png.starts_with(kPngSignature) || png.size() < kIhdrEnd || png.substr(12, 4) != "IHDR") {
    return std::unexpected("not a PNG image");
  }
  return std::pair{big_endian32(png, 16), big_endian32(png, 20)};
}

}  // namespace resources
