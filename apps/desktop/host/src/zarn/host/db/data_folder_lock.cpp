#include "zarn/host/db/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "zarn/core/error.hpp"
#include "zarn/host/app_error.hpp"

namespace zarn::host {

std::string data_folder_held_text(const std::filesystem::path& folder) {
  return "a running ZARN Terminal holds the data folder " + folder.string() + "; close it first";
}

DataFolderLock DataFolderLock::acquire(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw AppError::io(os_error_message(errno));
  DataFolderLock lock(fd);
  int err;
  do {
    err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  } while (err == EINTR);
  if (err == EWOULDBLOCK) throw AppError::message(data_folder_held_text(folder));
  if (err != 0) throw AppError::io(os_error_message(err));
  return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  // Closing the last descriptor of the open folder lets the lock go.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zarn::host
