#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zarn::bench {

// One statement run by the program, with its parameters written into the
// text, and the database file it ran on.
struct RecordedStatement {
  std::string file;
  std::string sql;
};

// Installs the recorder on every connection opened from now on; call once,
// before the program under test opens its databases.
void install_statement_recorder();

// Collects every statement that the recorded connections run while it is
// open, so that a reference can run exactly what a command ran.
class StatementRecording {
 public:
  StatementRecording();
  ~StatementRecording();
  StatementRecording(const StatementRecording&) = delete;
  StatementRecording& operator=(const StatementRecording&) = delete;

  std::vector<RecordedStatement> take();
};

// The reference's connections, one per file, opened on first use with the
// library's defaults and closed with the object.
class ReferenceDatabases {
 public:
  sqlite3* get(const std::string& file);

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  std::map<std::string, std::unique_ptr<sqlite3, Close>> open_;
};

// The reference: a minimal loop over the SQLite library that runs the same
// statements on the same files, stepping every row and reading every column.
void replay(const std::vector<RecordedStatement>& statements, ReferenceDatabases& databases);

}  // namespace zarn::bench
