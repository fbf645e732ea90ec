#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "commands/update/installer_digest.h"

namespace tallyvane::update {

// The installers that download_update verified and wrote completely in this
// run, by the path text it answered, each with the digest of the bytes that
// were verified: whatever is at the path later must still hold those bytes.
// The mutex is held only for one lookup, insertion or removal: never across a
// network wait, a file write or a process start.
class VerifiedInstallers {
 public:
  // A download is about to replace the file at `path`: from now on the path is
  // not trusted. The ticket lets only this download's complete write trust it
  // again.
  std::uint64_t begin_replacing(const std::string& path);
  // Trusts `path` again, as holding the bytes of `digest`, unless a later
  // download has begun to replace it since `ticket` was taken; that one's
  // write decides.
  void finish_replacing(const std::string& path, std::uint64_t ticket, const InstallerDigest& digest);

  // Exact, character for character.
  bool contains(std::string_view path) const;
  // The digest of the verified bytes written at `path`; none when the path is
  // not trusted.
  std::optional<InstallerDigest> digest(std::string_view path) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, InstallerDigest, std::less<>> paths_;
  std::map<std::string, std::uint64_t, std::less<>> replacing_;
  std::uint64_t last_ticket_ = 0;
};

// The one set of the process, empty at start and kept until the program ends.
VerifiedInstallers& verified_installers();

}  // namespace tallyvane::update
