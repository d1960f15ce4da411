// zarn_make_demo_db OUT_PATH: builds the demo database shipped beside the
// program, with the same migrations that start-up runs on a user database.
#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <optional>

#include "db/connection_manager.hpp"
#include "db/migrations.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: zarn_make_demo_db OUT_PATH\n");
    return 2;
  }
  const fs::path out = argv[1];
  // Built under a temporary name so that a failed run never leaves a half
  // database where the build expects a finished one.
  const fs::path tmp = fs::path(out).concat(".tmp");
  try {
    fs::remove(tmp);
    {
      auto conn = zarn::host::open_write_connection(tmp);
      zarn::host::run_migrations(conn);
    }
    fs::rename(tmp, out);
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_make_demo_db: {}\n", e.what());
    return 1;
  }
  return 0;
}
