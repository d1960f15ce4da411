#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::host::dispatch {

// The answers of the reads the page repeats with the same request (every
// sleeve's four whole-history series, at start-up and again on every visit of
// the Structure screen), kept so that a repeat costs a copy of the text
// instead of the queries. Any other command but a few known to only read may
// write, so each one forgets them all, and none is kept or given while such a
// task (which writes on its own thread) is on its way. Used on the main
// thread only.
class KeptAnswers {
 public:
  // Whether `command`'s answers are kept: a read whose answer follows from
  // its request, the database and the day alone.
  static bool keeps(std::string_view command);
  // Whether `command` only reads: the kept ones, and the others called
  // beside them (at start-up) that are known to change nothing.
  static bool only_reads(std::string_view command);

  // The answer kept for this request on this (UTC) day, or null.
  const std::string* find(std::string_view command, const nlohmann::ordered_json& request,
                          std::chrono::system_clock::time_point now) const;
  void keep(std::string_view command, const nlohmann::ordered_json& request,
            std::chrono::system_clock::time_point now, std::string answer);
  // A command that may write was called.
  void forget() { answers_.clear(); }

  // A task that may write, from its call to its answer.
  void task_started() { ++tasks_on_their_way_; }
  void task_answered();

 private:
  static std::string key(std::string_view command, const nlohmann::ordered_json& request,
                         std::chrono::system_clock::time_point now);

  std::unordered_map<std::string, std::string> answers_;
  std::size_t tasks_on_their_way_ = 0;
};

}  // namespace zarn::host::dispatch
