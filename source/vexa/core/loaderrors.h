#pragma once

// The list of errors that the bindings of the native libraries record while
// binding (an entry point that could not be resolved, a library file that
// could not be opened). The window prints it after each library and clears it.

#include <string>
#include <vector>

namespace vexa::core {

struct LoadError {
    std::string subject; // the library file or the entry point concerned
    std::string message; // printed right after the subject, so it brings its own separator
};

void recordLoadError(std::string subject, std::string message);
const std::vector<LoadError>& loadErrors();
void clearLoadErrors();

} // namespace vexa::core
