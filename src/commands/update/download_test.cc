/*
 * Tests download_update against loopback servers: UpdateServer serves installers with signatures
 * made by test keys, while StallingServer and TricklingServer send a raw head and then little or
 * no body. Each download captures stderr, so the tests compare the reply, the exact log lines, the
 * saved file and its folder's modes, and whether the VerifiedInstallers record holds the path. The
 * fixture keeps one VerifiedInstallers across the downloads of a test, so later steps see what
 * earlier ones recorded, and install_update is run against it to show that unverified or changed
 * files are refused. A last test drives the dispatcher commands with the key from the application
 * configuration.
 */
#include "commands/update/download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

#include "commands/update/commands.h"
#include "commands/update/install.h"
#include "commands/update/installer_file.h"
#include "commands/update/testing/files.h"
#include "commands/update/testing/run_task.h"
#include "config/app_context.h"
#include "platform/app/application.h"
#include "platform/http/testing/loopback_server.h"
#include "platform/signature/testing/minisign_fixture.h"
#include "platform/updater/constants.h"
#include "testing/temp_dir.h"

namespace tallyvane::update {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Keys = signature::fixture::MinisignKeys;

// A view over the string's bytes with no copy; it must not outlive `text`.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An installer that leaves a mark when it runs.
std::string installer_script(const fs::path& marker, std::string_view word = "started") {
  // Writes `word` into `marker` when run, so a test can tell which script ran; for word "evil" the
  // body is "#!/bin/sh\necho evil > '<marker>'\n".
  return "#!/bin/sh\necho " + std::string(word) + " > '" + marker.string() + "'\n";
}

// Serves files by path; what it serves may change between requests.
class UpdateServer {
 public:
  // One served response; the status is sent as given even with a body, so a 404 or 503 entry
  // stands for a missing or broken file.
  struct File {
    std::string body;
    int status = 200;
    bool chunked = false;  // sent without a declared length
  };

