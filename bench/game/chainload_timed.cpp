// Reading level scripts that link N builders into one chain of shots, the
// links given first to last and last to first (and then, as a third script,
// the last builder linked back to the first, closing a cycle), then letting
// the level go. Prints, for each N and script, the wall time of
// `Level::parse` and of dropping the level. The generator statements all read one small builder file, written
// to the system's temporary folder.
//
//   chainload_timed [N...]
//
// N: the chain lengths to read (12000 50000).

#include "game/level.h"

#include "platform/failure.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// "generator gI from FILE" for I = 0 … links, then "bullets gI gI+1" for
// every I, first to last or last to first, and "bullets gN g0" when
// `closed`; then a spawn of g0, whose event holds the head of the chain as
// long as the level lives.
std::vector<std::string> chainScript(int links, const std::string& file, bool reversed, bool closed) {
    std::vector<std::string> lines;
    lines.reserve(2 * std::size_t(links) + 4);
    for (int i = 0; i <= links; ++i)
        lines.push_back("generator g" + std::to_string(i) + " from " + file);
    for (int k = 0; k < links; ++k) {
        const int i = reversed ? links - 1 - k : k;
        lines.push_back("bullets g" + std::to_string(i) + " g" + std::to_string(i + 1));
    }
    if (closed)
        lines.push_back("bullets g" + std::to_string(links) + " g0");
    lines.insert(lines.end(), {"push section", "spawn 0s g0"});
    return lines;
}

void measure(int links, const std::string& file, bool reversed, bool closed) {
    const std::vector<std::string> lines = chainScript(links, file, reversed, closed);
    const Clock::time_point start = Clock::now();
    auto level = std::make_unique<game::Level>(game::Level::parse(lines));
    const double parsed = secondsSince(start);
    const Clock::time_point dropping = Clock::now();
    level.reset();
    const double dropped = secondsSince(dropping);
    std::printf("%8d %-9s %12.4f %12.4f\n", links, closed ? "cycle" : reversed ? "reversed" : "forward", parsed, dropped);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    return platform::runReported([argc, argv] {
        std::vector<int> lengths;
        for (int i = 1; i < argc; ++i) {
            const int links = std::atoi(argv[i]);
            if (links < 1)
                platform::raise("usage: chainload_timed [N...] (N a whole number above 0)");
            lengths.push_back(links);
        }
        if (lengths.empty())
            lengths = {12000, 50000};
        const std::string file = (std::filesystem::temp_directory_path() / "chainload_timed_builder.json").string();
        std::ofstream(file) << R"({"length": 1, "interval": 0.5})";
        std::printf("%8s %-9s %12s %12s\n", "links", "order", "parse s", "drop s");
        for (int links : lengths) {
            measure(links, file, false, false);
            measure(links, file, true, false);
            measure(links, file, true, true);
        }
        std::filesystem::remove(file);
    });
}
