#pragma once

#include <chrono>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/updater/constants.h"

// How every update request is made.
namespace tallyvane::update {

// Exactly one header of ours: "User-Agent" set to UPDATER_USER_AGENT.
std::vector<http::Header> update_request_headers();

// The manifest checks: connect and total time-outs, bodies up to
// MANIFEST_MAX_BYTES.
http::ClientOptions check_client_options(CheckLimits limits);

// The installer and its signature: bodies up to `max_body_bytes`, no total
// time-out, but the transfer is given up when fewer than
// DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND arrive for `stall_limit`.
http::ClientOptions download_client_options(std::chrono::seconds stall_limit, std::uint64_t max_body_bytes);

}  // namespace tallyvane::update