  UpdateServer() {
    // One handler for every path; it records the User-Agent of each request, including the ones
    // answered 404, before looking the path up.
    server_.server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      user_agents_.push_back(request.get_header_value("User-Agent"));
      auto found = files_.find(request.path);
      if (found == files_.end()) {
        response.status = 404;
        return;
      }
      const File& file = found->second;
      response.status = file.status;
      // A set body declares its length, so the download logs the real size; the chunked path
      // declares none and the download logs 0.
      if (!file.chunked) {
        response.set_content(file.body, "application/octet-stream");
        return;
      }
      // The provider holds its own copy of the body and sends it whole in one call, so a later
      // put() cannot change a response already under way.
      response.set_chunked_content_provider("application/octet-stream",
                                            [body = file.body](std::size_t, httplib::DataSink& sink) {
                                              sink.write(body.data(), body.size());
                                              sink.done();
                                              return true;
                                            });
    });
    server_.start();
  }

  // Replaces any entry at the path; the lock is needed because the handler reads the map on the
  // server's thread.
  void put(const std::string& path, File file) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(file);
  }
  // The installer and a signature of `signed_bytes` (the installer itself unless given).
  void publish(const std::string& path, const std::string& bytes, const Keys& keys,
               std::optional<std::string> signed_bytes = std::nullopt, bool chunked = false) {
    // The signature goes to the path plus ".minisig", where download_update looks for it; signing
    // `signed_bytes` instead of `bytes` serves an installer that does not match its signature.
    put(path, {.body = bytes, .chunked = chunked});
    put(path + ".minisig", {.body = keys.sign(signed_bytes.value_or(bytes))});
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  // Returns a copy taken under the lock, since the server thread may still append.
  std::vector<std::string> user_agents() {
    std::lock_guard lock(mutex_);
    return user_agents_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, File> files_;
  std::vector<std::string> user_agents_;
  // Declared last, so it is constructed after, and destroyed before, the mutex and maps its
  // handler uses.
  http::LoopbackServer server_;
};

// The reply and everything logged to stderr while the download ran.
struct Answer {
  app::Reply reply;
  std::string log;
};

class DownloadTest : public ::testing::Test {
 protected:
  // Saves into the fixture's temporary directory, with a stall limit long enough that no
  // well-behaved server trips it.
  Answer download(const std::string& url, std::expected<std::string, std::string> key,
                  std::chrono::seconds stall_limit = std::chrono::seconds(60)) {
    return download_with(url, std::move(key), {.directory = dir.path(), .stall_limit = stall_limit});
  }
  // The log is read from stderr, so capture starts before the task runs and ends right after it.
  Answer download_with(const std::string& url, std::expected<std::string, std::string> key, DownloadOptions options) {
    ::testing::internal::CaptureStderr();
    app::Reply reply = run_task(download_update(url, std::move(key), std::move(options), verified));
    return {std::move(reply), ::testing::internal::GetCapturedStderr()};
  }
  // Verifies with the fixture's own key, the one every publish() signs with unless a test passes
  // another.
  Answer download(const std::string& url) { return download(url, keys.public_key_setting()); }
  // Where a download of an installer of this name saves it.
  std::string saved(const std::string& name) const { return (private_folder(dir.path()).value() / name).string(); }
  // The reply expected for a saved path, as download_update encodes it.
  static std::string json_text(const std::string& path) { return nlohmann::json(path).dump(); }

  Keys keys;
  test_support::TempDir dir;
  UpdateServer server;
  // Shared by all downloads and installs within one test.
  VerifiedInstallers verified;
};

// Each case checks the reply, the saved bytes, owner-only modes on file and folder, the record in
// `verified` and the exact log.
TEST_F(DownloadTest, SavesAVerifiedInstaller) {
  struct Case {
    std::string url_path;   // as the page passes it
    std::string served_at;  // as the server sees it
    std::string name;
    bool chunked;
  };
  // A URL ending in a slash, or in a name with a colon, is saved as "update.exe"; the others keep
  // their last path part.
  const Case cases[] = {
      {"/dl/setup-0.0.9.exe", "/dl/setup-0.0.9.exe", "setup-0.0.9.exe", false},
      {"/dl/", "/dl/", "update.exe", false},
      {"/dl/C:setup.exe", "/dl/C:setup.exe", "update.exe", false},
      {"/dl/stream.exe", "/dl/stream.exe", "stream.exe", true},
  };
  for (const Case& c : cases) {
    // A body distinct for each case, padded past 1000 bytes.
    std::string bytes = "installer for " + c.url_path + std::string(1000, 'x');
    server.publish(c.served_at, bytes, keys, std::nullopt, c.chunked);
    std::string url = server.url(c.url_path);
    Answer answer = download(url);
    std::string path = saved(c.name);
    ASSERT_EQ(answer.reply, app::Reply(json_text(path))) << c.url_path;
    EXPECT_EQ(read_text(path), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The saved installer is exactly 0700: readable, writable and runnable by its owner only.
    EXPECT_EQ(info.st_mode & 07777, S_IRWXU);
    // In a folder of its own inside the temporary directory that only we may enter.
    fs::path folder = fs::path(path).parent_path();
    EXPECT_EQ(folder.parent_path(), dir.path());
    // lstat, so a symbolic link to a directory would not pass for the folder.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, S_IRWXU);
    EXPECT_TRUE(verified.contains(path));
    // Without a declared length the head logs 0, while the "Downloaded" line always has the real
    // count.
    std::string size = c.chunked ? "0" : std::to_string(bytes.size());
    EXPECT_EQ(answer.log, "[Update] Starting download from: " + url + "\n" + "[Update] Download size: " + size +
                              " bytes\n" + "[Update] Downloaded " + std::to_string(bytes.size()) + " bytes\n" +
                              "[Update] Saving to: " + path + "\n" + "[Update] Download complete\n");
  }
  // Signature fetches are included, so both request paths are shown to send UPDATER_USER_AGENT.
  for (const std::string& agent : server.user_agents()) EXPECT_EQ(agent, UPDATER_USER_AGENT);
}

// Every case fails after the 15-byte installer is read, and none may save, record or start
// anything.
TEST_F(DownloadTest, WritesNothingThatIsNotVerified) {
  Keys other;
  const std::string bytes = "installer bytes";
  const std::string key_file = keys.public_key_file();
  struct Case {
    const char* name;
    std::function<void()> publish;
    std::expected<std::string, std::string> key;
    std::string message;
  };
  const std::string path = "/dl/setup-0.0.9.exe";
  // "Installer bytes" differs from the signed "installer bytes" in one capital letter and has the
  // same length, so only the signature check can catch it.
  const Case cases[] = {
      {"tampered installer", [&] { server.publish(path, "Installer bytes", keys, bytes); }, keys.public_key_setting(),
       "Installer signature verification failed: the installer does not match its signature"},
      {"other key", [&] { server.publish(path, bytes, other); }, keys.public_key_setting(),
       "Installer signature was made with key "},
      {"legacy algorithm",
       [&] {
         server.put(path, {.body = bytes});
         server.put(path + ".minisig", {.body = keys.sign(bytes, Keys::Format::Legacy)});
       },
       keys.public_key_setting(), "Invalid installer signature: legacy signatures"},
      {"missing signature",
       [&] {
         server.put(path, {.body = bytes});
         // The signature answers 404, so the status text is part of the message.
         server.put(path + ".minisig", {.body = "", .status = 404});
       },
       keys.public_key_setting(), "Failed to download installer signature: HTTP 404 Not Found"},
      {"unreadable signature",
       [&] {
         server.put(path, {.body = bytes});
         // A file with only its untrusted comment line cannot be parsed as a signature.
         server.put(path + ".minisig", {.body = "untrusted comment: nothing else\n"});
       },
       keys.public_key_setting(), "Invalid installer signature: "},
      {"unreadable key", [&] { server.publish(path, bytes, keys); }, signature::fixture::base64("no key\n"),
       "Invalid update key: "},
      {"no key configured", [&] { server.publish(path, bytes, keys); },
       std::unexpected("the updater entry has no pubkey"), "Invalid update key: the updater entry has no pubkey"},
  };
  for (const Case& c : cases) {
    c.publish();
    Answer answer = download(server.url(path), c.key);
    ASSERT_FALSE(answer.reply.has_value()) << c.name;
    EXPECT_THAT(answer.reply.error(), StartsWith(c.message)) << c.name;
    // The byte count is logged before verification, so even a rejected download shows it.
    EXPECT_THAT(answer.log, HasSubstr("[Update] Downloaded 15 bytes\n")) << c.name;
    EXPECT_THAT(answer.log, ::testing::Not(HasSubstr("Saving to"))) << c.name;
    EXPECT_FALSE(fs::exists(saved("setup-0.0.9.exe"))) << c.name;
    EXPECT_FALSE(verified.contains(saved("setup-0.0.9.exe"))) << c.name;
    // The same path must also be refused at install time, since nothing was recorded for it.
    EXPECT_FALSE(install_update(saved("setup-0.0.9.exe"), verified).has_value()) << c.name;
  }
  // The key id message names both ids.
  server.publish(path, bytes, other);
  // Compares the whole message: first the id in the signature, then the configured key's id.
  std::string message = download(server.url(path)).reply.error();
  EXPECT_EQ(message, "Installer signature was made with key " +
                         signature::fixture::comment_key_id(other.public_key_file()) + " but the update key is " +
                         signature::fixture::comment_key_id(key_file));
}

// Answers one request with the head of a 100-byte body, then holds the
// connection open without sending any of it.
struct StallingServer {
  // Its thread ends after sending the head, but the socket stays open until the struct is
  // destroyed, so the client waits for a body that never arrives; the destructor's join waits for
  // the one accepted connection.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  asio::ip::tcp::socket socket{io};
  std::thread thread{[this] {
    acceptor.accept(socket);
    std::string head;
    asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n");
    asio::write(socket, asio::buffer(std::string_view("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")));
  }};
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/s.exe"; }
  ~StallingServer() { thread.join(); }
};

// Every case fails before any 2xx head, so the log holds only the start line and the directory
// stays empty.
TEST_F(DownloadTest, FailsOnTheWayIn) {
  server.put("/dl/gone.exe", {.body = "", .status = 404});
  server.put("/dl/broken.exe", {.body = "", .status = 503});
  asio::io_context io;
  // Binds a free port only to learn its number, then closes it, so a request to it meets no
  // listener.
  asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::string closed_url = "http://127.0.0.1:" + std::to_string(closed.local_endpoint().port()) + "/a.exe";
  closed.close();
  http::LoopbackServer redirects;
  redirects.server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/hostname");
  });
  redirects.start();

  struct Case {
    std::string url;
    std::string message;
  };
  const Case cases[] = {
      {server.url("/dl/gone.exe"), "HTTP 404 Not Found"},
      {server.url("/dl/broken.exe"), "HTTP 503 Service Unavailable"},
      {closed_url, "Download request failed: "},
      {"ftp://127.0.0.1:1/setup.exe", "Download request failed: "},
      {"file:///etc/hostname", "Download request failed: "},
      {redirects.url("/to-file"), "Download request failed: "},
      {"not a url", "Download request failed: "},
  };
  for (const Case& c : cases) {
    Answer answer = download(c.url);
    ASSERT_FALSE(answer.reply.has_value()) << c.url;
    EXPECT_THAT(answer.reply.error(), StartsWith(c.message)) << c.url;
    // No size line: a non-2xx head is never logged, and the other cases never get a head.
    EXPECT_EQ(answer.log, "[Update] Starting download from: " + c.url + "\n") << c.url;
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));

  StallingServer stalling;
  // The head declares 100 bytes and none follow, so after one second the transfer gives up while
  // reading the body.
  Answer answer = download(stalling.url(), keys.public_key_setting(), std::chrono::seconds(1));
  ASSERT_FALSE(answer.reply.has_value());
  EXPECT_THAT(answer.reply.error(), StartsWith("Failed to download bytes: "));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Answers one request with `head`, then sends `piece` every 100 ms until the
