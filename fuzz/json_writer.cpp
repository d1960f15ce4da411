// The JSON writer over values drawn from the input: its text parses, and
// reads back as the value the JSON library's own tree of it holds (strings
// repaired the same way, doubles read back exactly).
#include <algorithm>
#include <array>
#include <bit>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.hpp"
#include "zarn/host/json/writer.hpp"

namespace {

using Json = nlohmann::ordered_json;
using zarn::host::json::Key;
using zarn::host::json::Writer;

constexpr std::array<Key, 6> kKeys = {"a", "symbol", "totalValue", "rows", "x", "note"};
constexpr int kDeepest = 8;

// Takes the input from the front; past its end every read is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t word() {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = w << 8 | byte();
    return w;
  }
  std::string text() {
    const std::size_t wanted = byte();
    const std::size_t length = std::min(wanted, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Writes one value drawn from `in` and returns the same value as a tree.
Json write_value(Input& in, Writer& w, int depth) {
  switch (in.byte() % (depth < kDeepest ? 8 : 6)) {
    case 0:
      w.null();
      return nullptr;
    case 1: {
      const bool v = (in.byte() & 1) != 0;
      w.boolean(v);
      return v;
    }
    case 2: {
      const auto v = static_cast<std::int64_t>(in.word());
      w.integer(v);
      return v;
    }
    case 3: {
      const std::uint64_t v = in.word();
      w.integer(v);
      return v;
    }
    case 4: {
      const auto v = std::bit_cast<double>(in.word());
      w.number(v);
      return v;  // dumped as null when not finite, as the writer writes it
    }
    case 5: {
      std::string v = in.text();
      w.string(v);
      return v;
    }
    case 6: {
      Json out = Json::array();
      const zarn::host::json::Array array(w);
      for (int n = in.byte() % 8; n > 0; --n) out.push_back(write_value(in, w, depth + 1));
      return out;
    }
    default: {
      Json out = Json::object();
      const zarn::host::json::Object object(w);
      for (std::size_t n = in.byte() % (kKeys.size() + 1), k = 0; k < n; ++k) {
        w.key(kKeys[k]);
        out[std::string(kKeys[k].name())] = write_value(in, w, depth + 1);
      }
      return out;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Writer w;
  const Json tree = write_value(in, w, 0);
  const Json written = Json::parse(w.text(), nullptr, false);
  zarn::fuzz::expect(!written.is_discarded(), "the writer's text parses");
  const Json expected =
      Json::parse(tree.dump(-1, ' ', false, Json::error_handler_t::replace), nullptr, false);
  zarn::fuzz::expect(written == expected, "the text reads back as the value written");
  return 0;
}
