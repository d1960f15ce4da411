#pragma once

#include <string>

namespace zarn::testing {

// A disk that fills: once fill() was called, and until the FullDisk ends,
// every write SQLite makes to a file whose name contains `names` (empty: any
// file) fails as on a full disk, and so does the mapping of a write-ahead
// log's index file, which SQLite grows when it maps it. It reaches the connections opened after it
// was made: SQLite's default file system is wrapped once, for the rest of the
// process, and the wrapper only passes calls on while no disk is full.
class FullDisk {
 public:
  explicit FullDisk(std::string names = {});
  ~FullDisk();
  void fill();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

}  // namespace zarn::testing
