#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace zarn::testing {

// A database file of the program's schema at `path`, made or brought up to
// date, and left open for a test to fill.
inline db::Connection migrated_database(const std::filesystem::path& path) {
  db::Connection conn = host::open_write_connection(path);
  conn.execute_batch("PRAGMA synchronous = OFF");  // test files need no durability
  host::run_migrations(conn);
  return conn;
}

// A demo and a user database file, both migrated.
struct MigratedFiles {
  TempDir dir;
  std::filesystem::path demo = dir / "demo.db";
  std::filesystem::path user = dir / "portfolio.db";

  MigratedFiles() {
    migrated_database(demo);
    migrated_database(user);
  }
};

// The two databases behind a connection manager.
struct ManagedDatabases : MigratedFiles {
  host::ConnectionManager mgr{demo, user};

  // Runs `work` on the locked user connection.
  template <typename F>
  auto on_user(F&& work) {
    return host::with_connection(mgr, host::DataSource::Portfolio, host::Access::Write,
                                 std::forward<F>(work));
  }

  // A file of `content` beside the databases.
  std::filesystem::path write(const std::string& name, std::string_view content) const {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

}  // namespace zarn::testing
