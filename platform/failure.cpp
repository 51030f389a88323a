/*
 * Exception records the return addresses at the point of construction. reportFailure rethrows a
 * stored failure to find its kind and prints the demangled dynamic type, place, message and trace.
 * It then recurses into each chained failure. runReported turns an escaping failure into a report
 * and status 1. invariantFailed reports and ends the process at once, without unwinding.
 */
#include "platform/failure.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace platform {

namespace {

constexpr int maxTraceDepth = 64;

// __cxa_demangle returns a malloc'd buffer, freed here by std::free. On a nonzero status the name
// is returned as given.
std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// One line of backtrace_symbols looks like "binary(mangled+0x1f) [0xaddr]":
// show the function readably where a name is known.
std::string readableFrame(const char* symbol) {
    std::string_view line(symbol);
    auto open = line.find('(');
    auto plus = line.find('+', open);
    auto close = line.find(')', open);
    // A line without a function name is kept whole, such as "app(+0x1f) [0x4005]".
    // "app(_ZN1a1bEv+0x1f) [0x4005]" becomes "app(a::b()+0x1f) [0x4005]".
    if (open == std::string_view::npos || plus == std::string_view::npos || close == std::string_view::npos ||
        plus == open + 1)
        return std::string(line);
    std::string mangled(line.substr(open + 1, plus - open - 1));
    return std::string(line.substr(0, open + 1)) + demangle(mangled.c_str()) +
           std::string(line.substr(plus, std::string_view::npos));
}

void writeTrace(std::ostream& out, const std::vector<void*>& trace) {
    out << "----------------\n";
    // The separator is written even with no trace, so every report ends with it.
    if (trace.empty())
        return;
    std::unique_ptr<char*, decltype(&std::free)> symbols(
        backtrace_symbols(trace.data(), static_cast<int>(trace.size())), &std::free);
    for (size_t i = 0; i < trace.size(); ++i) {
        // If backtrace_symbols returns null, the raw addresses are printed instead.
        if (symbols)
            out << readableFrame(symbols.get()[i]) << '\n';
        else
            out << trace[i] << '\n';
    }
}

// Its own type, so reports print its demangled name rather than Exception's.
class AssertionError : public Exception {
public:
    using Exception::Exception;
};

} // namespace

std::string_view relativeSourcePath(std::string_view file) {
#ifdef SORLITH_SOURCE_DIR
    constexpr std::string_view root = SORLITH_SOURCE_DIR "/";
    // The prefix is stripped only when the path begins with the root followed by a slash. Other
    // paths pass unchanged.
    if (file.substr(0, root.size()) == root)
        file.remove_prefix(root.size());
#endif
    return file;
}

Exception::Exception(std::string message, std::string_view file, int line)
    : _message(std::move(message)), _file(relativeSourcePath(file)), _line(line) {
    void* frames[maxTraceDepth];
    // The trace holds at most maxTraceDepth frames. Deeper callers are lost.
    int depth = backtrace(frames, maxTraceDepth);
    // The first frame is this constructor itself.
    if (depth > 1)
        _trace.assign(frames + 1, frames + depth);
}

void reportFailure(std::ostream& out, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        out << demangle(typeid(e).name()) << '@' << e.file() << '(' << e.line() << ')';
        if (!e.message().empty())
            out << ": " << e.message();
        out << '\n';
        writeTrace(out, e.trace());
        // Chained failures follow this one's trace, each with its own chained ones in turn.
        for (const auto& next : e.chained())
            reportFailure(out, next);
    } catch (const std::exception& e) {
        out << demangle(typeid(e).name()) << ": " << e.what() << '\n';
        writeTrace(out, {});
    } catch (...) {
        out << "unknown failure\n";
        writeTrace(out, {});
    }
}

int runReported(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        // Flushing standard output first keeps output written before the failure ahead of the
        // report.
        std::cout.flush();
        reportFailure(std::cerr, std::current_exception());
        std::cerr.flush();
        return 1;
    }
    return 0;
}

void invariantFailed(std::string_view message, SourcePlace where) {
    std::cout.flush();
    AssertionError failure(std::string(message), where.file, where.line);
    reportFailure(std::cerr, std::make_exception_ptr(failure));
    std::cerr.flush();
    // std::_Exit runs no destructors or atexit handlers, so every C stdio stream is flushed by
    // hand first.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace platform
