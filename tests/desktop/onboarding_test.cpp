/*
 * Checks how the onboarding state is worked out from stored flags, holdings and sleeves, and what
 * gets created along the way. Tests prepare a user database, call the onboarding commands through
 * its manager, then read the tables back as single lines of text. One test runs many starting
 * states through the reconcile step, another checks how flags are read, and the last follows a
 * user from the first start to completion.
 */
#include "zarn/host/commands/onboarding.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "zarn/host/db/app_state.hpp"
#include "zarn/host/json/writer.hpp"
#include "zarn/testkit/databases.hpp"

using namespace zarn::host;
using namespace zarn::host::commands;
using zarn::db::Connection;
using zarn::db::Row;

namespace {

// Joins the rows of a query into one string with spaces, or gives an empty string when there are
// none. The inner query must name its column line, since the outer one selects it by that name.
std::string text_of(Connection& conn, const std::string& sql) {
  return conn.query_row<std::string>(
      "SELECT coalesce(group_concat(line, ' '), '') FROM (" + sql + ")", {},
      [](const Row& r) { return r.get_text(0); });
}

// The onboarding keys (time stamps shown as "T"), in key order.
std::string app_state(Connection& conn) {
  // Every row of the table is listed, not just a chosen set, so an unexpected key makes the
  // comparison fail.
  return text_of(conn,
                 "SELECT key || '=' || CASE WHEN key LIKE '%_at' THEN 'T' ELSE value END AS line "
                 "FROM app_state ORDER BY key");
}

std::string sleeves(Connection& conn) {
  // The sort is on the joined text, which follows the display order as long as that is a single
  // digit.
  return text_of(conn, "SELECT display_order || ':' || name AS line FROM sleeves ORDER BY 1");
}

std::string categories(Connection& conn) {
  return text_of(conn, "SELECT name AS line FROM categories ORDER BY rowid");
}

void add_holding(Connection& conn) {
  conn.execute_batch(
      "INSERT INTO symbols (symbol, description) VALUES ('VTI', '');"
      "INSERT INTO holdings (symbol, account_name, quantity) VALUES ('VTI', 'Individual', 1);");
}

// The member is VTI, the symbol that add_holding inserts, so the cases here call that first. The
// display order is left to its default, which later shows as 0.
void add_sleeve_with_member(Connection& conn) {
  conn.execute_batch(
      "INSERT INTO sleeves (sleeve_id, name) VALUES ('s1', 'Mine');"
      "INSERT INTO sleeve_symbols (sleeve_id, symbol) VALUES ('s1', 'VTI');");
}

const std::chrono::system_clock::time_point kNow =
    std::chrono::sys_days(std::chrono::year(2024) / 3 / 5) + std::chrono::hours(9);

constexpr const char* kDefaultSleeves =
    "0:Core Market Exposure 1:Defense & Liquidity 2:High-Conviction Positions";
constexpr const char* kDefaultCategories =
    "U.S. Equity International Equity Fixed Income Cash & Cash Equivalents Alternatives";

}  // namespace

TEST(Onboarding, ReconcileFromStartingStates) {
  // The start function fills a fresh database; the three strings are what the tables must hold
  // after one reconcile.
  struct Case {
    const char* name;
    std::function<void(Connection&)> start;
    std::string state;
    std::string sleeves;
    std::string categories;
  };
  const Case cases[] = {
      {"no data", [](Connection&) {},
       "onboarding.state=no_data onboarding.step.export_done=0 onboarding.step.import_done=0 "
       "onboarding.step.structure_done=0",
       "", ""},
      {"no data, state already no_data: nothing written",
       [](Connection& c) {
         // The state already matches, so the two missing step flags are not filled in and the
         // export flag keeps its 1, whereas an empty database gets all three written as 0.
         set_app_state(c, "onboarding.state", "no_data");
         set_app_state(c, "onboarding.step.export_done", "1");
       },
       "onboarding.state=no_data onboarding.step.export_done=1", "", ""},
      {"holdings", add_holding,
       "onboarding.state=has_data onboarding.step.export_done=1 onboarding.step.import_done=1",
       kDefaultSleeves, kDefaultCategories},
      {"holdings, state already has_data",
       [](Connection& c) {
         // No step flags are written here either, yet the default sleeves and categories are still
         // created: seeding does not depend on a change of state.
         add_holding(c);
         set_app_state(c, "onboarding.state", "has_data");
       },
       "onboarding.state=has_data", kDefaultSleeves, kDefaultCategories},
      {"holdings and a sleeve with a member; categories present",
       [](Connection& c) {
         // A sleeve with a member is what lifts the state past has_data and sets the structure
         // flag. The existing sleeve and category each keep their own defaults from being added.
         add_holding(c);
         add_sleeve_with_member(c);
         c.execute("INSERT INTO categories (name) VALUES ('Growth')");
       },
       "onboarding.state=onboarded onboarding.step.export_done=1 onboarding.step.import_done=1 "
       "onboarding.step.structure_done=1",
       "0:Mine", "Growth"},
      {"onboarded without completion, holdings, every sleeve deleted",
       [](Connection& c) {
         // The state does not fall back although no sleeve has a member any more; only the
         // defaults are put back.
         add_holding(c);
         set_app_state(c, "onboarding.state", "onboarded");
       },
       "onboarding.state=onboarded", kDefaultSleeves, kDefaultCategories},
      {"completed, holdings removed since",
       [](Connection& c) {
         // A completion time outweighs the missing holdings: has_data becomes onboarded, and
         // nothing is seeded.
         set_app_state(c, "onboarding.completed_at", "x");
         set_app_state(c, "onboarding.state", "has_data");
       },
       "onboarding.completed_at=T onboarding.state=onboarded", "", ""},
  };
  for (const Case& c : cases) {
    zarn::testing::ManagedDatabases dbs;
    dbs.on_user(c.start);
    reconcile_onboarding_state(dbs.mgr);
    dbs.on_user([&](Connection& conn) {
      EXPECT_EQ(app_state(conn), c.state) << c.name;
      EXPECT_EQ(sleeves(conn), c.sleeves) << c.name;
      EXPECT_EQ(categories(conn), c.categories) << c.name;
    });
  }
}

