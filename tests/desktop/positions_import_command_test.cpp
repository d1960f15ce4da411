/*
 * Imports small position files through import_fidelity_csvs and checks both the answer and what
 * the user database holds afterwards. The files are written with chosen times, because the
 * snapshot dates come from them. One test follows a successful import and its repeat; the other
 * checks the error texts and that a late failure leaves nothing stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_of.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/commands/csv.hpp"
#include "zarn/host/commands/onboarding.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"
#include "zarn/testkit/dated_file.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::db::Row;
using zarn::testing::write_dated_file;

namespace {

constexpr const char* kHeader =
    "Account Name,Symbol,Description,Quantity,Last Price,Current Value,Cost Basis Total\n";

// Turns the outcome into one text to compare. Only AppError is caught, so an exception of another
// type still fails the test by itself.
std::string error_of(ConnectionManager& mgr, const std::vector<std::string>& paths) {
  try {
    import_fidelity_csvs(mgr, paths);
  } catch (const AppError& e) {
    return e.what();
  }
  return "no error";
}

// group_concat over no rows is NULL, which coalesce turns into an empty text, so get_text always
// has text to read. The query does not sort the dates.
std::string snapshot_dates(Connection& conn) {
  return conn.query_row<std::string>(
      "SELECT coalesce(group_concat(snapshot_date, ' '), '') FROM portfolio_snapshots", {},
      [](const Row& r) { return r.get_text(0); });
}

}  // namespace

// The answer's date is that of the newest snapshot it stored, which keeps the
// account of the older file.
TEST(PositionsImportCommand, DatesTheAnswerByItsSnapshot) {
  zarn::testing::ManagedDatabases dbs;
  const auto first = dbs.dir / "first.csv";
  const auto second = dbs.dir / "second.csv";
  // This file is four days newer than the second, so its date is the one the answer must carry.
  write_dated_file(first, std::string(kHeader) + "Individual,VTI,Total,2,$250,$500,$400\n",
                   "2024-03-05 10:00:00");
  write_dated_file(second, std::string(kHeader) + "Roth,VTI,Total,1,$250,$250,$260\n",
                   "2024-03-01 10:00:00");
  const std::vector<std::string> both = {first.string(), second.string()};
  const std::string answer = json::text(import_fidelity_csvs(dbs.mgr, both));
  // One symbol in two accounts counts as one symbol and two holdings, and 500 + 250 gives the
  // total of 750. Roth is reported as kept because its file dates from 2024-03-01.
  EXPECT_EQ(answer,
            R"({"symbols":1,"holdings":2,"total_value":750.0,"snapshot_created":true,)"
            R"("snapshot_date":"2024-03-05","rows_read":2,"rows_skipped":0,"skipped_rows":[],)"
            R"("amount_read":750.0,"amount_skipped":0.0,"rows_noted":[],"files_skipped":[],)"
            R"("files_without_cost":[],"downloads_replaced":[],)"
            R"("accounts_kept":[{"account":"Roth","date":"2024-03-01","file":"second.csv"}]})");
  EXPECT_EQ(dbs.on_user(snapshot_dates), "2024-03-05 2024-03-01");
  const OnboardingState state = get_onboarding_state(dbs.mgr);
  EXPECT_EQ(state.state, "has_data");
  EXPECT_TRUE(state.last_import_at.has_value());

  // Again: same figures, still one snapshot of each date.
  EXPECT_EQ(json::text(import_fidelity_csvs(dbs.mgr, both)), answer);
  EXPECT_EQ(dbs.on_user(snapshot_dates), "2024-03-05 2024-03-01");
}

TEST(PositionsImportCommand, Failures) {
  zarn::testing::ManagedDatabases dbs;
  // An empty list of paths is an error, not an import of nothing.
  EXPECT_EQ(error_of(dbs.mgr, {}), "core error: no csv files found in directory");
  EXPECT_EQ(error_of(dbs.mgr, {(dbs.dir / "gone.csv").string()}),
            "core error: i/o error: No such file or directory (os error 2)");

  // The onboarding step fails: the import goes with it, never one without the other.
  const auto file = dbs.dir / "p.csv";
  write_dated_file(file, std::string(kHeader) + "Individual,VTI,Total,2,$250,$500,$400\n",
                   "2024-03-05 10:00:00");
  // Only the onboarding table goes, so the import can write its own rows before the step that
  // fails.
  dbs.on_user([](Connection& conn) { conn.execute("DROP TABLE app_state"); });
  EXPECT_EQ(error_of(dbs.mgr, {file.string()}), "database error: no such table: app_state");
  // No snapshot and, below, no holding remains, which shows that the rows already written were
  // rolled back.
  EXPECT_EQ(dbs.on_user(snapshot_dates), "");
  EXPECT_EQ(dbs.on_user([](Connection& conn) {
    return conn.query_row<std::int64_t>("SELECT count(*) FROM holdings", {},
                                        [](const Row& r) { return r.get_i64(0); });
  }),
            0);
}
