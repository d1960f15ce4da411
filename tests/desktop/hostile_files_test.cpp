#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "error_of.hpp"
#include "table_caller.hpp"
#include "zarn/core/io/input_file.hpp"
#include "zarn/host/commands/backup.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/testkit/crafted_databases.hpp"
#include "zarn/testkit/temp_dir.hpp"

using zarn::db::Connection;
using zarn::host::dispatch::Json;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> texts(Connection& conn, const std::string& sql,
                               std::initializer_list<zarn::db::Value> params = {}) {
  return conn.query_all<std::string>(sql, params,
                                     [](const zarn::db::Row& r) { return r.get_text(0); });
}

// Every row of every table as text: equal exactly when nothing was stored.
std::string everything(Connection& conn) {
  std::string out;
  for (const std::string& table :
       texts(conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::string row = "''";
    for (const std::string& column : texts(conn, "SELECT name FROM pragma_table_info(?1)", {table}))
      row += " || quote(\"" + column + "\") || ','";
    for (const std::string& r : texts(conn, "SELECT " + row + " FROM \"" + table + "\""))
      out += table + ": " + r + "\n";
  }
  return out;
}

// One file command and an input it would take; `list` commands take a list of paths.
struct FileCommand {
  const char* name;
  const char* key;
  bool list;
  std::string valid_file;
};

}  // namespace

// A FIFO, a device, a folder, a path that a NUL would cut to a good file and
// an oversized (sparse) file, given to every command that reads a file: each
// is refused at once with its reason, nothing is stored, and the program
// goes on answering.
TEST(HostileFiles, EveryFileCommandRefusesWhatIsNoSaneRegularFile) {
  zarn::testing::TableCaller t;
  const auto& dir = t.dbs.dir;
  const std::string backup = t.call("backup_database", R"({"backupPath":null})")
                                 .get<std::string>()
                                 .substr(std::string_view("Database backed up to: ").size());
  const auto write = [&](const std::string& name, std::string_view content) {
    return t.dbs.write(name, content).string();
  };
  const std::string positions =
      "Account Name,Symbol,Description,Quantity,Last Price,Current Value,Cost Basis Total\n";
  t.call(
      "import_fidelity_csvs",
      Json{{"csvPaths", {write("held.csv", positions + "Individual,VTI,Total,2,$250,$500,$400\n")}}}
          .dump());
  const std::vector<FileCommand> commands = {
      {"import_fidelity_csvs", "csvPaths", true,
       write("positions.csv", positions + "Individual,VTI,Total,3,$250,$750,$600\n")},
      {"import_transaction_csvs", "csvPaths", true,
       write("History_for_Account_Z1.csv",
             "Symbol,Run Date,Settlement Date,Price "
             "($),Quantity\nVTI,01/05/2024,01/08/2024,250,2\n")},
      {"import_yields_from_csv", "yieldsCsvPath", false,
       write("yields.csv",
             "Symbol,Description,30-day SEC yield,12-month yield\nVTI,Total,1.5%,2%\n")},
      {"enrich_portfolio_with_categories", "lookupCsvPath", false,
       write("lookup.csv",
             "Symbol,Description,Category,number_of_shares,PE(TTM),Yield (TTM),current_price\n"
             "VTI,Total,Growth,1,20,1.5%,$260\n")},
      {"restore_database", "backupFilePath", false, backup},
  };

  // Named like history files, so that import's name check lets them reach the open.
  const fs::path fifo = dir / "History_for_Account_F1.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = dir / "History_for_Account_D1.csv";
  fs::create_directory(folder);
  const fs::path big = dir / "History_for_Account_B1.csv";
  std::ofstream(big).close();
  fs::resize_file(big, zarn::io::kMaxDatabaseFileBytes + 1);

  struct Input {
    std::function<std::string(const FileCommand&)> path;
    std::string import_reason;   // after "core error: i/o error: "
    std::string restore_reason;  // after "io error: "
  };
  const std::string nul_tail("\0.csv", 5);
  const std::vector<Input> inputs = {
      {[&](const FileCommand&) { return fifo.string(); }, "not a regular file: " + fifo.string(),
       "Backup path is not a file: " + fifo.string()},
      {[](const FileCommand&) { return std::string("/dev/zero"); }, "not a regular file: /dev/zero",
       "Backup path is not a file: /dev/zero"},
      {[&](const FileCommand&) { return folder.string(); }, "Is a directory (os error 21)",
       "Backup path is not a file: " + folder.string()},
      {[&](const FileCommand& c) { return c.valid_file + nul_tail; },
       "path holds a NUL character: ", "path holds a NUL character: "},
      {[&](const FileCommand&) { return big.string(); },
       "file is larger than 256 MiB: " + big.string(),
       "file is larger than 4096 MiB: " + big.string()},
  };

  const auto stored = [&] { return t.dbs.on_user(everything); };
  const std::string before = stored();
  for (const FileCommand& command : commands) {
    const bool restore = std::string_view(command.name) == "restore_database";
    for (const Input& input : inputs) {
      const std::string path = input.path(command);
      SCOPED_TRACE(std::string(command.name) + " " + path);
      const Json payload = command.list ? Json{{command.key, {path}}} : Json{{command.key, path}};
      const std::string error =
          zarn::testing::error_of([&] { t.call(command.name, payload.dump()); });
      const std::string expected = restore ? "io error: " + input.restore_reason
                                           : "core error: i/o error: " + input.import_reason;
      EXPECT_TRUE(error.starts_with(expected)) << error;
      EXPECT_EQ(stored(), before);
      EXPECT_EQ(t.call("health_check", "{}"), Json(true));
    }
  }
  // The good files themselves go through.
  for (const FileCommand& command : commands) {
    const Json payload = command.list ? Json{{command.key, {command.valid_file}}}
                                      : Json{{command.key, command.valid_file}};
    EXPECT_NO_THROW(t.call(command.name, payload.dump())) << command.name;
  }
}

// The judge stops at its deadline and says so, and leaves the connection as
// it found it: the same connection judges the file whole afterwards.
TEST(HostileFiles, AJudgeThatRunsPastItsDeadlineSaysSo) {
  const zarn::testing::TempDir dir;
  const std::filesystem::path file = dir / "real.db";
  zarn::testing::make_real_database(file);
  zarn::db::Connection conn = zarn::db::Connection::open(file.string(), SQLITE_OPEN_READWRITE);
  const auto now = std::chrono::steady_clock::now();
  EXPECT_EQ(zarn::host::judge_database(conn, now - std::chrono::seconds(1)).kind,
            zarn::host::Verdict::Kind::OutOfTime);
  EXPECT_EQ(zarn::host::judge_database(conn, now + zarn::host::judging_time(0)).kind,
            zarn::host::Verdict::Kind::Current);
  EXPECT_EQ(conn.query_row<std::int64_t>("SELECT count(*) FROM transactions", {},
                                         [](const zarn::db::Row& r) { return r.get_i64(0); }),
            200);
  // Out of time is no finding: the notice does not call the file damaged.
  const std::string late =
      zarn::host::damaged_database_notice(file, zarn::host::kNotJudgedInTimeText, true);
  EXPECT_TRUE(late.find("could not be checked in time") != std::string::npos) << late;
  EXPECT_EQ(late.find("damaged"), std::string::npos) << late;
  EXPECT_TRUE(zarn::host::damaged_database_notice(file, "page 3 is broken", true)
                  .find("is damaged (page 3 is broken)") != std::string::npos);
}
