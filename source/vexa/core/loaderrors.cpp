#include "vexa/core/loaderrors.h"

namespace vexa::core {

namespace {
// Bindings run on the main thread only, at window start-up.
std::vector<LoadError> recorded;
} // namespace

void recordLoadError(std::string subject, std::string message) {
    recorded.push_back({std::move(subject), std::move(message)});
}

const std::vector<LoadError>& loadErrors() { return recorded; }

void clearLoadErrors() { recorded.clear(); }

} // namespace vexa::core
