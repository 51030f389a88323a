/*
 * Splits and joins '/'-separated paths as plain text, without asking the file system.
 */
#include "platform/paths.h"

namespace platform {

std::string directoryPart(std::string_view path) {
    size_t last = path.rfind('/');
    if (last == std::string_view::npos)
        return ".";
    // "a/b/c" gives "a/b", "/x" gives "/", and "x" has no separator and gives ".".
    if (last == 0)
        return "/";
    return std::string(path.substr(0, last));
}

std::string joinPath(std::string_view directory, std::string_view name) {
    if (directory.empty() || (!name.empty() && name.front() == '/'))
        return std::string(name);
    std::string joined(directory);
    // `joined` is not empty here because `directory` was not. "d/" joined with "f" gives "d/f",
    // not "d//f".
    if (joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

} // namespace platform
