#pragma once

#include <filesystem>
#include <memory>

#include "temp_dir.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"

namespace zarn::testing {

// A migrated demo and user database in a fresh folder behind a manager.
struct ManagedDbs {
  TempDir dir;
  std::filesystem::path demo = dir / "demo.db";
  std::filesystem::path user_path = dir / "portfolio.db";
  std::unique_ptr<host::ConnectionManager> mgr;

  ManagedDbs() {
    for (const auto& path : {demo, user_path}) {
      db::Connection conn = host::open_write_connection(path);
      host::run_migrations(conn);
    }
    mgr = std::make_unique<host::ConnectionManager>(demo, user_path);
  }

  // Runs `work` on the locked user connection.
  template <typename F>
  auto user(F&& work) {
    return host::with_connection(*mgr, host::DataSource::Portfolio, host::Access::Read,
                                 std::forward<F>(work));
  }
};

}  // namespace zarn::testing
