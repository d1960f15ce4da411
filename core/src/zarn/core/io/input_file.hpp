#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zarn::io {

// Far beyond any broker export (a few MB), yet small enough to read whole.
inline constexpr std::uint64_t kMaxCsvFileBytes = std::uint64_t{256} << 20;
// Far beyond any portfolio database; a backup is copied, never read whole.
inline constexpr std::uint64_t kMaxDatabaseFileBytes = std::uint64_t{4} << 30;

// The system would cut the path at the NUL and open another file than the one
// named: refused with CoreError::Io.
void refuse_nul(const std::filesystem::path& path);

// A file that a user named as input, open for reading. The checks are made on
// the open descriptor, so what is checked is what is read: the path holds no
// NUL, names a regular file (a folder, a FIFO or a device is refused without
// waiting for it), and the file is at most `max_bytes` long.
class InputFile {
 public:
  // Throws CoreError::Io: the system's error for the open, "Is a directory"
  // for a folder, "not a regular file: <path>" or "file is larger than ...".
  static InputFile open(const std::filesystem::path& path, std::uint64_t max_bytes);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  int descriptor() const { return fd_; }
  std::uint64_t size() const { return size_; }
  // Reads up to `count` bytes from the current position; fewer only at the end.
  std::string read(std::uint64_t count);

 private:
  explicit InputFile(int fd) : fd_(fd) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The whole content of an input file (InputFile's checks with the CSV limit).
// A file that grew past the limit while it was read is refused too.
std::string read_input_file(const std::filesystem::path& path);

}  // namespace zarn::io
