#pragma once

#include <string>

namespace zarn::testing {

// Every read command's answer on the small generated portfolio, on a fixed
// day, as `answers_text` writes them: what answers.txt records.
std::string small_portfolio_answers();

}  // namespace zarn::testing
