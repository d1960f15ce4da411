#pragma once

#include <filesystem>
#include <vector>

#include "zarn/testkit/read_calls.hpp"

namespace zarn::testing {

// Every write command the page sends, with arguments that change the
// portfolio generated with `shape` up to `last_day`, as `caller` finds it
// (the files they read are written into `files`, a backup among them). Each
// is meant for a fresh copy of that portfolio.
std::vector<CommandCall> write_calls(CommandCaller& caller, const PortfolioShape& shape,
                                     text::Date last_day, const std::filesystem::path& files);

}  // namespace zarn::testing
