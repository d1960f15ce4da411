/*
 * Turns locale names into distinct language tags, in order of first appearance, with a fallback
 * when none remains.
 */
#include "zarn/shell/web_languages.hpp"

#include <algorithm>

namespace zarn::shell {

namespace {

// "de_DE.UTF-8@euro" -> "de-DE"; the C and POSIX locales give "".
std::string language_tag(std::string_view name) {
  // With no dot or at sign the search gives npos, and substr keeps the whole name.
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string tag(name);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace

std::vector<std::string> web_view_languages(std::span<const std::string_view> locale_names) {
  std::vector<std::string> tags;
  for (const std::string_view name : locale_names) {
    std::string tag = language_tag(name);
    // "de_DE.UTF-8", "de_DE", "de" and "C" together give "de-DE" and "de".
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(std::move(tag));
    }
  }
  if (tags.empty()) tags.emplace_back("en-US");
  return tags;
}

}  // namespace zarn::shell
