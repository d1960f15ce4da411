#pragma once

#include <optional>

namespace zarn::host {

enum class DataSource { Demo, Portfolio };

// Absent (or null on the wire) means the user database.
inline bool use_user_db(std::optional<DataSource> source) {
  return source != DataSource::Demo;
}

}  // namespace zarn::host
