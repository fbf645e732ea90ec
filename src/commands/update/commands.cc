/*
 * Adapts the application's update commands to the update functions, turning each command's
 * arguments into the values those functions expect. The download command reads the updater's
 * pubkey from the plugin settings. Download and install are both given the verified installers.
 */
#include "commands/update/commands.h"

#include "commands/update/check.h"
#include "commands/update/download.h"
#include "commands/update/install.h"
#include "commands/update/verified_installers.h"
#include "platform/updater/updater_facility.h"

namespace tallyvane::update {

// Arguments of an awaited call are built as locals first: g++ 12 mishandles
// temporaries inside a co_await expression.
asio::awaitable<app::Reply> check_update_manual_command() {
  ManifestSource source;
  co_return co_await check_update_manual(std::move(source));
}

asio::awaitable<app::Reply> check_update_command(app::AppHandle app) { co_return co_await check_update(app); }

asio::awaitable<app::Reply> download_update_command(app::AppHandle app, std::string url) {
  auto settings = updater::read_updater_settings(app.context().config.plugins);
  // A settings error is passed on as the key's error instead of failing here, so download_update
  // decides what a missing key means.
  std::expected<std::string, std::string> update_key =
      settings ? std::expected<std::string, std::string>(settings->pubkey) : std::unexpected(settings.error());
  DownloadOptions options;
  co_return co_await download_update(std::move(url), std::move(update_key), std::move(options), verified_installers());
}

asio::awaitable<app::Reply> install_update_command(std::string installer_path) {
  // Installing is not awaited; the coroutine only returns its reply.
  co_return install_update(installer_path, verified_installers());
}

}  // namespace tallyvane::update
