#pragma once

// Paths as text, '/' separated.

#include <string>
#include <string_view>

namespace platform {

// The directory part of `path`: everything before its last separator ("/" for
// a file in the root), "." when `path` names no directory.
std::string directoryPart(std::string_view path);

// `directory` and `name` with one separator between them; a rooted `name`
// stands alone, and an empty `directory` gives `name`.
std::string joinPath(std::string_view directory, std::string_view name);

} // namespace platform
