#pragma once

#include <optional>
#include <vector>

#include "zarn/core/export/portfolio.hpp"
#include "zarn/host/db/data_source.hpp"
#include "zarn/host/fwd.hpp"

namespace zarn::host::commands {

// The holdings list of the database `source` selects (reading; never refused).
std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source);

void register_portfolio_commands(dispatch::CommandTable& table);

}  // namespace zarn::host::commands

namespace zarn {

// Beside the record's type, where the writer finds it.
void write(host::json::Writer& w, const PortfolioAccountRow& row);
void write(host::json::Writer& w, const PortfolioSymbolRow& row);

}  // namespace zarn
