#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "zarn/host/fwd.hpp"

namespace zarn::host::dispatch {

// A few levels deeper than any command's input (a bridge message holds the
// arguments, a list of records, their fields).
inline constexpr int kMaxNesting = 8;

// The JSON value of a request's text. Throws std::invalid_argument with a
// text for the user: the JSON reader's message, or that the value nests
// deeper than kMaxNesting (found as soon as the reader gets there, so a
// deeply nested text costs no more than its first levels).
Json parse_request(std::string_view text);

// A call as the window's bridge sends it: `{"cmd": NAME, "args": {...}}`.
struct Request {
  std::string name;
  Json args;
};

// Throws std::invalid_argument like parse_request, and "malformed bridge
// message" for any other shape.
Request read_request(std::string_view text);

}  // namespace zarn::host::dispatch
