/*
 * Asks platform::irregularFileRefusal for a reason to refuse the path and, if one comes back,
 * makes it SDL's error.
 */
#include "vexa/audio/regularfile.h"

#include "platform/files.h"

#include <SDL2/SDL_error.h>

#include <optional>

namespace vexa::audio {

bool acceptsAudioFile(const std::string& path) {
    std::optional<std::string> refusal = platform::irregularFileRefusal(path);
    if (refusal)
        SDL_SetError("%s", refusal->c_str());
    return !refusal;
}

} // namespace vexa::audio
