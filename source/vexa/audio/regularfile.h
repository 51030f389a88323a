#pragma once

#include <string>

namespace vexa::audio {

// False for a path that names something other than a regular file, which
// SDL_mixer would wait on (a FIFO) or read without end (a device); the
// refusal is then SDL's current error, as a failed load leaves its own. A
// path that names nothing passes, for SDL_mixer to report.
bool acceptsAudioFile(const std::string& path);

} // namespace vexa::audio
