// zarn_record_answers FILE: writes every read command's answer on the small
// generated portfolio into FILE, after a deliberate change of an answer (the
// `record_answers` build target writes answers.txt beside it).
#include <fmt/format.h>

#include <exception>
#include <fstream>

#include "answers.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: zarn_record_answers FILE\n");
    return 2;
  }
  try {
    const std::string answers = zarn::testing::small_portfolio_answers();
    std::ofstream out(argv[1], std::ios::binary);
    out << answers;
    out.close();
    if (!out) {
      fmt::print(stderr, "zarn_record_answers: cannot write {}\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_record_answers: {}\n", e.what());
    return 1;
  }
  return 0;
}
