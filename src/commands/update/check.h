#pragma once

#include <asio/awaitable.hpp>
#include <string>

#include "platform/app/call.h"
#include "platform/updater/constants.h"
#include "platform/updater/updater_facility.h"

// The two update checks. Each answers its info's JSON or a message text.
namespace tallyvane::update {

struct ManifestSource {
  std::string url = std::string(UPDATE_MANIFEST_URL);
  CheckLimits limits;
};

// Reads the manifest and compares its version with CURRENT_VERSION.
asio::awaitable<app::Reply> check_update_manual(ManifestSource source);

// Asks the registered UpdaterFacility.
asio::awaitable<app::Reply> check_update(app::AppHandle app);

// The answer and log lines for one outcome of the facility's check.
app::Reply answer_update_check(const updater::CheckOutcome& outcome);

}  // namespace tallyvane::update
