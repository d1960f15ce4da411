#pragma once

#include <string>

#include "zarn/host/commands/chart_client.hpp"

namespace zarn::host::commands {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// One GET of `url` within `limits`: HTTPS only, except plain HTTP to
// 127.0.0.1. A request not sent or not answered throws AppError::Message
// "Yahoo Finance request failed: ..."; a body past the size cap, or cut off,
// the answer's unreadable text.
HttpAnswer http_get(const std::string& url, const ChartLimits& limits);

}  // namespace zarn::host::commands
