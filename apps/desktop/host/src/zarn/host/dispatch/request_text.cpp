/*
 * Turns a bridge message's text into a command name and its arguments, reporting bad JSON, too
 * deep nesting and a wrong shape alike as std::invalid_argument.
 */
#include "zarn/host/dispatch/request_text.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zarn::host::dispatch {

namespace {

struct TooDeep {};

}  // namespace

Json parse_request(std::string_view text) {
  // The outermost value opens at depth 0, so with a limit of 8 the eighth nested array opens at
  // depth 7 and passes, and the ninth, at depth 8, throws.
  const Json::parser_callback_t within_nesting = [](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The depth of an opening event is that of its parent.
    if (opens && depth >= kMaxNesting) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), within_nesting);
  } catch (const TooDeep&) {
    throw std::invalid_argument(fmt::format(
        "the request nests deeper than {} levels, more than any command reads", kMaxNesting));
  } catch (const Json::exception& e) {  // out_of_range too: a number like 1e400
    throw std::invalid_argument(e.what());
  }
}

Request read_request(std::string_view text) {
  Json parsed = parse_request(text);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    throw std::invalid_argument("malformed bridge message");
  }
  // Indexing a missing "args" inserts null, so a call without arguments gets a null args.
  return {parsed["cmd"].get<std::string>(), std::move(parsed["args"])};
}

}  // namespace zarn::host::dispatch
