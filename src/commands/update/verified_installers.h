#pragma once

#include <cstdint>
#include <map>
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
  // A download is about to replace the file at `path`: from now on the path is
  // not trusted. The ticket lets only this download's complete write trust it
  // again.
  std::uint64_t begin_replacing(const std::string& path);
  // Trusts `path` again unless a later download has begun to replace it since
  // `ticket` was taken; that one's write decides.
  void finish_replacing(const std::string& path, std::uint64_t ticket);

  // Exact, character for character.
  bool contains(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> paths_;
  std::map<std::string, std::uint64_t, std::less<>> replacing_;
  std::uint64_t last_ticket_ = 0;
};

// The one set of the process, empty at start and kept until the program ends.
VerifiedInstallers& verified_installers();

}  // namespace tallyvane::update
