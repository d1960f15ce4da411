/*
 * Serves the holdings list to the front-end. The registered query passes its optional source to
 * get_portfolio_data, which opens a read connection on the selected database and returns what
 * export_portfolio builds from it, so no figures are computed at this level.
 */
#include "zarn/host/commands/portfolio.hpp"

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

std::vector<PortfolioSymbolRow> get_portfolio_data(ConnectionManager& mgr,
                                                   std::optional<DataSource> source) {
  return with_connection(mgr, source, Access::Read,
                         [](db::Connection& conn) { return export_portfolio(conn); });
}

void register_portfolio_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // Two names for one body; the front-end calls only the first.
  for (const char* name : {"get_portfolio_data", "export_portfolio_json"}) {
    table.add(query(name, Kind::Sync, params(source),
                    [](Db db, MaybeSource source) { return get_portfolio_data(db.mgr, source); }));
  }
}

}  // namespace zarn::host::commands
