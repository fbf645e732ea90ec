/*
 * Exercises the installer path on real files in temporary directories: naming the saved file from
 * a URL, writing it owner-only, keeping one private folder, opening and hashing only regular files
 * of this user, tracking verified digests per path, and starting installers through
 * install_update. Started installers run detached, so the start tests wait for a marker file that
 * the installer writes instead of an exit status.
 */
#include "commands/update/installer_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "commands/update/install.h"
#include "commands/update/testing/files.h"
#include "testing/temp_dir.h"

namespace tallyvane::update {
namespace {

namespace fs = std::filesystem;

// Views the text's characters as bytes without copying, so the span is valid only while the text's
// storage lives.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(InstallerFileTest, NamesTheSavedFile) {
  struct Case {
    const char* url;
    const char* name;
  };
  // Only what follows the last slash counts, so query and fragment stay in the name. An empty
  // tail, "." or "..", or any backslash or colon falls back to update.exe, and a URL with no slash
  // is taken whole.
  const Case cases[] = {
      {"https://u.example/dl/setup-0.0.9.exe", "setup-0.0.9.exe"},
      {"https://u.example/dl/setup.exe?token=1#top", "setup.exe?token=1#top"},
      {"https://u.example/dl/", "update.exe"},
      {"https://u.example/dl/..", "update.exe"},
      {"https://u.example/dl/.", "update.exe"},
      {"https://u.example/dl/..\\..\\evil.exe", "update.exe"},
      {"https://u.example/dl/C:evil.exe", "update.exe"},
      {"setup.exe", "setup.exe"},
      {"", "update.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(installer_file_name(c.url), c.name) << c.url;
}

TEST(InstallerFileTest, WritesAFreshOwnerOnlyExecutable) {
  test_support::TempDir dir;
  fs::path target = dir.path() / "setup.exe";
  fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "keep me";
  // The target starts as a link to victim, so a write that followed the link would overwrite
  // victim's content.
  fs::create_symlink(victim, target);

  ASSERT_TRUE(write_installer(target.string(), as_bytes("new installer")).has_value());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_text(victim), "keep me");
  EXPECT_EQ(read_text(target), "new installer");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mode is exactly owner read, write and execute, because the fchmod after the open sets it
  // whatever the umask is.
  EXPECT_EQ(info.st_mode & 07777, S_IRWXU);

  // An existing file of the name is replaced, whatever its permissions were.
  fs::permissions(target, fs::perms::owner_read);
  ASSERT_TRUE(write_installer(target.string(), as_bytes("second")).has_value());
  EXPECT_EQ(read_text(target), "second");

  // The unlink's ENOENT is ignored, and the exclusive open then fails for the missing parent, so
  // the error belongs to the Create stage.
  auto failed = write_installer((dir.path() / "missing" / "setup.exe").string(), as_bytes("x"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().stage, WriteStage::Create);
  EXPECT_EQ(failed.error().message, "No such file or directory");
}

TEST(InstallerFileTest, KeepsOnePrivateFolderInTheTemporaryDirectory) {
  test_support::TempDir temp;
  auto folder = private_folder(temp.path());
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_EQ(folder->parent_path(), temp.path());
  EXPECT_THAT(folder->filename().string(), ::testing::StartsWith("kestrune-update-"));
  struct stat info {};
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, S_IRWXU);
  // A second call for the same directory returns the remembered folder instead of making another.
  EXPECT_EQ(private_folder(temp.path()), folder);

  // Gone (a clean-up of the temporary directory), opened to others, or
  // swapped for a link: a new folder is made.
  const std::function<void(const fs::path&)> spoil[] = {
      [](const fs::path& path) { fs::remove_all(path); },
      [](const fs::path& path) { fs::permissions(path, fs::perms::all); },
      [&](const fs::path& path) {
        // The real directory moves aside and a link takes its name, so lstat sees a link rather
        // than a directory, though the target is still private.
        fs::path aside = temp.path() / "aside";
        fs::rename(path, aside);
        fs::create_directory_symlink(aside, path);
      },
  };
  // Each change spoils the currently remembered folder. The next call must notice it through
  // is_private_folder and make a new folder, and the call after that must return the new one
  // again.
  for (const auto& change : spoil) {
    fs::path before = private_folder(temp.path()).value();
    change(before);
    auto after = private_folder(temp.path());
    ASSERT_TRUE(after.has_value()) << after.error();
    EXPECT_NE(*after, before);
    EXPECT_EQ(private_folder(temp.path()), after);
  }

  // mkdtemp fails when the temporary directory itself is missing, and the error is the system's
  // text.
  auto failed = private_folder(temp.path() / "missing");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "No such file or directory");
}

TEST(InstallerFileTest, OpensOnlyARegularFileOfOurs) {
  test_support::TempDir dir;
  const std::string script = "#!/bin/sh\nexit 0\n";
  fs::path own = dir.path() / "own.sh";
  ASSERT_TRUE(write_installer(own.string(), as_bytes(script)).has_value());
  fs::path binary = dir.path() / "binary";
  // The literal is split after the escape because a hex escape keeps taking hex digits, and "E"
  // would otherwise join it.
  ASSERT_TRUE(write_installer(binary.string(), as_bytes("\x7f"
                                                        "ELF"))
                  .has_value());
  fs::path link = dir.path() / "link.sh";
  fs::create_symlink(own, link);
  fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0700), 0);
  fs::path writable = dir.path() / "writable.sh";
  ASSERT_TRUE(write_installer(writable.string(), as_bytes(script)).has_value());
  // Group write is the only thing this file adds, so it fails just the last permission check in
  // open_installer.
  fs::permissions(writable, fs::perms::owner_all | fs::perms::group_write);
  fs::path foreign = dir.path() / "foreign.sh";
  ASSERT_TRUE(write_installer(foreign.string(), as_bytes(script)).has_value());
  // Only the superuser can hand a file to another account.
  bool foreign_owned = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;

  struct Case {
    fs::path path;
    std::optional<OpenFailure> failure;
    std::string message;
  };
  // A link fails the O_NOFOLLOW open with ELOOP and counts as NotOurs. The directory and the FIFO
  // open but fail S_ISREG, and O_NONBLOCK keeps the FIFO open from waiting. Only a missing file is
  // Unreadable.
  const Case cases[] = {
      {own, std::nullopt, ""},
      {binary, std::nullopt, ""},
      {link, OpenFailure::NotOurs, "Too many levels of symbolic links"},
      {dir.path(), OpenFailure::NotOurs, "not a regular file"},
      {fifo, OpenFailure::NotOurs, "not a regular file"},  // and the open does not wait for a writer
      {writable, OpenFailure::NotOurs, "writable by other users"},
      {dir.path() / "missing.sh", OpenFailure::Unreadable, "No such file or directory"},
  };
  for (const Case& c : cases) {
    auto opened = open_installer(c.path.string());
    if (!c.failure) {
      ASSERT_TRUE(opened.has_value()) << c.path << ": " << opened.error().message;
      std::string bytes = read_text(c.path);
      // The digest must equal a hash of the same bytes read separately, so open_installer hashed
      // the whole file through its descriptor.
      EXPECT_EQ(opened->digest(), installer_digest(as_bytes(bytes))) << c.path;
      EXPECT_EQ(opened->script(), bytes.starts_with("#!")) << c.path;
      continue;
    }
    ASSERT_FALSE(opened.has_value()) << c.path;
    EXPECT_EQ(opened.error().failure, *c.failure) << c.path;
    EXPECT_EQ(opened.error().message, c.message) << c.path;
  }
  if (foreign_owned) {
    auto opened = open_installer(foreign.string());
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().failure, OpenFailure::NotOurs);
    EXPECT_EQ(opened.error().message, "owned by another user");
  }
}

