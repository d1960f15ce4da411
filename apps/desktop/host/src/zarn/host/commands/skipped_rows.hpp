#pragma once

#include <tuple>

#include "zarn/core/csv_import/row_outcomes.hpp"
#include "zarn/host/json/fields.hpp"

// The field list of the core's record of a row an import left out or kept
// with a field it could not read, which both import answers list.
namespace zarn::csv {

constexpr auto fields(host::json::Of<SkippedRow>) {
  namespace json = host::json;
  return std::tuple{
      json::field("file", &SkippedRow::file),     json::field("line", &SkippedRow::line),
      json::field("row", &SkippedRow::row),       json::field("reason", &SkippedRow::reason),
      json::field("amount", &SkippedRow::amount),
  };
}

}  // namespace zarn::csv
