/*
 * Wraps small file system calls so that a failure comes back as a value or is dropped; the flushes
 * share one helper that opens, syncs and closes.
 */
#include "zarn/host/disk_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zarn::host {

namespace {

int sync_path(const std::filesystem::path& path, int extra_flags) {
  // fsync needs no write access, so a read-only descriptor serves files and folders alike.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extra_flags);
  if (fd < 0) return errno;
  // errno is saved before close() can overwrite it.
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

}  // namespace

bool metadata_readable(const std::filesystem::path& path) {
  std::error_code ec;
  // Links are followed, so a dangling one counts as absent.
  const auto status = std::filesystem::status(path, ec);
  return !ec && status.type() != std::filesystem::file_type::not_found;
}

void flush_to_disk(const std::filesystem::path& path) {
  sync_path(path, 0);
}

void flush_folder(const std::filesystem::path& folder) {
  sync_path(folder, O_DIRECTORY);
}

int sync_error(const std::filesystem::path& path) {
  return sync_path(path, 0);
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace zarn::host
