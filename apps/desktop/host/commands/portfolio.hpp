#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "db/connection_manager.hpp"
#include "db/data_source.hpp"
#include "dispatch/command_table.hpp"
#include "export/portfolio.hpp"

namespace zarn::host::commands {

// The holdings list of the database `source` selects (reading; never refused).
std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source);

nlohmann::ordered_json to_json(const PortfolioAccountRow& row);
nlohmann::ordered_json to_json(const PortfolioSymbolRow& row);

void register_portfolio_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands
