#pragma once

// Whole files read at once. A file that cannot be opened or read raises the
// general failure naming the path.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::vector<std::uint8_t> readFileBytes(const std::string& path);
// The bytes of the file as they are (UTF-8 text is not checked here).
std::string readFileText(const std::string& path);

} // namespace platform
