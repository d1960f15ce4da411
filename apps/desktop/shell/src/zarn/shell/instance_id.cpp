#include "zarn/shell/instance_id.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace zarn::shell {

namespace {

// FNV-1a: stable across builds and machines, unlike std::hash.
std::uint64_t folder_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

std::string instance_id(std::string_view base_id, const std::filesystem::path& data_dir,
                        const std::filesystem::path& usual_dir) {
  // "a/b/" and "a/./b" are the same folder.
  const auto folder = (data_dir / "").lexically_normal();
  if (!usual_dir.empty() && folder == (usual_dir / "").lexically_normal()) {
    return std::string(base_id);
  }
  // An id element may not start with a digit.
  return fmt::format("{}.data{:016x}", base_id, folder_hash(folder.native()));
}

}  // namespace zarn::shell
