#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zarn::host {

// A database file as the program opened it, through a descriptor of its own
// that names the file even once another is renamed over its path. Closing
// any descriptor of a file drops every lock the process holds on it, so the
// owner closes this one only once no connection to the file is open.
class OpenedFile {
 public:
  // Nothing where `path` names no regular file that can be read.
  static std::optional<OpenedFile> open(const std::filesystem::path& path);
  ~OpenedFile();
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Whether `path` still names this file (no other renamed over it).
  bool still_at(const std::filesystem::path& path) const;
  // What names the file as it is now: device and inode, size, the change
  // counter in its header (every commit in rollback form moves it), and its
  // times, which any write or rename over it moves. Nothing when it cannot
  // be read.
  std::optional<std::string> state() const;

 private:
  explicit OpenedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zarn::host
