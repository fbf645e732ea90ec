#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/update/verified_installers.h"
#include "platform/app/call.h"

namespace tallyvane::update {

struct DownloadOptions {
  // The temporary directory, the system's when empty. The installer is saved
  // in a folder of this run's own inside it.
  std::filesystem::path directory;
  // No total time-out; the transfer is given up when less than one byte per
  // second arrives for this long.
  std::chrono::seconds stall_limit{60};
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
