#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// Categories live in two places: the names of `categories` and the `category`
// of each symbol. Names are compared ignoring letter case and surrounding
// white space. The name lists are the names of `categories`, byte order.

std::vector<std::string> list_categories(ConnectionManager& mgr, std::optional<DataSource> source);
std::vector<std::string> create_category(ConnectionManager& mgr, std::string_view name,
                                         std::optional<DataSource> source);
// Moves the symbols of the old category and, when the old name is a stored
// category, replaces it by the new one.
std::vector<std::string> rename_category(ConnectionManager& mgr, std::string_view old_name,
                                         std::string_view new_name,
                                         std::optional<DataSource> source);
// Refused while a symbol still carries the category.
std::vector<std::string> delete_category(ConnectionManager& mgr, std::string_view name,
                                         std::optional<DataSource> source);
// The report text; an unknown symbol is reported, not an error.
std::string update_symbol_category(ConnectionManager& mgr, std::string_view symbol,
                                   std::string_view new_category, std::optional<DataSource> source);
// Clears every symbol's category; the stored names stay.
std::string reset_categories(ConnectionManager& mgr, std::optional<DataSource> source);

void register_categories_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
