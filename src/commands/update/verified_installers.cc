#include "commands/update/verified_installers.h"

namespace tallyvane::update {

void VerifiedInstallers::add(std::string path) {
  std::lock_guard lock(mutex_);
  paths_.insert(std::move(path));
}

void VerifiedInstallers::remove(std::string_view path) {
  std::lock_guard lock(mutex_);
  if (auto found = paths_.find(path); found != paths_.end()) paths_.erase(found);
}

bool VerifiedInstallers::contains(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return paths_.contains(path);
}

VerifiedInstallers& verified_installers() {
  static VerifiedInstallers installers;
  return installers;
}

}  // namespace tallyvane::update
