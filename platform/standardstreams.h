#pragma once

namespace platform {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. A
// process started with one of them closed would otherwise hand it to the
// next file or socket it opens, and its status lines or diagnostics would be
// written into that (the X connection, say). Call it before anything opens a
// file; raises when /dev/null cannot be opened.
void openClosedStandardStreams();

// Makes a write to a pipe that nobody reads any more fail (EPIPE) instead of
// ending the process: `sorlith | head -n 1` goes on playing once head is
// gone, and the lines it writes after that are dropped. Call it once at start.
void dropWritesToClosedPipes();

} // namespace platform
