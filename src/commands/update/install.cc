#include "commands/update/install.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "commands/update/installer_file.h"

namespace tallyvane::update {

namespace {

constexpr std::string_view kInstallingLog = "[Update] Installing from: {}\n";
constexpr std::string_view kLaunchedLog = "[Update] Installer launched successfully\n";
constexpr std::string_view kNotVerifiedMessage = "Refusing to start {}: it is not an installer verified in this run";
constexpr std::string_view kLaunchFailedMessage = "Failed to launch installer: {}";

}  // namespace

app::Reply install_update(std::string_view installer_path, const VerifiedInstallers& verified) {
  fmt::print(stderr, kInstallingLog, installer_path);
  if (!verified.contains(installer_path)) return std::unexpected(fmt::format(kNotVerifiedMessage, installer_path));
  if (auto launched = launch_program(std::string(installer_path)); !launched)
    return std::unexpected(fmt::format(kLaunchFailedMessage, launched.error()));
  fmt::print(stderr, kLaunchedLog);
  return "null";
}

}  // namespace tallyvane::update