TEST(Onboarding, StateRecordReadsDefaultsAndOnlyExactFlags) {
  zarn::testing::ManagedDatabases dbs;
  EXPECT_EQ(json::text(get_onboarding_state(dbs.mgr)),
            R"({"state":"no_data","step_export_done":false,"step_import_done":false,)"
            R"("step_structure_done":false,"last_import_at":null,"completed_at":null})");
  dbs.on_user([](Connection& conn) {
    // Only the exact text 1 counts as done, so this one reads as false.
    set_app_state(conn, "onboarding.step.export_done", "true");
    set_app_state(conn, "onboarding.step.import_done", "1");
  });
  const OnboardingState s = get_onboarding_state(dbs.mgr);
  EXPECT_FALSE(s.step_export_done);
  EXPECT_TRUE(s.step_import_done);
}

TEST(Onboarding, ImportThenStructureThenCompletion) {
  zarn::testing::ManagedDatabases dbs;
  reconcile_onboarding_state(dbs.mgr);  // as at start-up
  // The first reconcile stored no_data with all flags at 0. Because the second finds that state
  // unchanged, it does not write the 0 over this flag again.
  mark_export_done(dbs.mgr);
  reconcile_onboarding_state(dbs.mgr);  // still no holdings: the flag stays
  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(app_state(conn),
              "onboarding.state=no_data onboarding.step.export_done=1 "
              "onboarding.step.import_done=0 onboarding.step.structure_done=0");
    add_holding(conn);
    // This one call moves the state to has_data, records the time and creates the default sleeves,
    // with no reconcile in between.
    mark_import_done(conn, kNow);
  });
  OnboardingState s = get_onboarding_state(dbs.mgr);
  EXPECT_EQ(s.state, "has_data");
  EXPECT_TRUE(s.step_export_done && s.step_import_done && !s.step_structure_done);
  EXPECT_EQ(s.last_import_at, "2024-03-05T09:00:00+00:00");

  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(sleeves(conn), kDefaultSleeves);
    // Each of the three ids must look like a random (version 4) UUID: the group starting with 4
    // and the one starting with 8, 9, a or b are fixed. The pattern covers 24 characters up to the
    // last dash, so a length of 36 leaves 12 for the final group.
    EXPECT_EQ(text_of(conn,
                      "SELECT count(*) AS line FROM sleeves WHERE sleeve_id GLOB "
                      "'[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]-"
                      "[0-9a-f][0-9a-f][0-9a-f][0-9a-f]-4[0-9a-f][0-9a-f][0-9a-f]-"
                      "[89ab][0-9a-f][0-9a-f][0-9a-f]-*' AND length(sleeve_id) = 36"),
              "3");
    // One member in one of the three sleeves is enough for the next reconcile to reach onboarded.
    conn.execute(
        "INSERT INTO sleeve_symbols (sleeve_id, symbol) "
        "SELECT sleeve_id, 'VTI' FROM sleeves WHERE display_order = 0");
  });
  reconcile_onboarding_state(dbs.mgr);
  EXPECT_EQ(get_onboarding_state(dbs.mgr).state, "onboarded");

  // The extra 250 milliseconds show that a fraction is written when there is one; the import time
  // above, on a whole second, has none.
  complete_onboarding(dbs.mgr, kNow + std::chrono::milliseconds(250));
  dbs.on_user([](Connection& conn) {
    EXPECT_EQ(get_app_state(conn, "ui.toast.setup_complete_shown"), "0");
    // With the holdings gone, the next reconcile would have no data to go by, but the stored
    // completion keeps the state at onboarded.
    conn.execute("DELETE FROM holdings");
  });
  reconcile_onboarding_state(dbs.mgr);
  s = get_onboarding_state(dbs.mgr);
  EXPECT_EQ(s.state, "onboarded");
  EXPECT_TRUE(s.step_structure_done);
  EXPECT_EQ(s.completed_at, "2024-03-05T09:00:00.250+00:00");
}
