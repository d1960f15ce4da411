#pragma once

#include <chrono>

// Makes SQLite's clock ('now', CURRENT_TIMESTAMP) read one fixed instant for
// every connection opened afterwards in this process, by registering a copy
// of the default file system layer with its clock replaced as the new default.
namespace zarn::demo {

void fix_sqlite_clock(std::chrono::sys_seconds instant);

}  // namespace zarn::demo
