#include "platform/files.h"

#include "platform/failure.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {

template <class Container>
Container readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        raise("Could not open file " + path);
    Container contents;
    try {
        contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The stream library throws when the read itself fails (a directory, say).
        raise("Could not read file " + path);
    }
    if (in.bad())
        raise("Could not read file " + path);
    return contents;
}

} // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) { return readWhole<std::vector<std::uint8_t>>(path); }

std::string readFileText(const std::string& path) { return readWhole<std::string>(path); }

} // namespace platform
