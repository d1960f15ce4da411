#pragma once

#include <filesystem>

namespace zarn::host {

// A note beside the user database that says the file was judged sound and
// then closed cleanly, naming the file as it was left (its identity, size and
// times): a start that finds the file as the note names it need not read it
// whole again. The note goes when the file is opened for writing and is
// written again only by a clean close, so a kill or any change from outside
// leaves no note that matches.
class JudgedNote {
 public:
  explicit JudgedNote(std::filesystem::path database);
  ~JudgedNote();
  JudgedNote(const JudgedNote&) = delete;
  JudgedNote& operator=(const JudgedNote&) = delete;

  // Whether a note names the database as it is now, with no journal or log
  // beside it.
  bool holds() const;
  // The file is judged sound and about to be written: the old note goes, and
  // a new one is written when this note's owner closes (once the database's
  // connections are closed).
  void judged_sound();
  // The file is not (or no longer) known sound: no note is written.
  void unknown();

 private:
  std::filesystem::path database_;
  bool sound_ = false;
};

}  // namespace zarn::host
