#include "config/permissions.h"

#include <algorithm>

namespace tallyvane::config {

PermissionAuthority::PermissionAuthority(std::map<std::string, std::vector<std::string>, std::less<>> allowed)
    : allowed_(std::move(allowed)) {}

bool PermissionAuthority::allows(std::string_view command_key, std::string_view window_label) const {
  auto found = allowed_.find(command_key);
  if (found == allowed_.end()) return false;
  return std::ranges::any_of(found->second, [&](const std::string& pattern) { return pattern == window_label; });
}

}  // namespace tallyvane::config
