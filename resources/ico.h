#pragma once

// Reading an .ico file: its directory and the bytes of each image, in the
// order the directory lists them.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace resources {

struct IcoImage {
  std::uint32_t width = 0;  // 256 where the directory stores 0.
  std::uint32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::string data;  // A whole PNG file, or a headerless bitmap.

  bool is_png() const;
};

std::expected<std::vector<IcoImage>, std::string> parse_ico(std::string_view bytes);

// Width and height from a PNG's header chunk; an error unless `png` is a PNG.
std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> png_size(std::string_view png);

}  // namespace resources
