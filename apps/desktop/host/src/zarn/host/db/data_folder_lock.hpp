#pragma once

#include <filesystem>
#include <string>

namespace zarn::host {

// Who may hold a data folder.
enum class FolderHolder { Program = 1, MigrateTool = 2 };

// An advisory lock on a data folder, held by every process that may write the
// database in it for as long as it may write: a second writer is refused at
// once. The lock sits on the folder itself, so taking it creates no file, and
// the system lets it go when the process ends in any way.
class DataFolderLock {
 public:
  // Throws AppError: Message with data_folder_held_text() naming the holder
  // when another process holds the folder, IoError when the folder cannot
  // be opened.
  static DataFolderLock acquire(const std::filesystem::path& folder, FolderHolder holder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// What a refused writer says, by who holds the folder.
std::string data_folder_held_text(const std::filesystem::path& folder, FolderHolder holder);

}  // namespace zarn::host
