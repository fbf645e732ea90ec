// The build's embedding tool:
//   tallyvane_embed page DIST OUT        the built page as the asset table
//   tallyvane_embed icon ICO OUT         the window icon as raw RGBA bytes
//   tallyvane_embed scripts OUT JS...    the injected scripts as literals
#include <fmt/format.h>

#include <cstdio>
#include <span>
#include <string_view>

#include "config/embed/icon_image.h"
#include "config/embed/page_table.h"
#include "config/embed/scripts.h"
#include "config/embed/source_text.h"

namespace embed = tallyvane::config::embed;

namespace {

std::expected<std::string, std::string> page_source(std::string_view dist) {
  auto table = embed::build_page_table(dist);
  if (!table) return std::unexpected(table.error());
  return embed::page_table_source(*table);
}

std::expected<std::string, std::string> icon_source(std::string_view ico_path) {
  auto ico = embed::read_file(ico_path);
  if (!ico) return std::unexpected(ico.error());
  auto pixels = embed::first_icon_rgba(*ico);
  if (!pixels) return std::unexpected(fmt::format("{}: {}", ico_path, pixels.error()));
  return "// Generated from the application icon; do not edit.\n" + embed::byte_list(*pixels);
}

int usage() {
  fmt::print(stderr, "usage: tallyvane_embed page DIST OUT | icon ICO OUT | scripts OUT HOST DIALOG SHELL UPDATER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (args.size() < 4) return usage();
  std::string_view mode = args[1];
  std::expected<std::string, std::string> source;
  std::string_view out;
  if (mode == "page" && args.size() == 4) {
    source = page_source(args[2]);
    out = args[3];
  } else if (mode == "icon" && args.size() == 4) {
    source = icon_source(args[2]);
    out = args[3];
  } else if (mode == "scripts" && args.size() == 7) {
    source = embed::scripts_source({args.begin() + 3, args.end()});
    out = args[2];
  } else {
    return usage();
  }
  if (source) {
    if (auto written = embed::write_file(out, *source); !written) source = std::unexpected(written.error());
  }
  if (!source) {
    fmt::print(stderr, "tallyvane_embed {}: {}\n", mode, source.error());
    return 1;
  }
  return 0;
}