// client goes away.
struct TricklingServer {
  // With an empty `piece` only the head is sent; otherwise writing stops at the first error, which
  // comes once the client closes.
  explicit TricklingServer(std::string head, std::string piece) : head(std::move(head)), piece(std::move(piece)) {}
  std::string head;
  std::string piece;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread thread{[this] {
    asio::ip::tcp::socket socket(io);
    acceptor.accept(socket);
    std::string request;
    asio::read_until(socket, asio::dynamic_buffer(request), "\r\n\r\n");
    asio::error_code error;
    asio::write(socket, asio::buffer(head), error);
    while (!error && !piece.empty()) {
      // A 50-byte piece every 100 ms is about 500 bytes a second, below the 1024 bytes a second
      // the download demands.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      asio::write(socket, asio::buffer(piece), error);
    }
  }};
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/t.exe"; }
  ~TricklingServer() { thread.join(); }
};

TEST_F(DownloadTest, GivesUpPastItsBounds) {
  // Pin the bounds so the literal messages below stay right: 1073741825 is INSTALLER_MAX_BYTES
  // plus one, and 65537 is SIGNATURE_MAX_BYTES plus one.
  static_assert(INSTALLER_MAX_BYTES == 1024 * 1024 * 1024);
  static_assert(SIGNATURE_MAX_BYTES == 64 * 1024);
  static_assert(DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND == 1024);
  // The defaults a caller gets without setting anything.
  DownloadOptions program;
  EXPECT_EQ(program.max_installer_bytes, INSTALLER_MAX_BYTES);
  EXPECT_EQ(program.stall_limit, std::chrono::seconds(60));

  http::LoopbackServer loop;
  // Redirects to itself, so the client follows redirects until its own maximum and reports a
  // request failure.
  loop.server.Get("/loop.exe",
                  [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop.exe"); });
  loop.start();
  // 65537 bytes sent chunked against a 65536-byte bound set in the options: no declared length, so
  // the body must be cut off while it streams.
  server.publish("/dl/big.exe", std::string(64 * 1024 + 1, 'i'), keys, std::nullopt, true);
  server.put("/dl/signed.exe", {.body = "installer"});
  // The installer is fine, nine bytes, but its signature declares one byte past its bound, so the
  // failure comes from the signature fetch.
  server.put("/dl/signed.exe.minisig", {.body = std::string(SIGNATURE_MAX_BYTES + 1, 's')});
  // Declares one byte more than the bound, sends nothing of it.
  TricklingServer declared("HTTP/1.1 200 OK\r\nContent-Length: 1073741825\r\n\r\n", "");
  // 500 bytes a second: far above the old one byte, below 1 KiB.
  TricklingServer trickle("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n", std::string(50, 't'));

  struct Case {
    std::string name;
    std::string url;
    DownloadOptions options;
    std::string message;
    // The redirect loop never reaches a 2xx head, so no size line may appear at all.
    std::string size_log;  // empty: none
  };
  const Case cases[] = {
      {"installer declared past the bound",
       declared.url(),
       {.directory = dir.path()},
       "Failed to download bytes: the declared body of 1073741825 bytes is longer than the limit of 1073741824 bytes",
       "[Update] Download size: 1073741825 bytes\n"},
      {"installer streamed past the bound",
       server.url("/dl/big.exe"),
       {.directory = dir.path(), .max_installer_bytes = 64 * 1024},
       "Failed to download bytes: the body is longer than the limit of 65536 bytes",
       "[Update] Download size: 0 bytes\n"},
      {"signature past its bound",
       server.url("/dl/signed.exe"),
       {.directory = dir.path()},
       "Failed to download installer signature: the declared body of 65537 bytes is longer than the limit of 65536 "
       "bytes",
       "[Update] Download size: 9 bytes\n"},
      {"redirect loop",
       loop.url("/loop.exe"),
       {.directory = dir.path()},
       "Download request failed: Maximum (10) redirects followed",
       ""},
      {"trickle",
       trickle.url(),
       {.directory = dir.path(), .stall_limit = std::chrono::seconds(2)},
       "Failed to download bytes: Operation too slow. Less than 1024 bytes/sec transferred the last 2 seconds",
       "[Update] Download size: 1000000 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = download_with(c.url, keys.public_key_setting(), c.options);
    ASSERT_FALSE(answer.reply.has_value());
    // Whole messages are compared, since each names its bound or its time.
    EXPECT_EQ(answer.reply.error(), c.message);
    if (c.size_log.empty()) {
      EXPECT_THAT(answer.log, ::testing::Not(HasSubstr("Download size")));
    } else {
      EXPECT_THAT(answer.log, HasSubstr(c.size_log));
    }
    EXPECT_THAT(answer.log, ::testing::Not(HasSubstr("Saving to")));
  }
  // No case got as far as creating the private folder.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Two URLs ending in "setup.exe" save to the same path; the later download replaces the file and
// keeps it recorded.
TEST_F(DownloadTest, ASecondDownloadReplacesTheFile) {
  const std::string path = saved("setup.exe");
  server.publish("/a/setup.exe", "first installer", keys);
  server.publish("/b/setup.exe", "second installer", keys);
  ASSERT_TRUE(download(server.url("/a/setup.exe")).reply.has_value());
  ASSERT_TRUE(download(server.url("/b/setup.exe")).reply.has_value());
  EXPECT_EQ(read_text(path), "second installer");
  EXPECT_TRUE(verified.contains(path));

  // A download whose verification fails leaves the earlier verified file alone.
  server.publish("/c/setup.exe", "forged installer", keys, "something else");
  // Verification fails before begin_replacing, so both the file and its record stay as they were.
  EXPECT_FALSE(download(server.url("/c/setup.exe")).reply.has_value());
  EXPECT_EQ(read_text(path), "second installer");
  EXPECT_TRUE(verified.contains(path));

  // Once a download begins to replace the file, the old one is no longer
  // trusted, even when the replacement never gets written.
  fs::remove(path);
  // A directory where the file should be makes the write fail at the create stage, after
  // begin_replacing has already dropped the old record.
  fs::create_directory(path);
  Answer answer = download(server.url("/a/setup.exe"));
  ASSERT_FALSE(answer.reply.has_value());
  EXPECT_THAT(answer.reply.error(), StartsWith("Failed to create file: "));
  EXPECT_THAT(answer.log, HasSubstr("[Update] Saving to: " + path + "\n"));
  EXPECT_FALSE(verified.contains(path));
  // With the record gone, the path is refused even though nothing new was written there.
  EXPECT_FALSE(install_update(path, verified).has_value());
}

// Each case downloads the genuine installer, then alters the saved path in one way; install_update
// must refuse, and a clean download afterwards must still run.
TEST_F(DownloadTest, AnInstallerChangedAfterItsCheckIsNotStarted) {
  test_support::TempDir marks;
  const fs::path evil_mark = marks.path() / "evil";
  const std::string evil = installer_script(evil_mark, "evil");
  const fs::path good_mark = marks.path() / "good";
  const std::string genuine = installer_script(good_mark);
  server.publish("/dl/setup.sh", genuine, keys);
  const std::string url = server.url("/dl/setup.sh");
  const std::string path = saved("setup.sh");

  // Written the same way as a real download, so modes and ownership alone do not give the change
  // away.
  auto place = [&](const fs::path& where, const std::string& bytes) {
    ASSERT_TRUE(write_installer(where.string(), as_bytes(bytes)).has_value());
  };
  struct Case {
    std::string name;
    std::function<void()> change;
  };
  std::vector<Case> cases = {
      {"another file renamed over it",
       [&] {
         // Written beside the installer and renamed over it, so the path holds another file in one
         // step.
         fs::path other = fs::path(path).parent_path() / ".evil";
         place(other, evil);
         fs::rename(other, path);
       }},
      {"written into", [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << evil; }},
      {"appended to",
       [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "echo evil > " << evil_mark << "\n"; }},
      {"a symbolic link in its place",
       [&] {
         // The evil script lives outside the private folder and the saved path becomes a link to
         // it.
         place(marks.path() / "evil.sh", evil);
         fs::remove(path);
         fs::create_symlink(marks.path() / "evil.sh", path);
       }},
      // Even the verified bytes are not started through a link: the file itself was replaced.
      {"a symbolic link to a copy of it",
       [&] {
         // The linked copy holds exactly the genuine bytes, so the refusal cannot rest on the
         // bytes alone.
         place(marks.path() / "copy.sh", genuine);
         fs::remove(path);
         fs::create_symlink(marks.path() / "copy.sh", path);
       }},
  };
  // Only the superuser can hand a file to another account.
  if (::geteuid() == 0)
    cases.push_back({"the same bytes owned by another user renamed over it", [&] {
                       // A copy with the genuine bytes but a different owner, renamed over the
                       // saved path.
                       fs::path other = fs::path(path).parent_path() / ".foreign";
                       place(other, genuine);
                       // Hands the copy to other user and group ids, so only ownership differs
                       // from the genuine file.
                       ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
                       fs::rename(other, path);
                     }});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh download before each change, so the record matches the file until the change.
    ASSERT_EQ(download(url).reply, app::Reply(json_text(path)));
    c.change();
    ::testing::internal::CaptureStderr();
    // The install logs its start line before it refuses.
    app::Reply reply = install_update(path, verified);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Update] Installing from: " + path + "\n");
    EXPECT_EQ(reply,
              app::Reply(std::unexpected("Refusing to start " + path + ": it was changed after it was verified")));

    // The start itself works: the genuine installer, saved again, runs; what
    // was put in its place never did.
    fs::remove(good_mark);
    // Downloading again records the genuine file anew, so the following install must succeed.
    ASSERT_EQ(download(url).reply, app::Reply(json_text(path)));
    // A started installer answers JSON null.
    ASSERT_EQ(install_update(path, verified), app::Reply("null"));
    EXPECT_TRUE(wait_for_file(good_mark));
    // The good mark proves a start works; the missing evil mark shows no replacement ever ran.
    EXPECT_FALSE(fs::exists(evil_mark));
  }
}

// Drives the dispatcher commands end to end: the key comes from the updater plugin's "pubkey"
// setting, and the saved path lies under TMPDIR.
TEST(UpdateCommandsTest, DownloadThenInstallWithTheConfiguredKey) {
  Keys keys;
  test_support::TempDir temp;
  test_support::TempDir marks;
  // temp_directory_path reads TMPDIR on POSIX systems, so the installer lands in this test's
  // directory.
  ASSERT_EQ(setenv("TMPDIR", temp.path().c_str(), 1), 0);
  UpdateServer server;
  server.publish("/dl/setup-0.0.9.exe", installer_script(marks.path() / "first"), keys);

  config::AppContext context = config::build_app_context({});
  // The updater plugin entry gives the endpoint and the public key that download_update_command
  // verifies with.
  context.config.plugins = {
      {"updater", {{"endpoints", {server.url("/{{target}}/latest.json")}}, {"pubkey", keys.public_key_setting()}}}};
  auto application = app::Builder().build(std::move(context)).value();

  app::Reply reply = run_task(download_update_command(application->handle(), server.url("/dl/setup-0.0.9.exe")));
  std::string path = (private_folder(temp.path()).value() / "setup-0.0.9.exe").string();
  ASSERT_EQ(reply, app::Reply(nlohmann::json(path).dump()));
  // Started by path alone: the command finds the record made by the download above.
  EXPECT_EQ(run_task(install_update_command(path)), app::Reply("null"));
  EXPECT_TRUE(wait_for_file(marks.path() / "first"));
  // A path that was never downloaded is refused.
  EXPECT_FALSE(run_task(install_update_command((temp.path() / "other.exe").string())).has_value());

  // The program goes on after the launch: a later download and start work as the first.
  server.publish("/dl/setup-0.1.0.exe", installer_script(marks.path() / "second"), keys);
  // A second download and start in the same program run, proving that the first launch left the
  // commands usable.
  reply = run_task(download_update_command(application->handle(), server.url("/dl/setup-0.1.0.exe")));
  ASSERT_TRUE(reply.has_value()) << reply.error();
  // The reply is decoded from JSON to get the path it names.
  EXPECT_EQ(run_task(install_update_command(nlohmann::json::parse(*reply).get<std::string>())), app::Reply("null"));
  EXPECT_TRUE(wait_for_file(marks.path() / "second"));
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tallyvane::update
