#include "zarn/host/commands/database_check.hpp"

#include <sqlite3.h>

#include "zarn/host/app_context.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/startup.hpp"

namespace zarn::host::commands {

namespace {

// What is wrong with the file, judged on a connection of its own; nothing
// when it is sound, or when it cannot be read beside the program's own
// connection (one a full disk keeps to itself): no damage is then known.
std::optional<std::string> damage_of_file(const std::filesystem::path& path) {
  try {
    const Verdict verdict = judge_database_file(path);
    switch (verdict.kind) {
      case Verdict::Kind::Damaged:
        return verdict.detail;
      case Verdict::Kind::NotADatabase:
        return "file is not a database";
      case Verdict::Kind::OutOfTime:
        return std::string(kNotJudgedInTimeText);
      default:
        return std::nullopt;
    }
  } catch (const db::Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> check_database_file(ConnectionManager& mgr, const AppContext& app) {
  std::vector<std::string> notices = app.start_notices;
  const std::filesystem::path path = database_path(app.data_dir);
  if (const std::optional<std::string> damage = damage_of_file(path)) {
    mgr.refuse_writes(std::string(kDamagedWritesText));
    notices.push_back(damaged_database_notice(path, *damage));
  }
  return notices;
}

void register_database_check_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  // A task: the check reads every page of the file.
  table.add(command("check_database_file", Kind::Task, params(),
                    [](Db db) { return check_database_file(db.mgr, db.app); }));
}

}  // namespace zarn::host::commands
