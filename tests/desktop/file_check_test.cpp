#include "zarn/host/db/file_check.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/temp_dir.hpp"

using namespace zarn::host;

// The judge stops at its deadline and says so, and leaves the connection as
// it found it: the same connection judges the file whole afterwards.
TEST(FileCheck, AJudgeThatRunsPastItsDeadlineSaysSo) {
  const zarn::testing::TempDir dir;
  const std::filesystem::path file = dir / "real.db";
  zarn::testing::make_real_database(file);
  zarn::db::Connection conn = zarn::db::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
  const auto now = std::chrono::steady_clock::now();
  EXPECT_EQ(judge_database(conn, now - std::chrono::seconds(1)).kind, Verdict::Kind::OutOfTime);
  EXPECT_EQ(judge_database(conn, now + judging_time(0)).kind, Verdict::Kind::Current);
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT count(*) FROM transactions", {},
                                         [](const zarn::db::Row& r) { return r.get_i64(0); }),
            200);
}
