/*
 * Builds the header and client options that the update requests share. Checks are bounded by
 * connect and total time-outs and by the manifest size cap. Downloads are bounded by a low-speed
 * rule and a size cap given by the caller.
 */
#include "platform/updater/requests.h"

#include <string>

namespace tallyvane::update {

std::vector<http::Header> update_request_headers() {
  return {{.name = "User-Agent", .value = std::string(UPDATER_USER_AGENT)}};
}

// Options not set here keep the defaults of http::ClientOptions.
http::ClientOptions check_client_options(CheckLimits limits) {
  http::ClientOptions options;
  options.connect_timeout = limits.connect;
  options.total_timeout = limits.total;
  options.max_body_bytes = MANIFEST_MAX_BYTES;
  return options;
}

http::ClientOptions download_client_options(std::chrono::seconds stall_limit, std::uint64_t max_body_bytes) {
  http::ClientOptions options;
  // Only the low-speed rule and the body cap are set; the transfer ends when it stays below the
  // speed for stall_limit.
  options.low_speed =
      http::LowSpeedLimit{.bytes_per_second = DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND, .duration = stall_limit};
  options.max_body_bytes = max_body_bytes;
  return options;
}

}  // namespace tallyvane::update
