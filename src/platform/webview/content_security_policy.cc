/*
 * Adds script sources to a Content-Security-Policy string. The policy is split on ';' into
 * directives and each directive on blanks into words, the first word being its name;
 * add_script_sources then finds the first script-src by a case-insensitive name match, or appends
 * one seeded with default-src's sources, appends the new sources it lacks, and joins everything
 * back with single spaces and "; ".
 */
#include "platform/webview/content_security_policy.h"

#include <algorithm>
#include <vector>

namespace tallyvane::webview {

namespace {

constexpr std::string_view kScriptSrc = "script-src";
constexpr std::string_view kDefaultSrc = "default-src";
constexpr std::string_view kBlanks = " \t\n\r\f";

// One directive: its name and sources, as single words.
using Directive = std::vector<std::string>;

// Splits on any run of the blanks in kBlanks; leading, trailing and repeated blanks yield no empty
// words, and an all-blank text yields none.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    auto end = text.find_first_of(kBlanks, at);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

// The `<=` lets the text after the last ';' be parsed: for "a;b" the pieces are "a" at 0..1 and
// "b" at 2..3, then `at` becomes 4 and the loop stops. Empty or blank-only pieces are dropped, so
// "" and ";;" give no directives.
std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t at = 0;
  while (at <= policy.size()) {
    auto end = policy.find(';', at);
    if (end == std::string_view::npos) end = policy.size();
    if (auto directive = words(policy.substr(at, end - at)); !directive.empty()) directives.push_back(directive);
    at = end + 1;
  }
  return directives;
}

// Only the directive's name is lowercased before comparing, so `name` must be given in lowercase;
// ranges::equal also requires equal lengths. Callers pass only non-empty directives, since parse
// drops empty ones.
bool names(const Directive& directive, std::string_view name) {
  return std::ranges::equal(directive.front(), name,
                            [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

}  // namespace

std::string add_script_sources(std::string_view policy, std::span<const std::string> sources) {
  // With nothing to add the policy is returned verbatim; only a real addition re-serializes it.
  if (sources.empty()) return std::string(policy);
  auto directives = parse(policy);
  auto script = std::ranges::find_if(directives, [](const Directive& d) { return names(d, kScriptSrc); });
  if (script == directives.end()) {
    Directive seeded{std::string(kScriptSrc)};
    auto fallback = std::ranges::find_if(directives, [](const Directive& d) { return names(d, kDefaultSrc); });
    // Copies default-src's sources but not its name, so the new script-src allows what default-src
    // did before the hashes are appended; without default-src it holds only the added sources.
    if (fallback != directives.end()) seeded.insert(seeded.end(), fallback->begin() + 1, fallback->end());
    directives.push_back(std::move(seeded));
    script = directives.end() - 1;
  }
  for (const auto& source : sources) {
    // The exact-string duplicate check also sees sources appended in this loop, so a source
    // repeated in `sources` is added once.
    if (std::find(script->begin() + 1, script->end(), source) == script->end()) script->push_back(source);
  }

  // Rebuilding normalizes the text: single spaces within a directive, "; " between them, and no
  // trailing separator.
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    for (std::size_t i = 0; i < directive.size(); ++i) {
      if (i != 0) out += ' ';
      out += directive[i];
    }
  }
  return out;
}

}  // namespace tallyvane::webview
