/*
 * Decodes an HTTP response body into UTF-8 text. The source encoding comes from a leading byte
 * order mark, which is then dropped; failing that, from the Content-Type charset parameter;
 * failing that, it is UTF-8. The bytes stream through ICU from that converter into a UTF-8
 * converter in fixed-size buffers, and every bad or unmappable sequence becomes U+FFFD.
 */
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace tallyvane::http {

namespace {

struct ConverterDeleter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // The earlier check means a non-blank exists, so find_last_not_of cannot return npos here.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The charset parameter of a Content-Type value, without quotes; empty when
// there is none.
std::string charset_of(std::string_view content_type) {
  auto semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    auto next = rest.find(';');
    // With no further semicolon, next is npos and substr takes the rest of the value.
    std::string_view parameter = trim_blanks(rest.substr(0, next));
    auto equals = parameter.find('=');
    if (equals != std::string_view::npos) {
      std::string name(trim_blanks(parameter.substr(0, equals)));
      for (char& c : name) c = lower_ascii(c);
      std::string_view value = trim_blanks(parameter.substr(equals + 1));
      // Example: a parameter ` Charset="ISO-8859-1" ` gives the name charset and the value
      // ISO-8859-1.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (name == "charset") return std::string(value);
    }
    // next counts from just after the current semicolon, so semicolon + 1 + next is the following
    // semicolon's place in content_type.
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
  }
  return {};
}

// Every malformed or unmappable sequence becomes one U+FFFD, whatever the
// converter's own substitution character is.
void substitute_replacement_character(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                      UConverterCallbackReason reason, UErrorCode* error) {
  // The reasons past UCNV_IRREGULAR are reset, close and clone notices, which carry no bytes to
  // replace.
  if (reason > UCNV_IRREGULAR) return;
  static const UChar replacement = 0xFFFD;
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

ConverterPtr open_converter(const std::string& label) {
  if (label.empty()) return nullptr;
  UErrorCode error = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(label.c_str(), &error));
  if (U_FAILURE(error)) return nullptr;
  return converter;
}

struct ByteOrderMark {
  std::string_view bytes;
  const char* encoding;
};

constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFE\xFF", "UTF-16BE"},
    {"\xFF\xFE", "UTF-16LE"},
};

}  // namespace

std::string response_text(const Response& response) {
  std::string_view body = response.body;
  ConverterPtr converter;
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (body.starts_with(mark.bytes)) {
      body.remove_prefix(mark.bytes.size());
      converter = open_converter(mark.encoding);
      break;
    }
  }
  // An empty or unknown charset label makes open_converter return null, so decoding falls back to
  // UTF-8.
  if (!converter) converter = open_converter(charset_of(response.content_type));
  if (!converter) converter = open_converter("UTF-8");

  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), substitute_replacement_character, nullptr, nullptr, nullptr, &error);
  error = U_ZERO_ERROR;
  ConverterPtr utf8 = open_converter("UTF-8");

  // Converted piece by piece through a small pivot: ICU's one-call forms
  // take 32-bit lengths, and a whole UTF-16 copy would double the memory.
  std::string text;
  // For UTF-8 or ASCII bodies the output is about as long as the input.
  text.reserve(body.size());
  const char* source = body.data();
  const char* source_end = body.data() + body.size();
  UChar pivot[4096];
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  char piece[16384];
  // Only the first call resets both converters; later calls must keep their state and the partly
  // filled pivot.
  bool first = true;
  do {
    char* target = piece;
    error = U_ZERO_ERROR;
    // flush is true because the whole body is already present. U_BUFFER_OVERFLOW_ERROR means piece
    // filled up and more output remains. Example: a 40000-byte ASCII body takes three calls,
    // giving pieces of 16384, 16384 and 7232 bytes.
    ucnv_convertEx(utf8.get(), converter.get(), &target, piece + sizeof piece, &source, source_end, pivot,
                   &pivot_source, &pivot_target, pivot + std::size(pivot), first, true, &error);
    first = false;
    text.append(piece, static_cast<size_t>(target - piece));
  } while (error == U_BUFFER_OVERFLOW_ERROR);
  return text;
}

}  // namespace tallyvane::http
