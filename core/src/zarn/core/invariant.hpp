#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

// A rule the code keeps, checked where it is kept, as SQLite's assert() does:
// one broken stops the program at once, saying which rule and where, instead
// of going on into a hang or a wrong file. Each check is cheap beside the
// work it guards, so it runs in every build, the sanitizers' included.
namespace zarn::detail {

[[noreturn]] inline void invariant_broken(const char* rule, const std::source_location where) {
  std::fprintf(stderr, "%s:%u: invariant broken: %s\n", where.file_name(),
               static_cast<unsigned>(where.line()), rule);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zarn::detail

#define ZARN_INVARIANT(condition, rule)                                        \
  do {                                                                         \
    if (!(condition)) [[unlikely]] {                                           \
      ::zarn::detail::invariant_broken(rule, std::source_location::current()); \
    }                                                                          \
  } while (false)
