/*
 * Tracks which installer paths are trusted. begin_replacing withdraws trust and hands out a fresh
 * ticket; finish_replacing restores trust with a digest only when that ticket is still the newest
 * one for the path.
 */
#include "commands/update/verified_installers.h"

namespace tallyvane::update {

std::uint64_t VerifiedInstallers::begin_replacing(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (auto found = paths_.find(path); found != paths_.end()) paths_.erase(found);
  replacing_[path] = ++last_ticket_;
  return last_ticket_;
}

void VerifiedInstallers::finish_replacing(const std::string& path, std::uint64_t ticket,
                                          const InstallerDigest& digest) {
  std::lock_guard lock(mutex_);
  auto found = replacing_.find(path);
  // If download A took ticket 1 and B then took 2, A's finish sees 2 and is ignored, and B's
  // finish trusts the path with B's digest.
  if (found == replacing_.end() || found->second != ticket) return;
  replacing_.erase(found);
  paths_.insert_or_assign(path, digest);
}

bool VerifiedInstallers::contains(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return paths_.contains(path);
}

std::optional<InstallerDigest> VerifiedInstallers::digest(std::string_view path) const {
  std::lock_guard lock(mutex_);
  auto found = paths_.find(path);
  if (found == paths_.end()) return std::nullopt;
  return found->second;
}

VerifiedInstallers& verified_installers() {
  static VerifiedInstallers installers;
  return installers;
}

}  // namespace tallyvane::update
