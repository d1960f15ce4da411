// zarn_make_demo_db OUT_PATH INPUT_DIR: builds the demo database shipped
// beside the program. The demo user's downloads are written into INPUT_DIR
// and imported through the program's own commands; the same inputs and the
// same fixed clock give the same file on every run.
#include <fmt/format.h>

#include <exception>
#include <filesystem>

#include "builder.hpp"
#include "db/connection_manager.hpp"
#include "db/migrations.hpp"
#include "fixed_clock.hpp"
#include "plan.hpp"

namespace fs = std::filesystem;

namespace {

// One file in the rollback-journal form with its pages in order, whatever
// journal form the program's write connection chose.
void compact(const fs::path& path) {
  auto conn = zarn::host::open_write_connection(path);
  conn.execute_batch("PRAGMA journal_mode = DELETE; VACUUM;");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: zarn_make_demo_db OUT_PATH INPUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path input_dir = argv[2];
  // Built under a temporary name so that a failed run never leaves a half
  // database where the build expects a finished one.
  const fs::path tmp = fs::path(out).concat(".tmp");
  try {
    zarn::demo::fix_sqlite_clock(zarn::demo::built_at());
    fs::remove(tmp);
    fs::remove_all(input_dir);
    {
      auto conn = zarn::host::open_write_connection(tmp);
      zarn::host::run_migrations(conn);
    }
    zarn::demo::build_demo_database(tmp, input_dir);
    compact(tmp);
    fs::rename(tmp, out);
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_make_demo_db: {}\n", e.what());
    return 1;
  }
  return 0;
}
