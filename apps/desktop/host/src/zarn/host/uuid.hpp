#pragma once

#include <string>

namespace zarn::host {

// A random (version 4) UUID in the 36-character lower-case hyphenated form.
// Throws std::exception when the system's random source fails.
std::string new_uuid_v4();

}  // namespace zarn::host
