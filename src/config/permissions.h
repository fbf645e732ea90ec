#pragma once

#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/host_commands.h"

namespace tallyvane::config {

enum class PermissionEffect { Allow, Deny };

// Lets (or forbids) exactly one command of its manifest's group.
struct Permission {
  std::string command;
  PermissionEffect effect = PermissionEffect::Allow;
};

struct PermissionSet {
  std::string name;
  std::string description;
  std::vector<std::string> members;  // local permission names or qualified set names
};

struct PermissionManifest {
  std::string key;
  std::string group;
  std::map<std::string, Permission, std::less<>> permissions;  // "allow-set-icon" -> {set_icon, Allow}
  PermissionSet default_set;
};

// A window label compiled into a pattern. Labels carry no wildcards, so a
// pattern matches exactly the label it was made from.
struct WindowPattern {
  std::string label;
  bool matches(std::string_view window_label) const { return label == window_label; }
};

struct AllowedCommand {
  std::vector<WindowPattern> windows;
};

// Host command key -> the entries that allow it.
using Capability = std::map<std::string, std::vector<AllowedCommand>, std::less<>>;

// "plugin:<group>|<command>"
std::string host_command_key(std::string_view group, std::string_view command);

// "allow-set-icon" for set_icon.
std::string permission_name(PermissionEffect effect, std::string_view command);

std::vector<PermissionManifest> build_manifests(std::span<const ManifestEntry> entries);

// Expands the granted permissions and sets ("core:window:allow-close",
// "updater:default") recursively into the commands they allow for one window.
// A name that no manifest defines is an error.
std::expected<Capability, std::string> resolve_capability(std::span<const PermissionManifest> manifests,
                                                          std::span<const std::string_view> grants,
                                                          std::string_view window_label);

// Checks the page's host commands against the capability of the window that
// sends them. Read-only once built; safe to share between threads.
class PermissionAuthority {
 public:
  PermissionAuthority() = default;
  PermissionAuthority(std::vector<PermissionManifest> manifests, Capability capability);
  // Grants each key to the windows with the given labels, with no manifests
  // behind it: a small authority for tests of the window layer.
  explicit PermissionAuthority(const std::map<std::string, std::vector<std::string>, std::less<>>& labels_by_key);

  bool allows(std::string_view command_key, std::string_view window_label) const;

  const std::vector<PermissionManifest>& manifests() const { return manifests_; }
  const Capability& capability() const { return capability_; }

 private:
  std::vector<PermissionManifest> manifests_;
  Capability capability_;
};

}  // namespace tallyvane::config
