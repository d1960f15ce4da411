// zarn_make_demo_db OUT_PATH INPUT_DIR SOURCE_DATE: builds the demo database
// shipped beside the program, dated from SOURCE_DATE (Unix seconds: the
// build's source date). The demo user's downloads are written into INPUT_DIR
// and imported through the program's own commands; the same inputs and the
// same clock, fixed at SOURCE_DATE, give the same file on every run.
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "builder.hpp"
#include "fixed_clock.hpp"
#include "plan.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/db/migrations.hpp"

namespace fs = std::filesystem;

namespace {

// One file in the rollback-journal form with its pages in order, whatever
// journal form the program's write connection chose.
void compact(const fs::path& path) {
  auto conn = zarn::host::open_write_connection(path);
  conn.execute_batch("PRAGMA journal_mode = DELETE; VACUUM;");
}

bool whole_number(std::string_view text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t source_date = 0;
  if (argc != 4 || !whole_number(argv[3], source_date)) {
    fmt::print(stderr, "usage: zarn_make_demo_db OUT_PATH INPUT_DIR SOURCE_DATE\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path input_dir = argv[2];
  // Built under a temporary name so that a failed run never leaves a half
  // database where the build expects a finished one.
  const fs::path tmp = fs::path(out).concat(".tmp");
  try {
    zarn::demo::date_demo(std::chrono::sys_seconds(std::chrono::seconds(source_date)));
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
