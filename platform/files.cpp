#include "platform/files.h"

#include "platform/failure.h"
#include "platform/uniquehandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

std::string irregularMessage(const std::string& path) { return "Could not read file " + path + ": not a regular file"; }

[[noreturn]] void raiseIrregular(const std::string& path) { raise(irregularMessage(path)); }

void closeDescriptor(int fd) { ::close(fd); }

// An open descriptor, owned from the moment it is opened, so that a refusal
// raised by the constructor closes it as the member unwinds.
class OpenFile {
public:
    // Opened without blocking, so that a FIFO with no writer is refused
    // rather than waited on; a regular file reads the same either way.
    explicit OpenFile(const std::string& path) : _fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (!_fd.valid())
            raise("Could not open file " + path);
        struct stat status {};
        if (::fstat(fd(), &status) != 0)
            raise("Could not read file " + path);
        // A device or a FIFO has no end to read up to, and a directory no bytes.
        if (!S_ISREG(status.st_mode))
            raiseIrregular(path);
        _size = status.st_size;
    }

    int fd() const { return _fd.get(); }
    off_t size() const { return _size; }

private:
    UniqueHandle<int, closeDescriptor, -1> _fd;
    off_t _size = 0;
};

template <class Container>
Container readWhole(const std::string& path) {
    OpenFile file(path);
    Container contents;
    // The size is a hint: the file may change while it is read, so reading goes on to its end.
    contents.resize(std::size_t(file.size()) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size())
            contents.resize(contents.size() * 2);
        ssize_t got = ::read(file.fd(), contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            raise("Could not read file " + path);
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    contents.resize(filled);
    return contents;
}

} // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) { return readWhole<std::vector<std::uint8_t>>(path); }

std::string readFileText(const std::string& path) { return readWhole<std::string>(path); }

std::optional<std::string> irregularFileRefusal(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return irregularMessage(path);
    return std::nullopt;
}

void refuseIrregularFile(const std::string& path) {
    if (std::optional<std::string> refusal = irregularFileRefusal(path))
        raise(*refusal);
}

} // namespace platform
