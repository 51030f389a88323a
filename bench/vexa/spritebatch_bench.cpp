// Append throughput of the sprite batch through the operations the game uses,
// at a game-like frame and at a full batch, against writing the same bytes
// with memcpy; and the upload of a full batch. Needs a display (xvfb-run).

#include "vexa/rendering/opengl.h"
#include "vexa/rendering/spritebatch.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace vexa::rendering;
using platform::vec2;
using platform::vec4;

// Every allocation of the program is counted, so a benchmark can show that
// nothing is allocated between begin and end.
// (GCC takes the replaced pair for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int backdropQuads = 3400;
constexpr int entityQuads = 2000;
constexpr int fullQuads = 65536 / 6;
constexpr size_t bytesPerQuad = 6 * sizeof(SpriteBatchBase::Vertex);

bool openContext() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window))
        return false;
    return vexa::gl::bind().level >= vexa::gl::requiredVersion;
}

struct Scene {
    Texture page;
    SpriteBatch* batch = nullptr;
    crunch::Crunch::Image tile, ship;

    Scene() {
        page.create(1024, 1024, {});
        batch = new SpriteBatch;
        tile.width = tile.height = 16;
        tile.x = 64;
        ship.width = 32;
        ship.height = 24;
        ship.y = 128;
    }
};

Scene& scene() {
    static Scene made;
    return made;
}

enum class Kind { plain, scaled, rotated };

// `quads` quads of one kind, positions spread over the play field.
void append(SpriteBatch& batch, const Scene& s, Kind kind, int quads) {
    const vec4 white{1, 1, 1, 1};
    for (int i = 0; i < quads; ++i) {
        vec2 at{float(i % 400), float((i / 400) * 16 % 304)};
        switch (kind) {
        case Kind::plain: batch.drawSprite(s.tile, at, white); break;
        case Kind::scaled: batch.drawSprite(s.ship, at, vec2{1.5f, 1.5f}, white); break;
        case Kind::rotated:
            batch.drawSprite(s.ship, at, vec2{1, 1}, float(i) * 0.01f, DrawOrigin::middleCenter, vec2{0, 0}, white);
            break;
        }
    }
}

void finish(benchmark::State& state, long quads, long allocationsInside) {
    state.SetItemsProcessed(state.iterations() * quads);
    state.SetBytesProcessed(state.iterations() * quads * long(bytesPerQuad));
    state.counters["allocs/frame"] = double(allocationsInside) / double(state.iterations());
}

// The game's frame: the backdrop as plain sprites, then entities half scaled, half rotated.
void GameFrame(benchmark::State& state) {
    Scene& s = scene();
    long inside = 0;
    for (auto _ : state) {
        s.batch->begin(&s.page);
        long before = allocations.load();
        append(*s.batch, s, Kind::plain, backdropQuads);
        append(*s.batch, s, Kind::scaled, entityQuads / 2);
        append(*s.batch, s, Kind::rotated, entityQuads / 2);
        inside += allocations.load() - before;
        benchmark::DoNotOptimize(s.batch->vertices[0]);
        s.batch->running = false; // the upload is timed on its own below
    }
    finish(state, backdropQuads + entityQuads, inside);
}

void FullBatch(benchmark::State& state) {
    Scene& s = scene();
    Kind kind = Kind(state.range(0));
    long inside = 0;
    for (auto _ : state) {
        s.batch->begin(&s.page);
        long before = allocations.load();
        append(*s.batch, s, kind, fullQuads);
        inside += allocations.load() - before;
        benchmark::DoNotOptimize(s.batch->vertices[0]);
        s.batch->running = false;
    }
    state.SetLabel(kind == Kind::plain ? "plain" : kind == Kind::scaled ? "scaled" : "rotated");
    finish(state, fullQuads, inside);
}

// The physical reference: the same bytes written with memcpy.
void MemcpyReference(benchmark::State& state) {
    size_t bytes = size_t(state.range(0)) * bytesPerQuad;
    std::vector<std::byte> source(bytes, std::byte{1}), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    finish(state, long(state.range(0)), 0);
}

// `end` of a full batch: one partial replacement of the buffer.
void EndFullBatch(benchmark::State& state) {
    Scene& s = scene();
    s.batch->begin(&s.page);
    append(*s.batch, s, Kind::plain, fullQuads);
    s.batch->running = false;
    for (auto _ : state) {
        s.batch->running = true;
        s.batch->index = fullQuads * 6;
        s.batch->end();
    }
    vexa::gl::glFinish();
    finish(state, fullQuads, 0);
}

} // namespace

BENCHMARK(GameFrame);
BENCHMARK(MemcpyReference)->Arg(backdropQuads + entityQuads)->Arg(fullQuads);
BENCHMARK(FullBatch)->Arg(int(Kind::plain))->Arg(int(Kind::scaled))->Arg(int(Kind::rotated));
BENCHMARK(EndFullBatch);

int main(int argc, char** argv) {
    if (!openContext()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (%s); run under xvfb-run\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
