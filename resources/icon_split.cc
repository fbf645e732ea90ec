// Writes each PNG image of an .ico into an icon theme folder:
//   icon_split ICON.ico THEME_DIR NAME  ->  THEME_DIR/<w>x<h>/apps/NAME.png

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ico.h"

namespace fs = std::filesystem;

// Returns 2 for wrong arguments, 1 when reading, parsing or writing fails, and 0 once every image
// is written.
int main(int argc, char** argv) {
  if (argc != 4) {
    fmt::print(stderr, "usage: icon_split ICON.ico THEME_DIR NAME\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A failed open leaves failbit set without eofbit; the iterators work on the stream buffer and
  // do not change these flags.
  if (!in && !in.eof()) {
    fmt::print(stderr, "icon_split: cannot read {}\n", argv[1]);
    return 1;
  }
  auto images = resources::parse_ico(bytes);
  if (!images) {
    fmt::print(stderr, "icon_split: {}: {}\n", argv[1], images.error());
    return 1;
  }
  for (const resources::IcoImage& image : *images) {
    // One non-PNG image stops the tool, even after earlier images were already written.
    if (!image.is_png()) {
      fmt::print(stderr, "icon_split: the {}x{} image is not a PNG\n", image.width, image.height);
      return 1;
    }
    const fs::path folder = fs::path(argv[2]) / fmt::format("{}x{}", image.width, image.height) / "apps";
    std::error_code error;
    // The error is ignored here; a folder that could not be made shows up as the write failure
    // below.
    fs::create_directories(folder, error);
    std::ofstream out(folder / fmt::format("{}.png", argv[3]), std::ios::binary | std::ios::trunc);
    out.write(image.data.data(), static_cast<std::streamsize>(image.data.size()));
    // The stream state after flush reports both a failed open and a failed write.
    if (!out.flush()) {
      fmt::print(stderr, "icon_split: cannot write into {}\n", folder.string());
      return 1;
    }
  }
  return 0;
}
