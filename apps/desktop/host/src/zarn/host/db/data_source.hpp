#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace zarn::host {

enum class DataSource { Demo, Portfolio };

// Each database under the name a call gives it.
inline constexpr std::array<std::pair<std::string_view, DataSource>, 2> kDataSourceNames{{
    {"Demo", DataSource::Demo},
    {"Portfolio", DataSource::Portfolio},
}};

// Absent (or null on the wire) means the user database.
inline bool use_user_db(std::optional<DataSource> source) {
  return source != DataSource::Demo;
}

}  // namespace zarn::host
