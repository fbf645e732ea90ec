#pragma once

namespace tallyvane::lib {

// Opens onto /dev/null each of standard input, output and error that is not
// open. A program started without one (`2>&-`, as some launchers do) would
// otherwise hand that number to the next file or socket it opens, and its
// log lines would be written into it. Call it before anything else opens a
// descriptor. Where /dev/null cannot be opened the descriptor stays closed.
void open_missing_standard_descriptors() noexcept;

}  // namespace tallyvane::lib
