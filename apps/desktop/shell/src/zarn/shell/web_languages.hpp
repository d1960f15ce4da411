#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::shell {

// The languages the web view is told the user prefers, from the locale names
// the system lists (most wanted first, as g_get_language_names gives them):
// each as a language tag ("de_DE.UTF-8" becomes "de-DE"), once. The C and
// POSIX locales name no language, and with nothing else the page would format
// numbers without grouping, so an empty list becomes "en-US".
std::vector<std::string> web_view_languages(std::span<const std::string_view> locale_names);

}  // namespace zarn::shell
