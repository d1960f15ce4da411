#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zarn::testing {

// A program started with its standard output on a pipe that the test reads
// line by line. A child not yet waited for is sent SIGTERM and reaped on
// destruction, so a failing test leaves no process behind.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, std::vector<std::string> args,
               const std::filesystem::path& working_dir = {}) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
      close(fds[0]);
      throw std::runtime_error("spawn " + program.string());
    }
    out_ = fdopen(fds[0], "r");
  }
  ~ChildProcess() {
    close_output();
    if (!waited_) {
      kill(pid_, SIGTERM);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output with its newline; none once the child closed it.
  std::optional<std::string> read_line() {
    if (out_ == nullptr) return std::nullopt;
    char line[256];
    if (fgets(line, sizeof line, out_) == nullptr) return std::nullopt;
    return std::string(line);
  }

  // Stops reading; a child that writes more then gets SIGPIPE, not a full pipe.
  void close_output() {
    if (out_ != nullptr) fclose(out_);
    out_ = nullptr;
  }

  void signal(int sig) const { kill(pid_, sig); }

  // The child's exit status as waitpid gives it.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
  bool waited_ = false;
};

}  // namespace zarn::testing
