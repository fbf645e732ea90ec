/*
 * Starts a saved installer only when the exact path string has a digest in VerifiedInstallers. The
 * file is opened once through open_installer, which hashes it by descriptor, and launch_program
 * starts that same descriptor, so a file swapped in after the check never runs. Each refusal or
 * failure becomes the error string of the Reply.
 */
#include "commands/update/install.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "commands/update/installer_file.h"
#include "platform/log/log.h"

namespace tallyvane::update {

namespace {

constexpr std::string_view kInstallingLog = "[Update] Installing from: {}\n";
constexpr std::string_view kLaunchedLog = "[Update] Installer launched successfully\n";
constexpr std::string_view kNotVerifiedMessage = "Refusing to start {}: it is not an installer verified in this run";
constexpr std::string_view kLaunchFailedMessage = "Failed to launch installer: {}";
constexpr std::string_view kChangedMessage = "Refusing to start {}: it was changed after it was verified";

}  // namespace

app::Reply install_update(std::string_view installer_path, const VerifiedInstallers& verified) {
  logging::print(kInstallingLog, installer_path);
  std::optional<InstallerDigest> digest = verified.digest(installer_path);
  if (!digest) return std::unexpected(fmt::format(kNotVerifiedMessage, installer_path));
  // The path may lead elsewhere by now: what starts is the file opened here,
  // and only when it still holds the bytes that were verified.
  std::string path(installer_path);
  auto installer = open_installer(path);
  // A file that cannot be opened or read, such as a missing one, is reported with the system's
  // text as a launch failure. A link, non-regular, foreign or writable file falls through to the
  // "changed" message, as does a digest mismatch.
  if (!installer && installer.error().failure == OpenFailure::Unreadable)
    return std::unexpected(fmt::format(kLaunchFailedMessage, installer.error().message));
  if (!installer || installer->digest() != *digest)
    return std::unexpected(fmt::format(kChangedMessage, installer_path));
  if (auto launched = launch_program(*installer, path); !launched)
    return std::unexpected(fmt::format(kLaunchFailedMessage, launched.error()));
  logging::print(kLaunchedLog);
  return "null";
}

}  // namespace tallyvane::update
