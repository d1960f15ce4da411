#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn::enrichment {

// The forms under which a symbol from a user file is looked for among the
// stored symbols: the trimmed symbol first, then the same without its dots
// (BRK.B → BRKB) or, for four or more letters, with a dot before the last one
// (BRKB → BRK.B). Letter case is kept.
std::vector<std::string> normalize_symbol(std::string_view symbol);

}  // namespace zarn::enrichment
