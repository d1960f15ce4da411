/*
 * Turns the JSON payload of an open-dialog call into typed options, and the chosen paths back into
 * the JSON answer. Parsing checks each field before converting it, so a wrong type raises a
 * std::runtime_error that names the problem. Each filter's extensions pass through
 * `extension_glob` on the way in, so `FileFilter` holds finished patterns.
 */
#include "zarn/shell/dialog_options.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zarn::shell {

namespace {

using Json = nlohmann::ordered_json;

// A missing key and an explicit null both count as false; the text "true" or the number 1 is an
// error.
bool opt_bool(const Json& options, const char* key) {
  const auto it = options.find(key);
  if (it == options.end() || it->is_null()) return false;
  if (!it->is_boolean()) throw std::runtime_error(std::string("`") + key + "` must be a boolean");
  return it->get<bool>();
}

FileFilter read_filter(const Json& filter) {
  // The object test comes first because `value` throws the JSON library's own type error on
  // anything but an object.
  if (!filter.is_object() || !filter.value("name", Json()).is_string() ||
      !filter.value("extensions", Json()).is_array()) {
    throw std::runtime_error("a filter needs a `name` and a list of `extensions`");
  }
  FileFilter out{filter["name"].get<std::string>(), {}};
  for (const auto& ext : filter["extensions"]) {
    if (!ext.is_string()) throw std::runtime_error("filter extensions must be texts");
    out.patterns.push_back(extension_glob(ext.get<std::string>()));
  }
  return out;
}

}  // namespace

DialogOptions parse_dialog_options(const Json& payload) {
  DialogOptions out;
  // A payload that is not an object yields `end()`, so it gives the defaults just as a missing or
  // null `options` does.
  const auto options = payload.is_object() ? payload.find("options") : payload.end();
  if (options == payload.end() || options->is_null()) return out;
  if (!options->is_object()) throw std::runtime_error("`options` must be an object");
  out.multiple = opt_bool(*options, "multiple");
  out.directory = opt_bool(*options, "directory");
  if (const auto title = options->find("title"); title != options->end() && !title->is_null()) {
    if (!title->is_string()) throw std::runtime_error("`title` must be a text");
    out.title = title->get<std::string>();
  }
  if (const auto filters = options->find("filters");
      filters != options->end() && !filters->is_null()) {
    if (!filters->is_array()) throw std::runtime_error("`filters` must be a list");
    for (const auto& filter : *filters) out.filters.push_back(read_filter(filter));
  }
  return out;
}

std::string extension_glob(std::string_view extension) {
  if (extension == "*") return "*";
  std::string glob = "*.";
  // Each ASCII letter becomes a two-case set and other bytes pass through: "tar.gz" gives
  // "*.[tT][aA][rR].[gG][zZ]", and "mp3" gives "*.[mM][pP]3".
  for (const char c : extension) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      glob += '[';
      glob += lower ? c : static_cast<char>(c - 'A' + 'a');
      glob += lower ? static_cast<char>(c - 'a' + 'A') : c;
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // Taken literally: an extension names a suffix, not a pattern.
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

Json dialog_answer(const DialogOptions& options, const std::vector<std::string>& paths) {
  // Tested before `multiple`, so a cancelled multiple choice answers null, not an empty list.
  if (paths.empty()) return nullptr;
  if (options.multiple) return Json(paths);
  return paths.front();
}

}  // namespace zarn::shell
