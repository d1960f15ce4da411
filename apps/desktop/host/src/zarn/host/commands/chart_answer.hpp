#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

// Reading the chart service's answer body; the client and its transport share
// the texts a user sees when a body is not what the service sends.
namespace zarn::host::commands {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// "Failed to parse Yahoo Finance response: " + why, as AppError::Message.
[[noreturn]] void answer_unreadable(std::string_view why);

// "Yahoo Finance API error: " + the service's error value, as AppError::Message.
[[noreturn]] void service_refused(const nlohmann::json& error);

// The service's own error value, when `body` is the service's answer and
// carries one; nothing for any other body.
std::optional<nlohmann::json> service_error_of(std::string_view body);

}  // namespace zarn::host::commands
