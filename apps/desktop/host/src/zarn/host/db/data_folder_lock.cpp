#include "zarn/host/db/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "zarn/core/error.hpp"
#include "zarn/host/app_error.hpp"

namespace zarn::host {

namespace {

// Beside the folder's lock a holder keeps a shared lock on the one byte its
// kind stands for, so a refused writer can tell who holds the folder. The
// locks belong to the open folder, never to the process, so closing another
// descriptor of the folder (a listing of its files) lets none go.
struct ::flock holder_byte(FolderHolder holder, short type) {
  struct ::flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(holder);
  range.l_len = 1;
  return range;
}

FolderHolder holder_of(int fd) {
  for (const FolderHolder holder : {FolderHolder::MigrateTool, FolderHolder::Program}) {
    struct ::flock probe = holder_byte(holder, F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return holder;
  }
  // A holder that marks no byte is a program of an earlier version.
  return FolderHolder::Program;
}

}  // namespace

std::string data_folder_held_text(const std::filesystem::path& folder, FolderHolder holder) {
  if (holder == FolderHolder::MigrateTool) {
    return "zarn-migrate is migrating the database in the data folder " + folder.string() +
           "; wait for it to finish";
  }
  return "a running ZARN Terminal holds the data folder " + folder.string() + "; close it first";
}

DataFolderLock DataFolderLock::acquire(const std::filesystem::path& folder, FolderHolder holder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw AppError::io(os_error_message(errno));
  DataFolderLock lock(fd);
  int err;
  do {
    err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  } while (err == EINTR);
  if (err == EWOULDBLOCK) throw AppError::message(data_folder_held_text(folder, holder_of(fd)));
  if (err != 0) throw AppError::io(os_error_message(err));
  // Best effort: without the mark the holder is told as the program.
  struct ::flock mark = holder_byte(holder, F_RDLCK);
  ::fcntl(fd, F_OFD_SETLK, &mark);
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
