/*
 * Opens files named by the user and reads them within a size limit. InputFile::open refuses a bad
 * path, opens it and checks the open descriptor; read then takes bytes from that same descriptor,
 * and read_input_file joins the two for CSV files. An InputFile owns its descriptor, and a
 * moved-from one holds -1, so no descriptor is closed twice.
 */
#include "zarn/core/io/input_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "zarn/core/error.hpp"

namespace zarn::io {

namespace {

// Spells each NUL as a backslash and a zero, since a message read as a C string would end at the
// raw character.
std::string shown(const std::filesystem::path& path) {
  std::string text = path.string();
  for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
    text.replace(at, 1, "\\0");
  }
  return text;
}

[[noreturn]] void too_large(const std::filesystem::path& path, std::uint64_t max_bytes) {
  throw CoreError::io(
      fmt::format("file is larger than {} MiB: {}", max_bytes >> 20, path.string()));
}

}  // namespace

void refuse_nul(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) {
    throw CoreError::io("path holds a NUL character: " + shown(path));
  }
}

InputFile InputFile::open(const std::filesystem::path& path, std::uint64_t max_bytes) {
  refuse_nul(path);
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw CoreError::io_os(errno);
  // The descriptor has an owner from here on, so a throw from any check below still closes it.
  InputFile file(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) throw CoreError::io_os(errno);
  if (S_ISDIR(st.st_mode)) throw CoreError::io_os(EISDIR);
  if (!S_ISREG(st.st_mode)) throw CoreError::io("not a regular file: " + path.string());
  file.size_ = static_cast<std::uint64_t>(st.st_size);
  if (file.size_ > max_bytes) too_large(path, max_bytes);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::read(std::uint64_t count) {
  // One byte past the known size lets the end be found without growing the buffer: for a 10-byte
  // file the buffer is 11, and once 10 are filled the next read returns 0. If the file grew, the
  // buffer fills and doubles, up to count.
  std::string out(static_cast<std::size_t>(std::min(count, size_ + 1)), '\0');
  std::size_t filled = 0;
  while (filled < count) {
    if (filled == out.size()) out.resize(static_cast<std::size_t>(std::min(count, 2 * filled)));
    const ssize_t n = ::read(fd_, out.data() + filled, out.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CoreError::io_os(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return out;
}

std::string read_input_file(const std::filesystem::path& path) {
  InputFile file = InputFile::open(path, kMaxCsvFileBytes);
  // Asks for one byte over the limit, because a file that grew after the check in open shows
  // itself only by that extra byte.
  std::string data = file.read(kMaxCsvFileBytes + 1);
  if (data.size() > kMaxCsvFileBytes) too_large(path, kMaxCsvFileBytes);
  return data;
}

}  // namespace zarn::io
