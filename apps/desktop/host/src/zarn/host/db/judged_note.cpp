/*
 * Stores the state of the database file as text beside it, and later compares that text with the
 * file's present state to tell whether it changed. Both judged_sound and unknown delete the stored
 * text, and write puts it back only after judged_sound set the flag.
 */
#include "zarn/host/db/judged_note.hpp"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "zarn/host/disk_files.hpp"

namespace zarn::host {

namespace {

std::filesystem::path note_path(const std::filesystem::path& database) {
  // Appended to the whole name, extension kept: user.db gives user.db.judged.
  return database.string() + ".judged";
}

// A journal or a log with content beside the file holds changes not in it.
bool has_pending_changes(const std::filesystem::path& database) {
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(database.string() + suffix, ec);
    // A size that cannot be read, as when no such file exists, counts as nothing pending, and so
    // does an empty file.
    if (!ec && size > 0) return true;
  }
  return false;
}

}  // namespace

JudgedNote::JudgedNote(std::filesystem::path database) : database_(std::move(database)) {}

bool JudgedNote::holds() const {
  if (has_pending_changes(database_)) return false;
  std::ifstream in(note_path(database_), std::ios::binary);
  std::ostringstream noted;
  noted << in.rdbuf();
  const std::optional<OpenedFile> file = OpenedFile::open(database_);
  const std::optional<std::string> state = file ? file->state() : std::nullopt;
  // A missing note leaves the stream failed, so the answer is false.
  return in && state && noted.str() == *state;
}

void JudgedNote::judged_sound() {
  remove_quietly(note_path(database_));
  sound_ = true;
}

void JudgedNote::unknown() {
  remove_quietly(note_path(database_));
  sound_ = false;
}

void JudgedNote::write(const OpenedFile& file) const {
  if (!sound_ || has_pending_changes(database_) || !file.still_at(database_)) return;
  const std::optional<std::string> state = file.state();
  if (!state) return;
  const std::filesystem::path note = note_path(database_);
  {
    // The block closes the stream, handing its buffered bytes to the system before flush_to_disk
    // runs.
    std::ofstream out(note, std::ios::binary | std::ios::trunc);
    out << *state;
    if (!out) {
      remove_quietly(note);
      return;
    }
  }
  flush_to_disk(note);
}

}  // namespace zarn::host
