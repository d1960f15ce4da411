#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace zarn::testing {

// Writes `content` to `path` and sets its modification time to `utc_time`
// ("YYYY-MM-DD HH:MM:SS", UTC).
inline void write_dated_file(const std::filesystem::path& path, const std::string& content,
                             const char* utc_time) {
  std::ofstream(path, std::ios::binary) << content;
  std::tm tm{};
  strptime(utc_time, "%Y-%m-%d %H:%M:%S", &tm);
  const auto sys = std::chrono::system_clock::from_time_t(timegm(&tm));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

}  // namespace zarn::testing
