#pragma once

#include <filesystem>

#include "zarn/host/db/opened_file.hpp"

namespace zarn::host {

// A note beside the user database that says the file was judged sound and
// then closed by the program with no other writer in between, naming the
// file the program had open as it was left (see OpenedFile::state): a start
// that finds the file as the note names it need not read it whole again.
// The note goes when the file is opened for writing and is written again
// only when the program closes it, so a kill or any change from outside
// leaves no note that matches.
class JudgedNote {
 public:
  explicit JudgedNote(std::filesystem::path database);
  JudgedNote(const JudgedNote&) = delete;
  JudgedNote& operator=(const JudgedNote&) = delete;

  // Whether a note names the database as it is now, with no journal or log
  // beside it. Opens the file: no connection to it may be open.
  bool holds() const;
  // The file is judged sound and about to be written: the old note goes.
  void judged_sound();
  // The file is not (or no longer) known sound: no note is written.
  void unknown();
  // Called once every connection to `file` has closed: writes the note if
  // the file is still judged sound and still the one at the database's path.
  void write(const OpenedFile& file) const;

 private:
  std::filesystem::path database_;
  bool sound_ = false;
};

}  // namespace zarn::host
