#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tallyvane::update {

// The installers that download_update verified and wrote completely in this
// run, by the path text it answered. The mutex is held only for one lookup,
// insertion or removal: never across a network wait, a file write or a
// process start.
class VerifiedInstallers {
 public:
  void add(std::string path);
  void remove(std::string_view path);
  // Exact, character for character.
  bool contains(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> paths_;
};

// The one set of the process, empty at start and kept until the program ends.
VerifiedInstallers& verified_installers();

}  // namespace tallyvane::update
