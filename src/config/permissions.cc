/*
 * Builds permission manifests from the constant entries and resolves a list of grants into a
 * Capability. The Capability maps keys of the form "plugin:<group>|<command>" to the windows
 * allowed to call them. build_manifests gives each command an allow- and a deny- permission, plus
 * a default set made of allow- names and named sets. resolve_capability feeds each grant to a
 * Resolver, which expands default sets recursively and records the allowed commands; the first
 * failing grant aborts the whole result. PermissionAuthority then answers whether a command key
 * may run in a given window.
 */
#include "config/permissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace tallyvane::config {

namespace {

constexpr std::string_view kDefaultSet = "default";

// This is a linear search by key. With duplicate keys the first manifest wins, and an unknown key
// gives nullptr.
const PermissionManifest* find_manifest(std::span<const PermissionManifest> manifests, std::string_view key) {
  auto found = std::ranges::find(manifests, key, &PermissionManifest::key);
  return found == manifests.end() ? nullptr : &*found;
}

class Resolver {
 public:
  Resolver(std::span<const PermissionManifest> manifests, std::string_view window_label)
      : manifests_(manifests), window_label_(window_label) {}

  std::expected<void, std::string> grant(std::string_view qualified) {
    // The split is at the last colon. "core:window:allow-close" gives manifest "core:window" and
    // name "allow-close", while "core:default" gives manifest "core" and name "default".
    auto colon = qualified.rfind(':');
    if (colon == std::string_view::npos) return std::unexpected(fmt::format("unqualified permission {:?}", qualified));
    const PermissionManifest* manifest = find_manifest(manifests_, qualified.substr(0, colon));
    if (!manifest) return std::unexpected(fmt::format("no manifest for permission {:?}", qualified));
    return grant_in(*manifest, qualified.substr(colon + 1));
  }

  // This moves the map out, so it belongs after the last grant.
  Capability take() { return std::move(capability_); }

 private:
  std::expected<void, std::string> grant_in(const PermissionManifest& manifest, std::string_view name) {
    if (name == kDefaultSet) {
      // A set reached twice adds nothing new, and a cycle stops here.
      if (!expanded_.insert(manifest.key).second) return {};
      for (const std::string& member : manifest.default_set.members) {
        // Members without a colon, such as "allow-app-hide", name permissions of this same
        // manifest. Qualified ones, such as "core:app:default", go back through grant to find
        // their own manifest.
        auto granted = member.find(':') == std::string::npos ? grant_in(manifest, member) : grant(member);
        if (!granted) return granted;
      }
      return {};
    }
    auto permission = manifest.permissions.find(name);
    if (permission == manifest.permissions.end())
      return std::unexpected(fmt::format("manifest {:?} has no permission {:?}", manifest.key, name));
    // Deny permissions exist in every manifest, but only allow ones may enter a capability.
    if (permission->second.effect == PermissionEffect::Deny)
      return std::unexpected(fmt::format("deny permission {}:{} cannot be granted", manifest.key, name));
    auto& entries = capability_[host_command_key(manifest.group, permission->second.command)];
    // Only the first grant of a command creates an entry. A command reached through several sets
    // keeps that one entry, which holds this resolver's window label.
    if (entries.empty()) entries.push_back({.windows = {WindowPattern{std::string(window_label_)}}});
    return {};
  }

  std::span<const PermissionManifest> manifests_;
  std::string_view window_label_;
  std::set<std::string, std::less<>> expanded_;
  Capability capability_;
};

}  // namespace

std::string host_command_key(std::string_view group, std::string_view command) {
  return fmt::format("plugin:{}|{}", group, command);
}

std::string permission_name(PermissionEffect effect, std::string_view command) {
  std::string name = effect == PermissionEffect::Allow ? "allow-" : "deny-";
  // Underscores become hyphens, so "set_always_on_top" gives "allow-set-always-on-top". The same
  // spelling must be used in the grant lists.
  std::ranges::replace_copy(command, std::back_inserter(name), '_', '-');
  return name;
}

std::vector<PermissionManifest> build_manifests(std::span<const ManifestEntry> entries) {
  std::vector<PermissionManifest> manifests;
  for (const ManifestEntry& entry : entries) {
    PermissionManifest manifest{.key = std::string(entry.key),
                                .group = std::string(entry.group),
                                .permissions = {},
                                .default_set = {.name = std::string(kDefaultSet), .description = "", .members = {}}};
    // The map is keyed by permission name, so two commands that differ only by '_' versus '-'
    // would collide and only the first would be kept.
    for (std::string_view command : entry.commands)
      for (PermissionEffect effect : {PermissionEffect::Allow, PermissionEffect::Deny})
        manifest.permissions.emplace(permission_name(effect, command),
                                     Permission{.command = std::string(command), .effect = effect});
    for (std::string_view command : entry.default_commands)
      manifest.default_set.members.push_back(permission_name(PermissionEffect::Allow, command));
    for (std::string_view set : entry.default_sets) manifest.default_set.members.emplace_back(set);
    manifests.push_back(std::move(manifest));
  }
  return manifests;
}

std::expected<Capability, std::string> resolve_capability(std::span<const PermissionManifest> manifests,
                                                          std::span<const std::string_view> grants,
                                                          std::string_view window_label) {
  Resolver resolver(manifests, window_label);
  for (std::string_view grant : grants)
    if (auto granted = resolver.grant(grant); !granted) return std::unexpected(granted.error());
  return resolver.take();
}

PermissionAuthority::PermissionAuthority(std::vector<PermissionManifest> manifests, Capability capability)
    : manifests_(std::move(manifests)), capability_(std::move(capability)) {}

PermissionAuthority::PermissionAuthority(
    const std::map<std::string, std::vector<std::string>, std::less<>>& labels_by_key) {
  for (const auto& [key, labels] : labels_by_key) {
    AllowedCommand entry;
    for (const std::string& label : labels) entry.windows.push_back(WindowPattern{label});
    // Each key gets a single entry listing all of its labels. An empty label list gives an entry
    // that no window can match.
    capability_[key].push_back(std::move(entry));
  }
}

// A command is allowed when any entry for its key has any window pattern matching the label. Keys
// absent from the map are refused.
bool PermissionAuthority::allows(std::string_view command_key, std::string_view window_label) const {
  auto found = capability_.find(command_key);
  if (found == capability_.end()) return false;
  return std::ranges::any_of(found->second, [&](const AllowedCommand& entry) {
    return std::ranges::any_of(entry.windows,
                               [&](const WindowPattern& pattern) { return pattern.matches(window_label); });
  });
}

}  // namespace tallyvane::config
