/*
 * Tests platform failure handling. raise stamps the caller's file and line into an Exception.
 * reportFailure prints type@file(line): message, then a line of sixteen dashes and a stack trace,
 * then any chained failure in the same form. runReported maps a throw to exit status 1, and
 * invariant ends the process.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A subclass in an anonymous namespace, so the report must name the thrown type together with that
// namespace.
class DerivedFailure : public platform::Exception {
public:
    using Exception::Exception;
};

std::string reportOf(std::exception_ptr failure) {
    std::ostringstream out;
    platform::reportFailure(out, failure);
    return out.str();
}

TEST(Failure, RaiseRecordsTheCallersPlace) {
    // Two lines down is the raise call, whose place the exception must carry.
    int line = __LINE__ + 2;
    try {
        platform::raise("broken");
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), "broken");
        EXPECT_EQ(e.file(), "tests/platform/failure_test.cpp");
        EXPECT_EQ(e.line(), line);
        return;
    }
    FAIL() << "nothing raised";
}

TEST(Failure, ReportShowsTypePlaceMessageAndTraceUnderDashes) {
    std::exception_ptr failure;
    try {
        platform::raise<DerivedFailure>("Unsupported crunch version: 3");
    } catch (...) {
        failure = std::current_exception();
    }
    std::string report = reportOf(failure);
    std::string head = "(anonymous namespace)::DerivedFailure@tests/platform/failure_test.cpp(";
    ASSERT_EQ(report.substr(0, head.size()), head) << report;
    auto firstLineEnd = report.find('\n');
    std::string tail = "): Unsupported crunch version: 3";
    // The tail is taken from just before the first newline, so the message must end the first
    // line.
    EXPECT_EQ(report.substr(firstLineEnd - tail.size(), tail.size()), tail);
    // Sixteen dashes and a newline make 17 characters, and the trace starts after them.
    EXPECT_EQ(report.substr(firstLineEnd + 1, 17), "----------------\n");
    EXPECT_GT(report.size(), firstLineEnd + 18) << "no stack trace";
}

TEST(Failure, ReportLeavesOutAnEmptyMessageAndFollowsTheChain) {
    // With an empty message the first line stops after the place, with no colon.
    platform::Exception outer("", "a.cpp", 1);
    outer.chain(std::make_exception_ptr(platform::Exception("inner", "b.cpp", 2)));
    std::string report = reportOf(std::make_exception_ptr(outer));
    EXPECT_EQ(report.rfind("platform::Exception@a.cpp(1)\n----------------\n", 0), 0u) << report;
    EXPECT_NE(report.find("platform::Exception@b.cpp(2): inner\n----------------\n"), std::string::npos) << report;
}

TEST(Failure, RunReportedGivesExitStatus) {
    EXPECT_EQ(platform::runReported([] {}), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::runReported([] { platform::raise("stop"); }), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("platform::Exception@tests/platform/failure_test.cpp("), std::string::npos) << err;
    EXPECT_NE(err.find("): stop\n----------------\n"), std::string::npos) << err;
}

// Each check runs in a child process, since invariant ends the process it runs in.
TEST(FailureDeathTest, BrokenInvariantStopsWithItsPlace) {
    EXPECT_EXIT(platform::invariant(false, "entity ids must be linearly growing!"), testing::ExitedWithCode(1),
                "AssertionError@tests/platform/failure_test.cpp\\([0-9]+\\): entity ids must be linearly growing!");
    EXPECT_EXIT(platform::invariant(1 + 1 == 3), testing::ExitedWithCode(1), "\\): Assertion failure\n-{16}");
}

} // namespace
