#pragma once

#include <string_view>

#include "commands/update/verified_installers.h"
#include "platform/app/call.h"

namespace tallyvane::update {

// Starts the installer at `installer_path` when, character for character,
// it is one that download_update verified and saved in this run. Answers
// JSON null once the installer has started.
app::Reply install_update(std::string_view installer_path, const VerifiedInstallers& verified);

}  // namespace tallyvane::update
