#include "zarn/host/commands/database_check.hpp"

#include "zarn/host/app_context.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/dispatch/command_table.hpp"

namespace zarn::host::commands {

std::vector<std::string> check_database_file(ConnectionManager& mgr, const AppContext& app) {
  std::vector<std::string> notices = app.start_notices;
  if (std::optional<std::string> found = mgr.run_deferred_check()) {
    notices.push_back(std::move(*found));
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
