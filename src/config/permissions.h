#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::config {

// Checks the page's host commands ("plugin:group|command") against the
// resolved capability of the window that sends them.
class PermissionAuthority {
 public:
  PermissionAuthority() = default;
  // `allowed` maps each permitted host command key to the window labels
  // (exact glob patterns) it is allowed for.
  explicit PermissionAuthority(std::map<std::string, std::vector<std::string>, std::less<>> allowed);

  bool allows(std::string_view command_key, std::string_view window_label) const;
  const std::map<std::string, std::vector<std::string>, std::less<>>& allowed() const { return allowed_; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> allowed_;
};

}  // namespace tallyvane::config
