#pragma once

#include <filesystem>

namespace zarn::host {

// Whether anything (of any type) answers at `path`: its metadata can be read.
bool metadata_readable(const std::filesystem::path& path);

// Best effort: data that cannot be flushed is still in the page cache, and
// a file that cannot be opened has nothing to flush.
void flush_to_disk(const std::filesystem::path& path);
// The same for a folder's entries (a rename into it).
void flush_folder(const std::filesystem::path& folder);

// The system's error number when the file's data cannot be put on disk (a
// full disk may show only here), else 0.
int sync_error(const std::filesystem::path& path);

// Removes a file if it is there; a failure leaves it.
void remove_quietly(const std::filesystem::path& path);

}  // namespace zarn::host
