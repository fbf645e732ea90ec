/*
 * Builds the HTTP settings for update traffic. Every request carries the UPDATER_USER_AGENT
 * header. Checks get connect and total timeouts from CheckLimits, and downloads get a low-speed
 * limit of one byte per second over stall_limit.
 */
#include "commands/update/requests.h"

#include <string>

namespace tallyvane::update {

std::vector<http::Header> update_request_headers() {
  return {{.name = "User-Agent", .value = std::string(UPDATER_USER_AGENT)}};
}

http::ClientOptions check_client_options(CheckLimits limits) {
  http::ClientOptions options;
  options.connect_timeout = limits.connect;
  options.total_timeout = limits.total;
  return options;
}

http::ClientOptions download_client_options(std::chrono::seconds stall_limit) {
  http::ClientOptions options;
  options.low_speed = http::LowSpeedLimit{.bytes_per_second = 1, .duration = stall_limit};
  return options;
}

}  // namespace tallyvane::update
