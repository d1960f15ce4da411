#pragma once

#include <string_view>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn {

// The views and the trigger are shared with the migrations, which rebuild or
// re-create them with exactly this text.
extern const std::string_view kCategoryBreakdownView;
extern const std::string_view kSleevesTable;
extern const std::string_view kSleeveSymbolsTable;
extern const std::string_view kSleeveSymbolsIndexes;
extern const std::string_view kSleevesUpdatedAtTrigger;
extern const std::string_view kCategoriesTable;

// Creates every table, index, view and trigger of the user database that is
// missing; changes nothing that exists. Throws CoreError::Database.
void apply_base_schema(db::Connection& conn);

}  // namespace zarn
