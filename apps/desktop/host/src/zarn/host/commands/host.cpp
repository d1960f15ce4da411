/*
 * Serves the commands that deal with the desktop and the database's base schema. The downloads
 * folder is worked out from the environment and the user's directory settings, then handed to the
 * desktop's opener as a separate process. The schema command runs under a write connection to the
 * chosen database.
 */
#include "zarn/host/commands/host.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "zarn/core/schema.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"

// POSIX leaves it to the program to declare this variable; the spawned opener gets its environment
// through it.
extern char** environ;

namespace zarn::host::commands {

namespace {

// A variable set to an empty string counts as unset, so XDG_CONFIG_HOME="" still leads to the
// .config folder.
std::string env_or(const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : std::string(fallback);
}

// The value of XDG_DOWNLOAD_DIR in user-dirs.dirs: a quoted absolute path or
// one that starts with $HOME/.
std::optional<std::filesystem::path> configured_downloads(const std::string& home) {
  const std::filesystem::path config =
      env_or("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs";
  // A file that is missing or cannot be opened makes the first getline fail, so the answer is
  // empty and the caller falls back.
  std::ifstream in(config);
  std::optional<std::filesystem::path> found;
  std::string line;
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
  while (std::getline(in, line)) {
    // The key must stand at the very start of the line, which also passes over lines commented out
    // with "#".
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    // The size test keeps front() and back() off an empty value and stops a lone quote from
    // counting as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // Drops the 5 characters of $HOME: with home /home/u, "$HOME/Files" becomes /home/u/Files.
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // The last assignment wins, as when the file is sourced.
    if (!value.empty()) found = std::filesystem::path(value);
  }
  return found;
}

}  // namespace

std::filesystem::path downloads_folder() {
  const std::string home = env_or("HOME", "");
  if (auto configured = configured_downloads(home)) return *configured;
  return std::filesystem::path(home) / "Downloads";
}

void open_downloads_folder() {
  const std::string folder = downloads_folder().string();
  std::string program = "xdg-open";
  // The spawn call wants mutable pointers and a closing null. They point into `program` and
  // `folder`, which must live until it returns.
  char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno, and the program is searched for in PATH.
  const int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (err != 0) {
    throw AppError::message("Failed to open Downloads: " + os_error_message(err));
  }
  // Not waited for; the reaper only keeps the finished child from lingering.
  std::thread([pid] {
    int status = 0;
    // The status goes unread, so an opener that starts and then fails is not reported to the user.
    waitpid(pid, &status, 0);
  }).detach();
}

void init_database(ConnectionManager& mgr, std::optional<DataSource> source) {
  with_connection(mgr, source, Access::Write,
                  [](db::Connection& conn) { apply_base_schema(conn); });
}

void register_host_commands(dispatch::CommandTable& table) {
  using namespace dispatch;
  table.add(query("health_check", Kind::Sync, params(), [](AppContext&) { return true; }));
  table.add(command("open_downloads_folder", Kind::Sync, params(),
                    [](AppContext&) { open_downloads_folder(); }));
  table.add(command("init_database", Kind::Sync, params(source),
                    [](Db db, MaybeSource source) { init_database(db.mgr, source); }));
}

}  // namespace zarn::host::commands
