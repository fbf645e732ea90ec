#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/update/verified_installers.h"
#include "platform/app/call.h"
#include "platform/updater/constants.h"

namespace tallyvane::update {

struct DownloadOptions {
  // The temporary directory, the system's when empty. The installer is saved
  // in a folder of this run's own inside it.
  std::filesystem::path directory;
  // No total time-out; the transfer is given up when fewer than
  // DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND arrive for this long.
  std::chrono::seconds stall_limit = DOWNLOAD_LOW_SPEED_TIME;
  // The largest installer that is read.
  std::uint64_t max_installer_bytes = INSTALLER_MAX_BYTES;
};

// Downloads the installer at `url` and its signature at `url` + ".minisig",
// verifies it with `update_key` (base64 of a minisign public-key file, or
// why the configuration gives none),
// saves it in this run's folder inside `options.directory` and answers the
// saved path as JSON. Only then is the path recorded in `verified`, with the
// digest of the verified bytes.
asio::awaitable<app::Reply> download_update(std::string url, std::expected<std::string, std::string> update_key,
                                            DownloadOptions options, VerifiedInstallers& verified);

}  // namespace tallyvane::update
