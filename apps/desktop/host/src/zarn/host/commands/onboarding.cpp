/*
 * Keeps the user's onboarding progress as key and value entries in app_state and brings it in line
 * with the data. The central step is reconcile_onboarding, which moves the state between no_data,
 * has_data and onboarded by counting holdings, sleeves and symbols placed in sleeves. Import and
 * completion write their own flags and times first and call it last, so that it judges what they
 * just wrote. The functions taking a connection do the work, and those taking the manager open the
 * portfolio database for them.
 */
#include "zarn/host/commands/onboarding.hpp"

#include <array>
#include <exception>
#include <string_view>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/app_state.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/host/uuid.hpp"

namespace zarn::host::commands {

namespace {

constexpr std::string_view kState = "onboarding.state";
constexpr std::string_view kExportDone = "onboarding.step.export_done";
constexpr std::string_view kImportDone = "onboarding.step.import_done";
constexpr std::string_view kStructureDone = "onboarding.step.structure_done";
constexpr std::string_view kLastImportAt = "onboarding.last_import_at";
constexpr std::string_view kCompletedAt = "onboarding.completed_at";
constexpr std::string_view kSetupToastShown = "ui.toast.setup_complete_shown";

constexpr std::string_view kNoData = "no_data";
constexpr std::string_view kHasData = "has_data";
constexpr std::string_view kOnboarded = "onboarded";

struct DefaultSleeve {
  std::string_view name;
  std::string_view role;
  std::int64_t display_order;
};

// No ids are listed here because seeding generates them, so the same sleeve has a different id in
// another database.
constexpr std::array<DefaultSleeve, 3> kDefaultSleeves = {{
    {"Core Market Exposure", "Foundational broad equity exposure", 0},
    {"Defense & Liquidity", "Stability, income, and drawdown control", 1},
    {"High-Conviction Positions", "Capital allocated based on specific insight or belief", 2},
}};

constexpr std::array<std::string_view, 5> kDefaultCategories = {
    "U.S. Equity", "International Equity", "Fixed Income", "Cash & Cash Equivalents",
    "Alternatives"};

std::int64_t count(db::Connection& conn, std::string_view sql) {
  try {
    return conn.query_row<std::int64_t>(sql, {}, [](const db::Row& r) { return r.get_i64(0); });
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
}

void execute(db::Connection& conn, std::string_view sql, std::initializer_list<db::Value> params) {
  try {
    conn.execute(sql, params);
  } catch (const db::Error& e) {
    throw AppError::database(e);
  }
}

// An absent key reads as false, as does a stored value other than "1".
bool flag(db::Connection& conn, std::string_view key) {
  return get_app_state(conn, key) == "1";
}

}  // namespace

OnboardingState read_onboarding_state(db::Connection& conn) {
  OnboardingState out;
  if (auto state = get_app_state(conn, kState)) out.state = std::move(*state);
  out.step_export_done = flag(conn, kExportDone);
  out.step_import_done = flag(conn, kImportDone);
  out.step_structure_done = flag(conn, kStructureDone);
  out.last_import_at = get_app_state(conn, kLastImportAt);
  out.completed_at = get_app_state(conn, kCompletedAt);
  return out;
}

void reconcile_onboarding(db::Connection& conn) {
  // The completion time outranks the counts below: once it is stored, deleting the holdings does
  // not send the user back to no_data. A state that has drifted from onboarded is put right here.
  if (get_app_state(conn, kCompletedAt)) {
    // A completed onboarding stays completed, whatever the data does.
    if (get_app_state(conn, kState) != kOnboarded) set_app_state(conn, kState, kOnboarded);
    return;
  }
  const std::optional<std::string> state = get_app_state(conn, kState);
  if (count(conn, "SELECT COUNT(1) FROM holdings") == 0) {
    // An absent state also differs from no_data, so a fresh database gets its state and flags
    // written on the first pass. Once the state is no_data, later passes leave the flags alone,
    // which keeps an export step marked before the first import.
    if (state != kNoData) {
      set_app_state(conn, kState, kNoData);
      set_app_state_bool(conn, kExportDone, false);
      set_app_state_bool(conn, kImportDone, false);
      set_app_state_bool(conn, kStructureDone, false);
    }
    return;
  }
  // Seeding comes before the counts, so from here on the sleeve count normally includes the
  // defaults and the deciding question is whether a symbol has been placed in one.
  seed_default_sleeves(conn);
  seed_default_categories(conn);
  if (state == kOnboarded) return;
  const std::int64_t sleeves = count_sleeves(conn);
  const std::int64_t sleeved = count_sleeved_symbols(conn);
  // With 5 holdings, the 3 default sleeves and no placed symbol the test fails and the state
  // becomes has_data; placing one symbol makes the next pass set onboarded. The completion time is
  // not written here.
  if (sleeves >= 1 && sleeved >= 1) {
    set_app_state_bool(conn, kExportDone, true);
    set_app_state_bool(conn, kImportDone, true);
    set_app_state_bool(conn, kStructureDone, true);
    set_app_state(conn, kState, kOnboarded);
    return;
  }
  // Returning early avoids rewriting the same entries on each pass. The structure flag is left as
  // it is on this path.
  if (state == kHasData) return;
  set_app_state_bool(conn, kExportDone, true);
  set_app_state_bool(conn, kImportDone, true);
  set_app_state(conn, kState, kHasData);
}

void seed_default_sleeves(db::Connection& conn) {
  // One existing sleeve is enough to skip seeding, so the defaults are not mixed into a structure
  // the user already has.
  if (count_sleeves(conn) >= 1) return;
  for (const DefaultSleeve& sleeve : kDefaultSleeves) {
    std::string id;
    try {
      id = new_uuid_v4();
    } catch (const std::exception& e) {
      throw AppError::message(std::string("could not generate a sleeve id: ") + e.what());
    }
    execute(conn,
            "INSERT OR IGNORE INTO sleeves (sleeve_id, name, role, display_order) "
            "VALUES (?1, ?2, ?3, ?4)",
            {id, sleeve.name, sleeve.role, sleeve.display_order});
  }
}

void seed_default_categories(db::Connection& conn) {
  if (count(conn, "SELECT COUNT(1) FROM categories") > 0) return;
  for (const std::string_view name : kDefaultCategories) {
    execute(conn, "INSERT OR IGNORE INTO categories (name) VALUES (?1)", {name});
  }
}

std::int64_t count_sleeves(db::Connection& conn) {
  return count(conn, "SELECT COUNT(1) FROM sleeves");
}

// DISTINCT counts a symbol once however many rows name it.
std::int64_t count_sleeved_symbols(db::Connection& conn) {
  return count(conn, "SELECT COUNT(DISTINCT symbol) FROM sleeve_symbols");
}

// Both steps are marked because an import implies that an export file existed. Seeding here does
// not wait for the holdings count, unlike in reconcile_onboarding, which runs last to derive the
// state.
void mark_import_done(db::Connection& conn, std::chrono::system_clock::time_point now) {
  set_app_state_bool(conn, kExportDone, true);
  set_app_state_bool(conn, kImportDone, true);
  set_app_state(conn, kLastImportAt, text::rfc3339_utc(now));
  seed_default_sleeves(conn);
  seed_default_categories(conn);
  reconcile_onboarding(conn);
}

void complete_onboarding_on(db::Connection& conn, std::chrono::system_clock::time_point now) {
  set_app_state_bool(conn, kStructureDone, true);
  set_app_state(conn, kState, kOnboarded);
  // This must be stored before the reconcile below. Without it, a user with no holdings would be
  // put back to no_data and lose the structure flag just set.
  set_app_state(conn, kCompletedAt, text::rfc3339_utc(now));
  set_app_state_bool(conn, kSetupToastShown, false);
  reconcile_onboarding(conn);
}

// Reads what is stored without reconciling, so the answer can lag behind the holdings until
// reconcile_onboarding_state has run.
OnboardingState get_onboarding_state(ConnectionManager& mgr) {
  return with_connection(mgr, DataSource::Portfolio, Access::Read, read_onboarding_state);
}

void reconcile_onboarding_state(ConnectionManager& mgr) {
  with_connection(mgr, DataSource::Portfolio, Access::Write, reconcile_onboarding);
}

void complete_onboarding(ConnectionManager& mgr, std::chrono::system_clock::time_point now) {
  with_connection(mgr, DataSource::Portfolio, Access::Write,
                  [&](db::Connection& conn) { complete_onboarding_on(conn, now); });
}

// Sets the flag alone; the state stays as it was, since an export does not yet bring holdings into
// the database.
void mark_export_done(ConnectionManager& mgr) {
  with_connection(mgr, DataSource::Portfolio, Access::Write,
                  [](db::Connection& conn) { set_app_state_bool(conn, kExportDone, true); });
}

void register_onboarding_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("get_onboarding_state", Kind::Task, params(),
                  [](Db db) { return get_onboarding_state(db.mgr); }));
  table.add(command("reconcile_onboarding_state", Kind::Task, params(),
                    [](Db db) { reconcile_onboarding_state(db.mgr); }));
  table.add(command("complete_onboarding", Kind::Task, params(),
                    [](Db db) { complete_onboarding(db.mgr, db.app.clock()); }));
  table.add(
      command("mark_export_done", Kind::Task, params(), [](Db db) { mark_export_done(db.mgr); }));
}

}  // namespace zarn::host::commands
