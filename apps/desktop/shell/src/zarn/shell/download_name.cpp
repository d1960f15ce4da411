/*
 * Reduces a suggested download name to a bare file name and claims a free path for it by creating
 * the file.
 */
#include "zarn/shell/download_name.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace zarn::shell {

namespace {

// "../x/report.csv" and "x\report.csv" both become "report.csv". The dot names are tested after
// control bytes are dropped, since dropping them can leave "..".
std::string bare_name(std::string_view suggested) {
  const auto cut = suggested.find_last_of("/\\");
  if (cut != std::string_view::npos) suggested.remove_prefix(cut + 1);
  std::string name;
  for (const char c : suggested) {
    // The cast keeps UTF-8 names whole: where char is signed, bytes from 0x80 up would compare as
    // negative and be dropped.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
  }
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

}  // namespace

std::filesystem::path reserve_download_path(const std::filesystem::path& folder,
                                            std::string_view suggested) {
  const std::filesystem::path name = bare_name(suggested);
  const std::string stem = name.stem().string();
  const std::string ext = name.extension().string();
  std::filesystem::path candidate = folder / name;
  // A taken "a.csv" leads to "a (1).csv", then "a (2).csv"; "a.tar.gz" becomes "a.tar (1).gz", as
  // just the last extension is split off.
  for (int n = 1;; ++n) {
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), candidate);
    candidate = folder / fmt::format("{} ({}){}", stem, n, ext);
  }
}

}  // namespace zarn::shell
