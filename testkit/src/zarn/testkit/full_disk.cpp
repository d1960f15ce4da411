/*
 * Makes SQLite believe the disk is full by putting a wrapper in front of its default file system.
 * Each file opened through the wrapper holds a small header followed by the real file's own state,
 * and its method table passes calls on to the real methods; writes and index mappings first ask
 * whether the disk is full for that file. The constructor installs the wrapper and sets the names,
 * fill() switches the failures on and the destructor switches them off. The switch and the names
 * are shared by the whole process, so two FullDisk objects alive together act on the same state.
 */
#include "zarn/testkit/full_disk.hpp"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace zarn::testing {

namespace {

// Guards the two variables below, since a test may flip the switch while a connection on another
// thread is writing.
std::mutex full_mutex;
bool full = false;
std::string full_names;

// The wrapper's file, the real file's state right behind it.
struct File {
  // Must stay the first member: SQLite knows the file by a pointer to this base, and as_file casts
  // that pointer back to File.
  sqlite3_file base;
  const char* name;  // SQLite keeps it for as long as the file is open
  // Points just past this header, into the extra room that szOsFile reserves in
  // wrap_default_vfs_once.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* as_file(sqlite3_file* f) {
  return reinterpret_cast<File*>(f);
}

sqlite3_vfs* real_vfs = nullptr;

// Matches by substring, so "portfolio.db" also covers "portfolio.db-wal" and
// "portfolio.db-journal". A file without a name is full only when no names were given.
bool disk_full_for(const char* name) {
  const std::lock_guard lock(full_mutex);
  return full &&
         (full_names.empty() ||
          (name != nullptr && std::string_view(name).find(full_names) != std::string_view::npos));
}

// A refused write touches nothing on the real file, so what was there before stays readable.
int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  File* file = as_file(f);
  if (disk_full_for(file->name)) return SQLITE_FULL;
  return file->real()->pMethods->xWrite(file->real(), data, amount, offset);
}

// The index file of a write-ahead log is grown when it is first mapped,
// which a full disk refuses as SQLite's unix files do.
int shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  File* file = as_file(f);
  if (disk_full_for(file->name)) return SQLITE_IOERR_SHMSIZE;
  return file->real()->pMethods->xShmMap(file->real(), region, size, extend, out);
}

// The ## drops the comma before an empty argument list, which methods such as xClose need.
#define FORWARD(method, ...) as_file(f)->real()->pMethods->method(as_file(f)->real(), ##__VA_ARGS__)

// Version 3 tells SQLite that the shared-memory and the fetch methods are present in this table.
sqlite3_io_methods wrapped_methods{
    .iVersion = 3,
    .xClose = [](sqlite3_file* f) { return FORWARD(xClose); },
    .xRead = [](sqlite3_file* f, void* d, int n,
                sqlite3_int64 o) { return FORWARD(xRead, d, n, o); },
    .xWrite = write,
    .xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return FORWARD(xTruncate, size); },
    .xSync = [](sqlite3_file* f, int flags) { return FORWARD(xSync, flags); },
    .xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return FORWARD(xFileSize, size); },
    .xLock = [](sqlite3_file* f, int level) { return FORWARD(xLock, level); },
    .xUnlock = [](sqlite3_file* f, int level) { return FORWARD(xUnlock, level); },
    .xCheckReservedLock = [](sqlite3_file* f,
                             int* out) { return FORWARD(xCheckReservedLock, out); },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* arg) { return FORWARD(xFileControl, op, arg); },
    .xSectorSize = [](sqlite3_file* f) { return FORWARD(xSectorSize); },
    .xDeviceCharacteristics = [](sqlite3_file* f) { return FORWARD(xDeviceCharacteristics); },
    .xShmMap = shm_map,
    .xShmLock = [](sqlite3_file* f, int offset, int n,
                   int flags) { return FORWARD(xShmLock, offset, n, flags); },
    .xShmBarrier = [](sqlite3_file* f) { FORWARD(xShmBarrier); },
    .xShmUnmap = [](sqlite3_file* f, int remove) { return FORWARD(xShmUnmap, remove); },
    .xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n,
                 void** out) { return FORWARD(xFetch, o, n, out); },
    .xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return FORWARD(xUnfetch, o, p); },
};

#undef FORWARD

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = as_file(f);
  // SQLite closes a file whose open failed if its methods are set, so they stay null until the
  // real open has succeeded.
  file->base.pMethods = nullptr;
  const int rc = real_vfs->xOpen(real_vfs, name, file->real(), flags, out_flags);
  if (rc != SQLITE_OK) return rc;
  file->name = name;
  file->base.pMethods = &wrapped_methods;
  return SQLITE_OK;
}

sqlite3_vfs wrapped_vfs;

void wrap_default_vfs_once() {
  // The static runs this once. A second pass would find the wrapper itself as the default and make
  // it forward to itself without end.
  static const bool done = [] {
    sqlite3_initialize();
    real_vfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the real entries for deleting, checking access and the rest; just the name,
    // the file size and the open are replaced.
    wrapped_vfs = *real_vfs;
    wrapped_vfs.zName = "full_disk";
    wrapped_vfs.szOsFile = static_cast<int>(sizeof(File)) + real_vfs->szOsFile;
    wrapped_vfs.xOpen = open;
    // The 1 makes the wrapper the default, so connections that name no file system get it.
    sqlite3_vfs_register(&wrapped_vfs, 1);
    return true;
  }();
  (void)done;
}

}  // namespace

FullDisk::FullDisk(std::string names) {
  wrap_default_vfs_once();
  const std::lock_guard lock(full_mutex);
  full_names = std::move(names);
}

void FullDisk::fill() {
  const std::lock_guard lock(full_mutex);
  full = true;
}

// The wrapper stays registered and the names stay set; with the switch off, the names have no
// effect.
FullDisk::~FullDisk() {
  const std::lock_guard lock(full_mutex);
  full = false;
}

}  // namespace zarn::testing
