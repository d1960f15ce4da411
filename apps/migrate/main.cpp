// zarn-migrate: brings an existing database file to the current schema.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/data_folder_lock.hpp"
#include "zarn/host/db/file_check.hpp"
#include "zarn/host/db/migrations.hpp"

namespace {

using zarn::host::Verdict;

// Why the judged file at `path` is left as it is, if it is.
std::optional<std::string> refusal_of(const Verdict& verdict, const std::string& path) {
  switch (verdict.kind) {
    case Verdict::Kind::NotADatabase:
      return fmt::format("migration failed for {}: database error: file is not a database", path);
    case Verdict::Kind::Foreign:
      return fmt::format("migration failed for {}: {}", path,
                         zarn::host::foreign_database_text(verdict.detail));
    case Verdict::Kind::Newer:
      return fmt::format("migration failed for {}: {}", path,
                         zarn::host::newer_database_text(verdict.detail));
    case Verdict::Kind::Damaged:
      return fmt::format("{} is damaged ({}) and was left unchanged; restore a backup of it", path,
                         verdict.detail);
    case Verdict::Kind::OutOfTime:
      return fmt::format("{} was left unchanged: {}", path, zarn::host::kNotJudgedInTimeText);
    case Verdict::Kind::Empty:
    case Verdict::Kind::Older:
    case Verdict::Kind::Current:
      break;
  }
  return std::nullopt;
}

int migrate_main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print(stderr, "usage: zarn-migrate <db-path>\n");
    return 2;
  }
  const std::string path = argv[1];

  // The tool never creates a database: a missing file is an error.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    fmt::print(stderr, "zarn-migrate: database not found: {}\n", path);
    return 1;
  }

  // As long as it may write, the tool holds the folder as the program does.
  std::optional<zarn::host::DataFolderLock> folder_lock;
  try {
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path)).parent_path();
    folder_lock.emplace(
        zarn::host::DataFolderLock::acquire(folder, zarn::host::FolderHolder::MigrateTool));
  } catch (const zarn::host::AppError& e) {
    fmt::print(stderr, "zarn-migrate: {}\n", e.what());
    return 1;
  }

  std::optional<zarn::db::Connection> conn;
  try {
    conn.emplace(zarn::host::open_write_connection(path));
  } catch (const zarn::CoreError& e) {
    fmt::print(stderr, "zarn-migrate: failed to open {}: {}\n", path, e.what());
    return 1;
  }

  try {
    // Judged before any step writes to it: a file that is not ours, or is
    // damaged, is refused as it is.
    const zarn::host::Verdict verdict = zarn::host::judge_database(
        *conn, std::chrono::steady_clock::now() +
                   zarn::host::judging_time(std::filesystem::file_size(path, ec)));
    if (const std::optional<std::string> refusal = refusal_of(verdict, path)) {
      fmt::print(stderr, "zarn-migrate: {}\n", *refusal);
      return 1;
    }
    zarn::host::run_migrations(*conn);
  } catch (const zarn::db::Error& e) {
    fmt::print(stderr, "zarn-migrate: failed to read {}: database error: {}\n", path, e.what());
    return 1;
  } catch (const zarn::host::AppError& e) {
    fmt::print(stderr, "zarn-migrate: migration failed for {}: {}\n", path, e.what());
    return 1;
  }
  fmt::print("zarn-migrate: ok ({})\n", path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return migrate_main(argc, argv);
}
