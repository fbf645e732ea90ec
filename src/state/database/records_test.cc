/*
 * Tests the JSON writers and the text-field store: each record is serialized on its own into a
 * fresh string and compared with exact expected text. The cases cover which optional members
 * appear and in what order, which bytes of a string get escaped and at every position, the
 * numbering of the text fields, and the page and game-list wrappers around the records.
 */
#include "state/database/records.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "state/database/json_text.h"

namespace tallyvane::database {
namespace {

// Serializes one record into an empty string, so the result holds only that record's JSON.
std::string record_json(const LotteryRecord& record) {
  std::string out;
  serialize_lottery_record(record, out);
  return out;
}

// Gives every named text field the first three bytes of its own key as its value. This way the
// output shows which field is which, for example "tot" for total_sales. The keys must be real
// field names, since the lookup result is dereferenced unchecked.
LotteryRecord with_all_fields(std::initializer_list<std::string_view> keys) {
  LotteryRecord record{.period = "2024001", .numbers = {1, 2, 3}};
  record.draw_date = "2024-01-02";
  for (std::string_view key : keys) record.texts.set(*find_text_field(key), key.substr(0, 3));
  return record;
}

// An optional member that is set but empty or zero still appears, as in the ssq case's red_balls
// [] and blue_ball 0. Texts are written as JSON strings even when they hold digits.
TEST(RecordJson, WritesPresentFieldsOnlyInDeclarationOrder) {
  LotteryRecord ssq{.period = "2024001", .numbers = {}};
  ssq.red_balls = NumberList{};
  ssq.blue_ball = 0;
  ssq.texts.set(TextField::first_prize_amount, "0");

  LotteryRecord dlt{.period = "24001", .numbers = {1, 2}};
  dlt.front_balls = NumberList{1};
  dlt.back_balls = NumberList{2};
  dlt.texts.set(TextField::additional_game_sales, "12");

  const struct {
    const char* name;
    LotteryRecord record;
    const char* expected;
  } cases[] = {
      {"every optional field absent",
       {.period = "2024001", .numbers = {3, 15, 22}},
       R"({"period":"2024001","numbers":[3,15,22]})"},
      {"empty texts and lists", {.period = "", .numbers = {}}, R"({"period":"","numbers":[]})"},
      {"empty ball list, blue ball 0, amount as a string", ssq,
       R"({"period":"2024001","numbers":[],"red_balls":[],"blue_ball":0,"first_prize_amount":"0"})"},
      {"dlt add-on sales", dlt,
       R"({"period":"24001","numbers":[1,2],"front_balls":[1],"back_balls":[2],"additional_game_sales":"12"})"},
      {"qxc follows the field order, not the table's",
       with_all_fields({"special_prize_count", "special_prize_amount", "total_sales", "rollover_prize_pool",
                        "first_prize_count", "first_prize_amount", "second_prize_count", "second_prize_amount",
                        "third_prize_count", "third_prize_amount", "fourth_prize_count", "fourth_prize_amount",
                        "fifth_prize_count", "fifth_prize_amount"}),
       R"({"period":"2024001","numbers":[1,2,3],"draw_date":"2024-01-02","total_sales":"tot",)"
       R"("rollover_prize_pool":"rol","first_prize_count":"fir","first_prize_amount":"fir",)"
       R"("second_prize_count":"sec","second_prize_amount":"sec","third_prize_count":"thi",)"
       R"("third_prize_amount":"thi","fourth_prize_count":"fou","fourth_prize_amount":"fou",)"
       R"("fifth_prize_count":"fif","fifth_prize_amount":"fif","special_prize_count":"spe",)"
       R"("special_prize_amount":"spe"})"},
      {"p3 order",
       with_all_fields({"zuliu_amount", "zuliu_count", "zusan_amount", "zusan_count", "zhixuan_amount", "zhixuan_count",
                        "total_sales"}),
       R"({"period":"2024001","numbers":[1,2,3],"draw_date":"2024-01-02","total_sales":"tot",)"
       R"("zhixuan_count":"zhi","zhixuan_amount":"zhi","zusan_count":"zus","zusan_amount":"zus",)"
       R"("zuliu_count":"zul","zuliu_amount":"zul"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(record_json(c.record), c.expected) << c.name;
}

TEST(RecordJson, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"快乐8", "\"快乐8\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f\x7f/", 5), "\"\\u0000\\u0001\\u001f\x7f/\""},
  };
  for (const auto& c : cases) {
    std::string out;
    serialize_lottery_type({.id = c.text, .name = "n", .total_count = 7}, out);
    EXPECT_EQ(out, "{\"id\":" + c.expected + ",\"name\":\"n\",\"total_count\":7}") << c.text;
  }
}

// Texts are scanned a word at a time; a character to escape must be found at
// every position of short and long texts, and its look-alikes left alone.
TEST(RecordJson, FindsWhatToEscapeAtEveryPosition) {
  // Each character to escape is paired with its output. Bytes close to them in value, like space,
  // '!', '#', '[' and 0x7f, must come out unchanged.
  const struct {
    char c;
    std::string_view written;
  } characters[] = {
      {'"', R"(\")"},
      {'\\', R"(\\)"},
      {'\x01', R"(\u0001)"},
      {'\x1f', R"(\u001f)"},
      {'\0', R"(\u0000)"},
      {' ', " "},
      {'!', "!"},
      {'#', "#"},
      {'[', "["},
      {'\x7f', "\x7f"},
  };
  // The filler bytes are all different, so a byte that is shifted, dropped or doubled changes the
  // expected string.
  const std::string_view digits = "0123456789abcdefghij";  // every byte told apart
  for (std::size_t length = 1; length <= digits.size(); ++length) {
    // Lengths 1 to 20 with the special byte at each position in turn. The byte lands at the start,
    // middle and end of a word in both short and long texts.
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [c, written] : characters) {
        std::string text(digits.substr(0, length));
        text[at] = c;
        const std::string expected =
            fmt::format("\"{}{}{}\"", digits.substr(0, at), written, digits.substr(at + 1, length - at - 1));
        std::string out;
        append_json_string(out, text);
        EXPECT_EQ(out, expected) << "length " << length << ", at " << at << ", byte " << int(c);
      }
    }
  }
}

