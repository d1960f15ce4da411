#include "zarn/core/io/input_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "zarn/core/error.hpp"
#include "zarn/testkit/temp_dir.hpp"

using zarn::io::read_input_file;
namespace fs = std::filesystem;

namespace {

std::string error_of(const fs::path& path) {
  try {
    read_input_file(path);
  } catch (const zarn::CoreError& e) {
    EXPECT_EQ(e.kind(), zarn::CoreError::Kind::Io);
    return e.what();
  }
  return "accepted";
}

}  // namespace

TEST(InputFile, ReadsARegularFileWhole) {
  const zarn::testing::TempDir dir;
  const fs::path file = dir / "a.csv";
  const std::string content = std::string("Symbol,Value\r\n\0x,1\n", 20) + std::string(70000, 'z');
  std::ofstream(file, std::ios::binary) << content;
  EXPECT_EQ(read_input_file(file), content);
  fs::create_symlink(file, dir / "link.csv");
  EXPECT_EQ(read_input_file(dir / "link.csv"), content);
}

// Each is refused at once, before a byte is read: a FIFO would wait for a
// writer for ever, /dev/zero would read as empty, the NUL would cut the path
// to the file beside it, the oversized file would be read whole.
TEST(InputFile, RefusesWhatIsNoRegularFileOfASaneSize) {
  const zarn::testing::TempDir dir;
  const fs::path good = dir / "good.csv";
  std::ofstream(good) << "Symbol\nVTI\n";
  const fs::path fifo = dir / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = dir / "big.csv";
  std::ofstream(big).close();
  fs::resize_file(big, zarn::io::kMaxCsvFileBytes + 1);  // sparse: nothing is written

  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir / "missing.csv", "i/o error: No such file or directory (os error 2)"},
      {dir.path(), "i/o error: Is a directory (os error 21)"},
      {fifo, "i/o error: not a regular file: " + fifo.string()},
      {"/dev/zero", "i/o error: not a regular file: /dev/zero"},
      {good.string() + std::string("\0.x", 3),
       "i/o error: path holds a NUL character: " + good.string() + "\\0.x"},
      {big, "i/o error: file is larger than 256 MiB: " + big.string()},
  };
  for (const auto& [path, message] : cases) EXPECT_EQ(error_of(path), message);
}
