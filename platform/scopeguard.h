#pragma once

// Runs a clean-up when the scope ends, however it ends: in place of a
// try/catch that only cleans up and rethrows.

#include <utility>

namespace platform {

template <class Cleanup>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Cleanup cleanup) : _cleanup(std::move(cleanup)) {}
    ~ScopeGuard() { _cleanup(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Cleanup _cleanup;
};

template <class Cleanup>
ScopeGuard(Cleanup) -> ScopeGuard<Cleanup>;

} // namespace platform
