#pragma once

#include <chrono>
#include <cstdint>

namespace vexa::core {

// Measures time on the steady clock while started; what it measured adds up
// over start-stop pairs until `reset`.
class Stopwatch {
public:
    using Hns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    void start() {
        if (!_running) {
            _startedAt = std::chrono::steady_clock::now();
            _running = true;
        }
    }
    void stop() {
        if (_running) {
            _measured += std::chrono::steady_clock::now() - _startedAt;
            _running = false;
        }
    }
    void reset() {
        _measured = {};
        _startedAt = std::chrono::steady_clock::now();
    }
    // In 100-nanosecond units, the running part included.
    std::int64_t elapsedHns() const {
        auto total = _measured;
        if (_running)
            total += std::chrono::steady_clock::now() - _startedAt;
        return std::chrono::duration_cast<Hns>(total).count();
    }

private:
    std::chrono::steady_clock::duration _measured{};
    std::chrono::steady_clock::time_point _startedAt{};
    bool _running = false;
};

} // namespace vexa::core
