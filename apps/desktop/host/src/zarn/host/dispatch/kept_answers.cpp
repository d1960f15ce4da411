#include "zarn/host/dispatch/kept_answers.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace zarn::host::dispatch {

namespace {

// Their answers read only the database, their request and today's date.
constexpr std::array<std::string_view, 4> kKept = {
    "get_sleeve_value_history",
    "get_sleeve_transactions",
    "get_sleeve_performance_history",
    "get_sleeve_symbol_history",
};

// The start-up's task beside the series: it reads the onboarding state.
constexpr std::string_view kAlsoOnlyReads = "get_onboarding_state";

}  // namespace

bool KeptAnswers::keeps(std::string_view command) {
  return std::ranges::find(kKept, command) != kKept.end();
}

bool KeptAnswers::only_reads(std::string_view command) {
  return keeps(command) || command == kAlsoOnlyReads;
}

std::string KeptAnswers::key(std::string_view command, const nlohmann::ordered_json& request,
                             std::chrono::system_clock::time_point now) {
  // The date-dependent series answer for the day they are asked on.
  const auto day = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
  return std::string(command) + ' ' + std::to_string(day) + ' ' + request.dump();
}

const std::string* KeptAnswers::find(std::string_view command,
                                     const nlohmann::ordered_json& request,
                                     std::chrono::system_clock::time_point now) const {
  if (tasks_on_their_way_ > 0) return nullptr;
  const auto kept = answers_.find(key(command, request, now));
  return kept == answers_.end() ? nullptr : &kept->second;
}

void KeptAnswers::keep(std::string_view command, const nlohmann::ordered_json& request,
                       std::chrono::system_clock::time_point now, std::string answer) {
  if (tasks_on_their_way_ > 0) return;
  answers_.insert_or_assign(key(command, request, now), std::move(answer));
}

void KeptAnswers::task_answered() {
  --tasks_on_their_way_;
  forget();
}

}  // namespace zarn::host::dispatch