TEST(VerifiedInstallersTest, OnlyTheLastReplacementTrustsAPath) {
  VerifiedInstallers verified;
  const std::string path = "/tmp/setup.exe";
  const InstallerDigest early = installer_digest(as_bytes("early"));
  const InstallerDigest late = installer_digest(as_bytes("late"));
  // Tickets are handed out per path, and only the latest one records a digest. The first ticket
  // finishes after the second began, so nothing is trusted yet.
  std::uint64_t first = verified.begin_replacing(path);
  std::uint64_t second = verified.begin_replacing(path);
  verified.finish_replacing(path, first, early);  // written into a file that the second one already replaced
  EXPECT_FALSE(verified.contains(path));
  EXPECT_EQ(verified.digest(path), std::nullopt);
  verified.finish_replacing(path, second, late);
  EXPECT_TRUE(verified.contains(path));
  EXPECT_EQ(verified.digest(path), late);
  // Lookups are by exact string, so a prefix of the path is unknown.
  EXPECT_FALSE(verified.contains("/tmp/setup.ex"));

  // A late earlier download can neither trust the path again nor change the
  // bytes it is trusted for.
  verified.finish_replacing(path, first, early);
  EXPECT_EQ(verified.digest(path), late);

  // A newer begin_replacing withdraws trust at once, and the older ticket cannot restore it.
  verified.begin_replacing(path);  // a replacement that never completes
  EXPECT_FALSE(verified.contains(path));
  verified.finish_replacing(path, second, late);
  EXPECT_FALSE(verified.contains(path));
  EXPECT_EQ(verified.digest(path), std::nullopt);
}

