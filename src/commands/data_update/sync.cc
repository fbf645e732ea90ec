/*
 * Downloads each game's result file, splits it into result lines, stores them through the sync
 * database and records the stored count in sync_status. sync_all_lottery_data walks
 * LOTTERY_SOURCES in order and calls sync_lottery_source for each, which calls fetch_result_lines
 * and then insert_records. Every failure travels back as a std::expected error text rather than an
 * exception, so a failing game is logged and the loop goes on. After each successful game except
 * the last, the coroutine waits settings.pause on a steady timer. All log lines go through
 * settings.log.
 */
#include "commands/data_update/sync.h"

#include <fmt/format.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <cstdio>
#include <new>
#include <optional>

#include "commands/data_update/store.h"
#include "commands/data_update/sync_database.h"
#include "commands/data_update/text_fields.h"
#include "platform/http/http_client.h"
#include "platform/log/log.h"

namespace tallyvane::data_update {

namespace {

// Log lines and messages of the run.
constexpr std::string_view kStarting = "[DataUpdate] Starting data update from {}/...";
// A failed game's text; logged after the tag, and the run's rejection when
// nothing was stored.
constexpr std::string_view kFailedToSync = "Failed to sync {}: {}";
constexpr std::string_view kTagged = "[DataUpdate] {}";
constexpr std::string_view kWaiting = "[DataUpdate] Waiting 5 seconds before next request...";
constexpr std::string_view kCompleted = "[DataUpdate] Data update completed. Total records updated: {}";
constexpr std::string_view kResults = "[DataUpdate] Results: {}";
constexpr std::string_view kSyncing = "[DataUpdate] Syncing {} data...";
constexpr std::string_view kSynced = "[DataUpdate] {}: Synced {} records";
constexpr std::string_view kFetching = "[DataUpdate] Fetching {} data from: {}";
constexpr std::string_view kFetched = "[DataUpdate] Fetched {} records for {}";
constexpr std::string_view kClientFailed = "Failed to create HTTP client: {}";
constexpr std::string_view kFetchFailed = "Failed to fetch data: {}";
constexpr std::string_view kHttpStatus = "HTTP {} for {}";
constexpr std::string_view kReadFailed = "Failed to read response: {}";
constexpr std::string_view kSyncStatusFailed = "Failed to update sync status: {}";

// The two placeholders take the game code and then the stored count; the timestamp and the
// 'completed' status come from the statement itself.
constexpr std::string_view kSyncStatusStatement =
    "INSERT OR REPLACE INTO sync_status (lottery_type, last_sync, records_count, status)\n"
    "         VALUES (?, CURRENT_TIMESTAMP, ?, 'completed')";

// Built once on the first call and shared by every request.
const std::vector<http::Header>& request_headers() {
  static const std::vector<http::Header> headers = {
      {"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"},
      {"Accept", "text/plain,text/html,*/*"},
      {"Accept-Language", "zh-CN,zh;q=0.9"},
      {"Connection", "keep-alive"},
  };
  return headers;
}

// Taking fmt::format_string lets fmt check each message constant against its arguments at compile
// time.
template <typename... Args>
std::string text(fmt::format_string<Args...> format, Args&&... args) {
  return fmt::format(format, std::forward<Args>(args)...);
}

// Memory goes mostly to the lines' own fields: the lines are counted first so
// that the list is allocated once at its size, and no list of the text's
// lines is made.
std::vector<ResultLine> result_lines(std::string_view text) {
  // Reused for every line by split_fields, so no field list is allocated per line.
  std::vector<std::string_view> fields;
  size_t count = 0;
  for_each_line(text, [&](std::string_view line) {
    split_fields(line, fields);
    // Both passes apply the same three-field test, so the reserved size matches the number of
    // lines emplaced.
    if (fields.size() >= 3) ++count;
  });
  std::vector<ResultLine> lines;
  lines.reserve(count);
  for_each_line(text, [&](std::string_view line) {
    split_fields(line, fields);
    if (fields.size() >= 3) lines.emplace_back(fields.begin(), fields.end());
  });
  return lines;
}

}  // namespace

void detail::SyncSettings::write_log_line(const std::string& line) { logging::print("{}\n", line); }

std::string detail::debug_text(const SyncResults& results) {
  std::string text = "{";
  // For a map holding "a" with 3 and "b" with 0, the result is {"a": 3, "b": 0}, with {:?} quoting
  // each code. The pairs can come in either order.
  for (bool first = true; const auto& [code, count] : results) {
    if (!first) text += ", ";
    first = false;
    text += fmt::format("{:?}: {}", code, count);
  }
  text += "}";
  return text;
}

asio::awaitable<std::expected<std::vector<ResultLine>, std::string>> detail::fetch_result_lines(
    std::string_view code, std::string_view file_name, const SyncSettings& settings) {
  // Joined with exactly one slash, so a base_url ending in a slash gives a doubled slash.
  std::string url = fmt::format("{}/{}", settings.base_url, file_name);
  settings.log(text(kFetching, code, url));
  std::string body;
  {
    http::ClientOptions options;
    options.total_timeout = settings.request_timeout;
    // The response body is capped at RESULT_FILE_MAX_BYTES (32 MiB).
    options.max_body_bytes = RESULT_FILE_MAX_BYTES;
    auto client = http::HttpClient::create(options);
    if (!client) co_return std::unexpected(text(kClientFailed, client.error()));
    // Started into a named awaitable: g++ 12 destroys the temporaries of a
    // co_await full-expression twice.
    auto request = http::http_get(*client, url, request_headers());
    auto response = co_await std::move(request);
    if (!response) {
      const http::HttpError& error = response.error();
      // Only Send errors are reported as fetch failures; every other error kind is reported as a
      // read failure.
      if (error.kind == http::ErrorKind::Send) co_return std::unexpected(text(kFetchFailed, error.message));
      co_return std::unexpected(text(kReadFailed, error.message));
    }
    // Any status outside 200–299 fails the game, for example a 404 gives "HTTP … for <url>".
    if (response->status < 200 || response->status > 299) {
      co_return std::unexpected(text(kHttpStatus, http::response_status(response->status), url));
    }
    // A large body can exhaust memory here; bad_alloc becomes an error text instead of ending the
    // run.
    try {
      body = http::response_text(*response);
    } catch (const std::bad_alloc& error) {
      co_return std::unexpected(text(kReadFailed, error.what()));
    }
  }
  // Default-constructed, so it holds an empty vector until result_lines fills it.
  std::expected<std::vector<ResultLine>, std::string> lines;
  try {
    lines = result_lines(body);
  } catch (const std::bad_alloc& error) {
    co_return std::unexpected(text(kReadFailed, error.what()));
  }
  body = std::string();
  settings.log(text(kFetched, lines->size(), code));
  co_return lines;
}

asio::awaitable<std::expected<std::uint64_t, std::string>> detail::sync_lottery_source(const LotterySource& source,
                                                                                       const SyncSettings& settings) {
  settings.log(text(kSyncing, source.name));
  auto lines = co_await fetch_result_lines(source.code, source.file_name, settings);
  if (!lines) co_return std::unexpected(std::move(lines).error());
  // An empty file returns 0 without opening the database, so sync_status is left unchanged for
  // that game.
  if (lines->empty()) co_return 0;

  // A database connection is opened separately for each game.
  auto connection = open_sync_database(settings.executable);
  if (!connection) co_return std::unexpected(std::move(connection).error());
  auto count = insert_records(*connection, source, std::move(*lines));
  if (!count) co_return std::unexpected(std::move(count).error());

  // Bound in placeholder order: code first, then the count converted to a signed 64-bit integer.
  const database::StatementValue values[] = {std::string(source.code), static_cast<std::int64_t>(*count)};
  if (auto recorded = database::execute_statement(*connection, kSyncStatusStatement, values); !recorded) {
    co_return std::unexpected(text(kSyncStatusFailed, recorded.error().text));
  }
  settings.log(text(kSynced, source.name, *count));
  database::close_connection(std::move(*connection));
  co_return *count;
}

asio::awaitable<std::expected<bool, std::string>> detail::sync_all_lottery_data(const SyncSettings& settings) {
  settings.log(text(kStarting, settings.base_url));
  std::uint64_t total = 0;
  SyncResults results;
  std::optional<std::string> first_failure;
  // An index is used so the loop can tell whether a later source remains and a pause is still
  // needed.
  for (size_t index = 0; index < LOTTERY_SOURCES.size(); ++index) {
    const LotterySource& source = LOTTERY_SOURCES[index];
    auto count = co_await sync_lottery_source(source, settings);
    // A failed game is recorded as 0 and only the first failure text is kept. The continue also
    // skips the pause.
    if (!count) {
      std::string failure = text(kFailedToSync, source.name, count.error());
      settings.log(text(kTagged, failure));
      if (!first_failure) first_failure = std::move(failure);
      results[std::string(source.code)] = 0;
      continue;
    }
    results[std::string(source.code)] = *count;
    total += *count;
    if (index + 1 < LOTTERY_SOURCES.size()) {
      settings.log(std::string(kWaiting));
      // A new timer is created on the coroutine's own executor for each wait.
      asio::steady_timer timer(co_await asio::this_coro::executor, settings.pause);
      co_await timer.async_wait(asio::use_awaitable);
    }
  }
  settings.log(text(kCompleted, total));
  settings.log(text(kResults, debug_text(results)));
  // With two games, one failing and the other storing 0, the run returns the failure text. If the
  // other stores 5, it returns true despite the failure. If both succeed with 0, it returns false.
  if (total == 0 && first_failure) co_return std::unexpected(std::move(*first_failure));
  co_return total != 0;
}

}  // namespace tallyvane::data_update
