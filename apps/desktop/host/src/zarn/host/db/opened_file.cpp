/*
 * Holds a read-only descriptor of a database file and tells from it whether a path still names
 * that file and what state the file is in. open() yields an object only for a regular file; the
 * descriptor then passes on with each move, and -1 marks an object that no longer has one. Callers
 * compare state() texts, which differ as soon as one recorded value does.
 */
#include "zarn/host/db/opened_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace zarn::host {

namespace {

// Where the header of every SQLite file keeps its change counter.
constexpr off_t kChangeCounterOffset = 24;

}  // namespace

std::optional<OpenedFile> OpenedFile::open(const std::filesystem::path& path) {
  int fd;
  do {
    // O_NONBLOCK keeps the open from hanging on a FIFO before fstat can refuse it; O_NOFOLLOW
    // refuses a symbolic link as the last component.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  // The descriptor is owned from here on, so the early return below closes it.
  OpenedFile file(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return file;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool OpenedFile::still_at(const std::filesystem::path& path) const {
  struct stat mine{};
  struct stat there{};
  return ::fstat(fd_, &mine) == 0 && ::stat(path.c_str(), &there) == 0 &&
         mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

std::optional<std::string> OpenedFile::state() const {
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  std::array<unsigned char, 4> counter{};
  ssize_t n;
  do {
    n = ::pread(fd_, counter.data(), counter.size(), kChangeCounterOffset);
  } while (n < 0 && errno == EINTR);
  // A file shorter than 28 bytes holds no whole counter.
  if (n != static_cast<ssize_t>(counter.size())) return std::nullopt;
  // SQLite stores the counter big-endian.
  const std::uint32_t changes = (std::uint32_t{counter[0]} << 24) |
                                (std::uint32_t{counter[1]} << 16) |
                                (std::uint32_t{counter[2]} << 8) | std::uint32_t{counter[3]};
  return fmt::format("{} {} {} {} {}.{:09} {}.{:09}", st.st_dev, st.st_ino, st.st_size, changes,
                     st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
}

}  // namespace zarn::host
