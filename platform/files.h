#pragma once

// Whole files read at once. A file that cannot be opened or read, and a path
// that names anything but a regular file (a directory, a device, a FIFO),
// raise the general failure naming the path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::vector<std::uint8_t> readFileBytes(const std::string& path);
// The bytes of the file as they are (UTF-8 text is not checked here).
std::string readFileText(const std::string& path);

// For readers that open files through a library of their own: raises as
// above when `path` names something other than a regular file. A path that
// names nothing passes, for the opener to report in its own words.
void refuseIrregularFile(const std::string& path);
// The message that `refuseIrregularFile` would raise, for openers that report
// failures through results instead; nothing when the path passes.
std::optional<std::string> irregularFileRefusal(const std::string& path);

} // namespace platform
