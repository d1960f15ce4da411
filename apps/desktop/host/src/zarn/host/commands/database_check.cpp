/*
 * Gathers what the user should be told about the database into one list of notices. Texts left by
 * the start come first, then at most one notice of damage, which pairs the check's finding with
 * the copies that could replace the file.
 */
#include "zarn/host/commands/database_check.hpp"

#include "zarn/host/app_context.hpp"
#include "zarn/host/commands/backup.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/dispatch/command_table.hpp"

namespace zarn::host::commands {

namespace {

// The sentence that names the copies a damaged file can be replaced with.
std::string copies_named(const std::vector<std::filesystem::path>& copies) {
  if (copies.empty()) return "No backup or safety copy lies beside it.";
  std::string out = "Beside it: ";
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Only file names go into the sentence: copies /d/a.db and /d/b.db read "Beside it: a.db,
    // b.db." The full paths travel in `restorable`.
    out += (i == 0 ? "" : ", ") + copies[i].filename().string();
  }
  return out + ". Restore one of them here in one step (the damaged file is kept aside).";
}

}  // namespace

std::vector<DatabaseNotice> check_database_file(ConnectionManager& mgr, const AppContext& app) {
  std::vector<DatabaseNotice> notices;
  // The texts are copied and the context stays as it was, so a second call reports them again.
  for (const std::string& text : app.start_notices) notices.push_back({.text = text});
  if (std::optional<std::string> found = mgr.run_deferred_check()) {
    // Looked up only after a finding, so a check with nothing to report never searches the data
    // folder.
    const std::vector<std::filesystem::path> copies = newest_copies(app.data_dir);
    DatabaseNotice damaged{.text = *found + " " + copies_named(copies)};
    for (const std::filesystem::path& copy : copies) damaged.restorable.push_back(copy.string());
    notices.push_back(std::move(damaged));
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
