#pragma once

// The one general failure kind of the project, the helper that raises it with
// the source place, the invariant check, and the report an unhandled failure
// gets at the top of the program.

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The place in the source a call was written at, taken from default arguments
// (clang 14, which builds the fuzz targets, has no std::source_location).
struct SourcePlace {
    const char* file;
    int line;

    static constexpr SourcePlace current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }
};

class Exception : public std::exception {
public:
    Exception(std::string message, std::string_view file, int line);

    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& message() const noexcept { return _message; }
    const std::string& file() const noexcept { return _file; }
    int line() const noexcept { return _line; }

    // Failures raised while handling this one, or that this one stands for
    // (a failed iteration of a parallel loop carries its siblings here).
    const std::vector<std::exception_ptr>& chained() const noexcept { return _chained; }
    void chain(std::exception_ptr next) { _chained.push_back(std::move(next)); }

    // Return addresses captured where the failure was made.
    const std::vector<void*>& trace() const noexcept { return _trace; }

private:
    std::string _message;
    std::string _file;
    int _line;
    std::vector<std::exception_ptr> _chained;
    std::vector<void*> _trace;
};

// Source file names relative to the project root, as the failure reports show them.
std::string_view relativeSourcePath(std::string_view file);

// Raises `E` (the general kind or a kind derived from it that takes the same
// constructor arguments) at the caller's source place.
template <class E = Exception>
[[noreturn]] void raise(std::string message,
                        SourcePlace where = SourcePlace::current()) {
    throw E(std::move(message), where.file, where.line);
}

// From inside a handler: raises the general failure with `message`, the
// failure being handled chained to it, so that the report shows both.
[[noreturn]] inline void raiseChained(std::string message, SourcePlace where = SourcePlace::current()) {
    Exception failure(std::move(message), where.file, where.line);
    failure.chain(std::current_exception());
    throw failure;
}

// Runs `body` and returns what it returns; a failure that escapes it is
// raised again with `subject` (a file, say) and ": " before its message, the
// failure chained to it.
template <class Body>
decltype(auto) naming(const std::string& subject, Body&& body, SourcePlace where = SourcePlace::current()) {
    try {
        return body();
    } catch (const Exception& failure) {
        raiseChained(subject + ": " + failure.message(), where);
    }
}

// Writes the report of one failure and everything chained to it:
//   qualified.Type@file(line): message
//   ----------------
//   stack trace
void reportFailure(std::ostream& out, std::exception_ptr failure);

// Runs `body`; a failure that escapes it is reported on standard error and
// gives exit status 1, otherwise the status is 0.
int runReported(const std::function<void()>& body);

// A broken invariant is a programming error: report it with the source place
// and stop the program with status 1, in every build type.
[[noreturn]] void invariantFailed(std::string_view message, SourcePlace where);

inline void invariant(bool holds, std::string_view message = "Assertion failure",
                      SourcePlace where = SourcePlace::current()) {
    if (!holds) [[unlikely]]
        invariantFailed(message, where);
}

} // namespace platform
