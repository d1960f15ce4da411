#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "temp_dir.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"

namespace zarn::testing {

// A demo and a user database file, both migrated.
struct MigratedFiles {
  TempDir dir;
  std::filesystem::path demo = dir / "demo.db";
  std::filesystem::path user = dir / "portfolio.db";

  MigratedFiles() {
    for (const auto& path : {demo, user}) {
      db::Connection conn = host::open_write_connection(path);
      conn.execute_batch("PRAGMA synchronous = OFF");  // test files need no durability
      host::run_migrations(conn);
    }
  }
};

// The two databases behind a connection manager.
struct HistoryDatabases : MigratedFiles {
  host::ConnectionManager mgr{demo, user};

  // Runs `work` on the locked user connection.
  template <typename F>
  auto on_user(F&& work) {
    return host::with_connection(mgr, host::DataSource::Portfolio, host::Access::Write,
                                 std::forward<F>(work));
  }

  std::filesystem::path write(const std::string& name, std::string_view content) const {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

// The message of the exception `work` throws, or "" when it returns.
template <typename F>
std::string error_of(F&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace zarn::testing
