#pragma once

// Test support: how GoogleTest prints a std::expected, such as the app::Reply
// of a command, in a failed comparison: its value or its message text, in
// place of a dump of its bytes. Every test source is compiled with this
// header included first (see CMakeLists.txt), so that no test binary holds
// two different printers of one type.

#include <gtest/gtest-printers.h>

#include <expected>
#include <ostream>
#include <type_traits>

namespace testing::internal {

template <typename T, typename E>
class UniversalPrinter<std::expected<T, E>> {
 public:
  static void Print(const std::expected<T, E>& result, std::ostream* os) {
    if (result) {
      *os << "(value";
      if constexpr (!std::is_void_v<T>) {
        *os << ' ';
        UniversalPrint(*result, os);
      }
    } else {
      *os << "(error ";
      UniversalPrint(result.error(), os);
    }
    *os << ')';
  }
};

}  // namespace testing::internal
