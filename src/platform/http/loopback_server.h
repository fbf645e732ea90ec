#pragma once

// Forwards to the test-only header until the data-update tests include it
// from its new place.
#include "platform/http/testing/loopback_server.h"
