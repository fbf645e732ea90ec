#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splitting downloaded text on the Unicode White_Space set (U+0009 to U+000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000). All texts are UTF-8; results view into the input.
namespace tallyvane::data_update {

std::string_view trim_white_space(std::string_view text);

// The lines of `text`: each ends at a line feed, which is dropped together
// with a carriage return directly before it; the text after the last line
// feed is a last line unless it is empty. Any other carriage return stays.
std::vector<std::string_view> split_lines(std::string_view text);

// The pieces of `text` between runs of white space, none of them empty.
std::vector<std::string_view> split_fields(std::string_view text);
// The same into `fields`, which is cleared first, so that its room is reused.
void split_fields(std::string_view text, std::vector<std::string_view>& fields);

// Calls `visit` with each line of `text` as `split_lines` finds them.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {
      visit(text);
      return;
    }
    std::string_view line = text.substr(0, feed);
    if (line.ends_with('\r')) line.remove_suffix(1);
    visit(line);
    text.remove_prefix(feed + 1);
  }
}

}  // namespace tallyvane::data_update
