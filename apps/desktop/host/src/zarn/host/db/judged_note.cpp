#include "zarn/host/db/judged_note.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "zarn/host/disk_files.hpp"

namespace zarn::host {

namespace {

std::filesystem::path note_path(const std::filesystem::path& database) {
  return database.string() + ".judged";
}

// What names the file as it is: any write, rename over it or change of its
// times shows in one of these.
std::optional<std::string> identity_of(const std::filesystem::path& database) {
  struct stat st{};
  if (::stat(database.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return fmt::format("{} {} {} {}.{:09} {}.{:09}", st.st_dev, st.st_ino, st.st_size,
                     st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
}

// A journal or a log with content beside the file holds changes not in it.
bool has_pending_changes(const std::filesystem::path& database) {
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(database.string() + suffix, ec);
    if (!ec && size > 0) return true;
  }
  return false;
}

}  // namespace

JudgedNote::JudgedNote(std::filesystem::path database) : database_(std::move(database)) {}

JudgedNote::~JudgedNote() {
  if (!sound_ || has_pending_changes(database_)) return;
  const std::optional<std::string> identity = identity_of(database_);
  if (!identity) return;
  const std::filesystem::path note = note_path(database_);
  {
    std::ofstream out(note, std::ios::binary | std::ios::trunc);
    out << *identity;
    if (!out) {
      remove_quietly(note);
      return;
    }
  }
  flush_to_disk(note);
}

bool JudgedNote::holds() const {
  if (has_pending_changes(database_)) return false;
  std::ifstream in(note_path(database_), std::ios::binary);
  std::ostringstream noted;
  noted << in.rdbuf();
  const std::optional<std::string> identity = identity_of(database_);
  return in && identity && noted.str() == *identity;
}

void JudgedNote::judged_sound() {
  remove_quietly(note_path(database_));
  sound_ = true;
}

void JudgedNote::unknown() {
  remove_quietly(note_path(database_));
  sound_ = false;
}

}  // namespace zarn::host
