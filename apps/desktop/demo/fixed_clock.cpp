/*
 * Replaces the time source of SQLite's default VFS with callbacks that return one stored value.
 * fix_sqlite_clock fills the shared globals first and registers last, so SQLite never gets to see
 * a half-filled layer.
 */
#include "fixed_clock.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace zarn::demo {

namespace {

// Julian day number of the Unix epoch, in milliseconds, as SQLite counts time.
constexpr sqlite3_int64 kUnixEpochJulianMs = 210866760000000;

// Static, because SQLite keeps the pointer after registration.
sqlite3_vfs fixed_vfs;
sqlite3_int64 fixed_julian_ms = 0;

int current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  *out = fixed_julian_ms;
  return SQLITE_OK;
}

// The same instant in days: the Unix epoch gives 210866760000000 / 86400000 = 2440587.5.
int current_time(sqlite3_vfs*, double* out) {
  *out = static_cast<double>(fixed_julian_ms) / 86400000.0;
  return SQLITE_OK;
}

}  // namespace

void fix_sqlite_clock(std::chrono::sys_seconds instant) {
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) throw std::runtime_error("SQLite has no default file system layer");
  fixed_julian_ms =
      kUnixEpochJulianMs +
      std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
  fixed_vfs = *base;
  fixed_vfs.zName = "zarn-fixed-clock";
  fixed_vfs.pNext = nullptr;
  fixed_vfs.xCurrentTime = current_time;
  // The 64-bit callback exists from version 2 of the struct on, and SQLite prefers it where
  // present.
  if (fixed_vfs.iVersion >= 2) fixed_vfs.xCurrentTimeInt64 = current_time_int64;
  if (sqlite3_vfs_register(&fixed_vfs, 1) != SQLITE_OK) {
    throw std::runtime_error("cannot register the fixed-clock file system layer");
  }
}

}  // namespace zarn::demo
