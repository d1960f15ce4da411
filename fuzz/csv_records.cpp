// The comma-separated record reader: records move forward through the text
// and never hold more bytes than it has.
#include "fuzz_support.hpp"
#include "zarn/core/csv_import/csv_reader.hpp"
#include "zarn/core/error.hpp"

// The reader runs until it gives no record, and each record is checked against the one before it,
// so a reader that stalls or steps back aborts instead of looping.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarn;
  const std::string_view text = csv::strip_bom(fuzz::as_text(data, size));
  csv::Reader reader(text);
  std::uint64_t last_line = 0;
  // Empty until the first record, which may start at byte 0; a starting value of 0 would fail the
  // strict comparison. Lines need no such case, since a first line of 1 already exceeds 0.
  std::optional<std::uint64_t> last_byte;
  std::size_t field_bytes = 0;
  try {
    while (const std::optional<csv::Record> record = reader.next()) {
      fuzz::expect(!record->fields.empty(), "a record has a field");
      fuzz::expect(record->line > last_line, "lines move forward");
      fuzz::expect(!last_byte || record->byte > *last_byte, "bytes move forward");
      fuzz::expect(record->byte < text.size(), "record starts inside the text");
      for (const std::string& field : record->fields) field_bytes += field.size();
      last_line = record->line;
      last_byte = record->byte;
    }
  } catch (const CoreError& e) {
    fuzz::expect(e.kind() == CoreError::Kind::Csv, "only an endless line is refused");
  }
  fuzz::expect(field_bytes <= text.size(), "fields hold no more than the text");
  return 0;
}