TEST(TextFields, AreNamedAndKeptInDeclarationOrder) {
  // 3 pool fields, 12 tier pairs and 4 add-on fields put select_10_10_count at index 31. Its 39
  // kl8 prize pairs end with select_1_1_amount at 108, and the 10 fields that follow bring the
  // count to 119.
  ASSERT_EQ(kTextFieldCount, 119u);
  EXPECT_EQ(text_field_key(TextField{0}), "total_sales");
  EXPECT_EQ(text_field_key(TextField{31}), "select_10_10_count");
  EXPECT_EQ(text_field_key(TextField{108}), "select_1_1_amount");
  EXPECT_EQ(text_field_key(TextField{118}), "special_prize_amount");
  EXPECT_EQ(find_text_field("base_amount"), TextField::base_amount);
  EXPECT_EQ(find_text_field("period"), std::nullopt);

  // Fields are set out of order and win_count twice. for_each still reports declaration order, and
  // only the latest value of win_count appears.
  TextFields texts;
  texts.set(TextField::win_count, "3");
  texts.set(TextField::total_sales, "");
  texts.set(TextField::base_amount, "7");
  texts.set(TextField::win_count, "4");
  std::string seen;
  texts.for_each(
      [&](TextField field, std::string_view value) { seen += fmt::format("{}={};", text_field_key(field), value); });
  EXPECT_EQ(seen, "total_sales=;base_amount=7;win_count=4;");
  // An empty value counts as present, so get returns "" for it, while a field never set returns
  // nullopt.
  EXPECT_EQ(texts.get(TextField::total_sales), "");
  EXPECT_EQ(texts.get(TextField::prize_pool), std::nullopt);

  // Short values are copied in overlapping pieces; lengths are stored in
  // one, two or three bytes.
  for (std::size_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 127u, 128u, 16383u, 16384u, 70000u}) {
    std::string long_text;
    for (std::size_t i = 0; i < length; ++i) long_text += static_cast<char>('a' + i % 26);
    texts.set(TextField::prize_pool, long_text);
    EXPECT_EQ(texts.get(TextField::prize_pool), long_text) << length;
    EXPECT_EQ(texts.get(TextField::base_amount), "7") << length;
    EXPECT_EQ(texts.get(TextField::win_count), "4") << length;
  }
}

TEST(PageJson, WritesAllFiveMembers) {
  // An empty page still writes "data":[] and all four counters.
  EXPECT_EQ(serialize_paginated_result({.data = {}, .page = 4, .page_size = 20, .total = 45, .total_pages = 3}),
            R"({"data":[],"page":4,"page_size":20,"total":45,"total_pages":3})");
  // The largest uint64 total and the largest uint32 number must print in full digits.
  PaginatedResult two{.page = 0, .page_size = 2, .total = 18446744073709551615u, .total_pages = 1};
  two.data.push_back({.period = "1", .numbers = {}});
  two.data.push_back({.period = "2", .numbers = {4294967295u}});
  EXPECT_EQ(serialize_paginated_result(std::move(two)),
            R"({"data":[{"period":"1","numbers":[]},{"period":"2","numbers":[4294967295]}],)"
            R"("page":0,"page_size":2,"total":18446744073709551615,"total_pages":1})");
}

// An empty span gives "[]". Non-ASCII names are written without escapes.
TEST(GameListJson, IsAnArrayInListOrder) {
  EXPECT_EQ(serialize_lottery_types({}), "[]");
  const LotteryType entries[] = {{"kl8", "快乐8", 0}, {"ssq", "双色球", 3}};
  EXPECT_EQ(serialize_lottery_types(entries),
            R"([{"id":"kl8","name":"快乐8","total_count":0},{"id":"ssq","name":"双色球","total_count":3}])");
}

}  // namespace
}  // namespace tallyvane::database
