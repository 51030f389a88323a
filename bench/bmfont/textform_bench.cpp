// Reading one glyph line of the text form with a long run of blanks between
// its pairs: the time per byte stays flat as the run grows when the reading
// is linear in the line's length.

#include <benchmark/benchmark.h>

#include <string>

#include "bmfont/parsefnt.h"

namespace {

void glyphLineWithBlanks(benchmark::State& state) {
    const std::string line = "char id=1" + std::string(std::size_t(state.range(0)), ' ') + "x=1";
    for (auto _ : state) {
        auto font = bmfont::parseFnt(line);
        benchmark::DoNotOptimize(font);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(line.size()));
}

BENCHMARK(glyphLineWithBlanks)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000);

} // namespace

BENCHMARK_MAIN();
