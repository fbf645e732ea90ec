// Installs the desktop component into a fresh prefix with `cmake --install`
// and checks the entry and the themed icons it leaves there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ico.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as the empty string, so it shows as a content mismatch rather than an
// exception.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopInstallTest, InstallsTheEntryAndTheIconInEveryThemeSize) {
  // The process id keeps parallel runs in separate prefixes; remove_all clears anything left at
  // that path first.
  const fs::path prefix = fs::temp_directory_path() / ("tallyvane-install-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  // Paths are single-quoted so spaces survive the shell, and cmake's output is discarded, leaving
  // only the exit status checked.
  const std::string command = std::string("'") + CMAKE_COMMAND + "' --install '" + TALLYVANE_BUILD_DIR +
                              "' --component desktop --prefix '" + prefix.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  EXPECT_EQ(read_file(prefix / "share/applications/Tallyvane.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tallyvane\n"
            "Exec=kestrune\n"
            "Icon=Tallyvane\n"
            "Terminal=false\n"
            "Categories=Utility;\n");

  // Each image of the source icon must appear byte for byte under its size folder, for example
  // 256x256/apps/Tallyvane.png, so six images mean six installed files.
  auto ico = resources::parse_ico(read_file(TALLYVANE_ICON));
  ASSERT_TRUE(ico) << ico.error();
  ASSERT_EQ(ico->size(), 6u);
  for (const resources::IcoImage& image : *ico) {
    const fs::path png = prefix / "share/icons/hicolor" /
                         (std::to_string(image.width) + "x" + std::to_string(image.height)) / "apps/Tallyvane.png";
    EXPECT_EQ(read_file(png), image.data) << png;
  }
  fs::remove_all(prefix);
}

}  // namespace
