#pragma once

#include <filesystem>
#include <string>

namespace zarn::host {

// An advisory lock on a data folder, held by every process that may write the
// database in it for as long as it may write: a second writer is refused at
// once. The lock sits on the folder itself, so taking it creates no file, and
// the system lets it go when the process ends in any way.
class DataFolderLock {
 public:
  // Throws AppError: Message with data_folder_held_text() when another
  // process holds the folder, IoError when the folder cannot be opened.
  static DataFolderLock acquire(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// What every refused writer says.
std::string data_folder_held_text(const std::filesystem::path& folder);

}  // namespace zarn::host
