/*
 * Takes positions exports from file paths to stored holdings and turns the importer's summary into
 * the result the command answers with. The import and the onboarding stamp run in one write
 * callback on the portfolio connection, inside one savepoint. The summary leaves that callback by
 * value, so the result is built after the database work is over.
 */
#include "zarn/host/commands/csv.hpp"

#include <chrono>

#include "zarn/host/commands/onboarding.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::commands {

HoldingsImportResult import_fidelity_csvs(ConnectionManager& mgr,
                                          const std::vector<std::string>& csv_paths,
                                          std::chrono::system_clock::time_point now) {
  // Converted before the connection is asked for, so the callback holds only database work and the
  // import itself.
  const std::vector<std::filesystem::path> paths(csv_paths.begin(), csv_paths.end());
  csv_import::HoldingsImportSummary summary =
      with_connection(mgr, DataSource::Portfolio, Access::Write, [&](db::Connection& conn) {
        // One commit for the holdings and the stamps that say they were
        // imported: a crash between two commits would leave one without the other.
        db::Savepoint both(conn, "positions_import");
        const auto imported = csv_import::import_holdings(conn, paths);
        // Comes after the import, so an import that throws leaves the step unmarked; a throw here
        // in turn skips the commit below.
        mark_import_done(conn, now);
        both.commit();
        return imported;
      });
  // The summary is a local that nothing reads afterwards, so its strings and lists are moved out.
  // Each moved member is read once; a second use further down would find it emptied.
  return HoldingsImportResult{.symbols = summary.symbols,
                              .holdings = summary.holdings,
                              .total_value = summary.total_value,
                              .snapshot_created = true,
                              .snapshot_date = std::move(summary.snapshot_date),
                              .rows_read = summary.rows.read(),
                              .rows_skipped = summary.rows.skipped(),
                              .skipped_rows = summary.rows.listed(),
                              .amount_read = summary.rows.money_kept(),
                              .amount_skipped = summary.rows.money_left_out(),
                              .rows_noted = summary.rows.noted(),
                              .files_skipped = std::move(summary.files_skipped),
                              .files_without_cost = std::move(summary.files_without_cost),
                              .downloads_replaced = std::move(summary.replaced),
                              .accounts_kept = std::move(summary.kept)};
}

void register_csv_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // No time is passed on, so the default argument in the header takes the clock at each call; a
  // caller that needs a fixed time passes its own.
  table.add(command("import_fidelity_csvs", Kind::Task, params(arg<TextList>("csvPaths")),
                    [](Db db, const std::vector<std::string>& paths) {
                      return import_fidelity_csvs(db.mgr, paths);
                    }));
}

}  // namespace zarn::host::commands
