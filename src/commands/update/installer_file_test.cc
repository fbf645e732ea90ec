#include "commands/update/installer_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/update/install.h"
#include "commands/update/test_directory.h"

namespace tallyvane::update {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(InstallerFileTest, NamesTheSavedFile) {
  struct Case {
    const char* url;
    const char* name;
  };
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
  TestDirectory dir;
  fs::path target = dir.path() / "setup.exe";
  fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, target);

  ASSERT_TRUE(write_installer(target.string(), as_bytes("new installer")).has_value());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read_text(victim), "keep me");
  EXPECT_EQ(read_text(target), "new installer");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, S_IRWXU);

  // An existing file of the name is replaced, whatever its permissions were.
  fs::permissions(target, fs::perms::owner_read);
  ASSERT_TRUE(write_installer(target.string(), as_bytes("second")).has_value());
  EXPECT_EQ(read_text(target), "second");

  auto failed = write_installer((dir.path() / "missing" / "setup.exe").string(), as_bytes("x"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().stage, WriteStage::Create);
  EXPECT_EQ(failed.error().message, "No such file or directory");
}

TEST(VerifiedInstallersTest, OnlyTheLastReplacementTrustsAPath) {
  VerifiedInstallers verified;
  const std::string path = "/tmp/setup.exe";
  std::uint64_t first = verified.begin_replacing(path);
  std::uint64_t second = verified.begin_replacing(path);
  verified.finish_replacing(path, first);  // written into a file that the second one already replaced
  EXPECT_FALSE(verified.contains(path));
  verified.finish_replacing(path, second);
  EXPECT_TRUE(verified.contains(path));
  EXPECT_FALSE(verified.contains("/tmp/setup.ex"));

  verified.begin_replacing(path);  // a replacement that never completes
  EXPECT_FALSE(verified.contains(path));
  verified.finish_replacing(path, second);
  EXPECT_FALSE(verified.contains(path));
}

TEST(InstallUpdateTest, StartsOnlyVerifiedInstallers) {
  TestDirectory dir;
  fs::path marker = dir.path() / "marker";
  fs::path installer = dir.path() / "setup.sh";
  std::string script = "#!/bin/sh\necho started > '" + marker.string() + "'\n";
  ASSERT_TRUE(write_installer(installer.string(), as_bytes(script)).has_value());
  fs::path stranger = dir.path() / "stranger.sh";
  ASSERT_TRUE(write_installer(stranger.string(), as_bytes(script)).has_value());

  VerifiedInstallers verified;
  verified.finish_replacing(installer.string(), verified.begin_replacing(installer.string()));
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
  fs::remove(installer);
  EXPECT_EQ(install_update(installer.string(), verified),
            app::Reply(std::unexpected("Failed to launch installer: No such file or directory")));
}

}  // namespace
}  // namespace tallyvane::update
