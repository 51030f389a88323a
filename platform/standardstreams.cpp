#include "platform/standardstreams.h"

#include "platform/failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

void openClosedStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened on the lowest free descriptor, which is this one unless
        // another thread opened a file meanwhile.
        int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            raise("Could not open /dev/null");
        if (opened != stream) {
            ::dup2(opened, stream);
            ::close(opened);
        }
    }
}

void dropWritesToClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

} // namespace platform