TEST(InstallUpdateTest, StartsOnlyVerifiedInstallers) {
  test_support::TempDir dir;
  fs::path marker = dir.path() / "marker";
  fs::path installer = dir.path() / "setup.sh";
  std::string script = "#!/bin/sh\necho started > '" + marker.string() + "'\n";
  ASSERT_TRUE(write_installer(installer.string(), as_bytes(script)).has_value());
  fs::path stranger = dir.path() / "stranger.sh";
  ASSERT_TRUE(write_installer(stranger.string(), as_bytes(script)).has_value());

  VerifiedInstallers verified;
  verified.finish_replacing(installer.string(), verified.begin_replacing(installer.string()),
                            installer_digest(as_bytes(script)));
  // Paths are compared as text, not as files. A trailing space, a doubled slash naming the same
  // file, a relative name and an empty string are all unknown, as is a stranger with identical
  // content.
  const std::string refused[] = {stranger.string(), installer.string() + " ", dir.path().string() + "//setup.sh",
                                 "setup.sh", ""};
  for (const std::string& path : refused) {
    auto reply = install_update(path, verified);
    ASSERT_FALSE(reply.has_value()) << path;
    EXPECT_EQ(reply.error(), "Refusing to start " + path + ": it is not an installer verified in this run");
  }
  EXPECT_FALSE(fs::exists(marker));

  EXPECT_EQ(install_update(installer.string(), verified), app::Reply("null"));
  EXPECT_TRUE(wait_for_file(marker));
  EXPECT_EQ(read_text(marker), "started\n");

  // Starting the same installer again is allowed; a deleted one fails.
  fs::remove(marker);
  EXPECT_EQ(install_update(installer.string(), verified), app::Reply("null"));
  EXPECT_TRUE(wait_for_file(marker));
  // With the file gone, open_installer fails as Unreadable, which install_update reports as a
  // launch failure instead of a refusal.
  fs::remove(installer);
  EXPECT_EQ(install_update(installer.string(), verified),
            app::Reply(std::unexpected("Failed to launch installer: No such file or directory")));
}

TEST(InstallUpdateTest, StartsACompiledInstaller) {
  test_support::TempDir dir;
  fs::path marker = dir.path() / "marker";
  fs::path installer = dir.path() / "setup.exe";
  // The probe's compiled bytes are copied in, so the digest covers a real executable that fexecve
  // runs by descriptor.
  std::string program = read_text(INSTALLER_PROBE_PROGRAM);
  ASSERT_TRUE(write_installer(installer.string(), as_bytes(program)).has_value());
  VerifiedInstallers verified;
  verified.finish_replacing(installer.string(), verified.begin_replacing(installer.string()),
                            installer_digest(as_bytes(program)));
  // The probe reads this variable from the environment it inherits, so it is set before the start
  // and removed right after.
  ASSERT_EQ(setenv("TALLYVANE_PROBE_MARK", marker.c_str(), 1), 0);
  EXPECT_EQ(install_update(installer.string(), verified), app::Reply("null"));
  unsetenv("TALLYVANE_PROBE_MARK");
  ASSERT_TRUE(wait_for_file(marker));
  EXPECT_EQ(read_text(marker), "1 " + installer.string() + "\n");  // no arguments, named by its path
}

TEST(InstallUpdateTest, ReportsWhyTheStartFailed) {
  test_support::TempDir dir;
  struct Case {
    std::string bytes;
    std::string message;
  };
  // Text without "#!" makes fexecve fail with ENOEXEC, and a missing interpreter gives ENOENT.
  // Each error comes back through the child's report pipe before install_update returns.
  const Case cases[] = {
      {"neither a program nor a script\n", "Failed to launch installer: Exec format error"},
      {"#!/nonexistent/interpreter\n", "Failed to launch installer: No such file or directory"},
  };
  for (const Case& c : cases) {
    fs::path installer = dir.path() / "setup.exe";
    ASSERT_TRUE(write_installer(installer.string(), as_bytes(c.bytes)).has_value());
    VerifiedInstallers verified;
    verified.finish_replacing(installer.string(), verified.begin_replacing(installer.string()),
                              installer_digest(as_bytes(c.bytes)));
    EXPECT_EQ(install_update(installer.string(), verified), app::Reply(std::unexpected(c.message))) << c.bytes;
  }
}

}  // namespace
}  // namespace tallyvane::update
