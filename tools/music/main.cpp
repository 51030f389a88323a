// Writes the game's music as WAV files for the encoder:
//   sorlith_music FOLDER    FOLDER/nebulawaltz.wav (the intro) and FOLDER/nebulawaltz-main.wav (the loop)

#include <iostream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/paths.h"
#include "tools/music/synth.h"
#include "tools/music/waltz.h"
#include "tools/music/wavfile.h"

int main(int argc, char** argv) {
    return platform::runReported([&] {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() != 1) {
            std::cerr << "usage: sorlith_music FOLDER\n";
            platform::raise("Wrong arguments");
        }
        for (const music::Track& track : music::renderWaltz())
            music::writeFile(platform::joinPath(arguments[0], track.name + ".wav"),
                             music::wavBytes(track.pcm, 2, music::sampleRate));
    });
}
