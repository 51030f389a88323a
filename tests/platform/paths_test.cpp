/*
 * Tests the path helpers and file readers. directoryPart and joinPath are run on plain,
 * trailing-slash, absolute and empty paths. readFileBytes and readFileText must return the exact
 * bytes or name the missing file. Directories, devices and FIFOs must be refused without leaving a
 * descriptor open.
 */
#include "platform/paths.h"

#include "platform/failure.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Counts open descriptors from /proc/self/fd. The iterator's own descriptor is listed too, but it
// is counted in both the before and after readings.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST(Paths, DirectoryPartAndJoin) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // A bare name has directory ., a file in the root keeps /, and an empty path gives .
    const Case directories[] = {
        {"res/spritesheet.bin", "res"}, {"spritesheet.bin", "."}, {"/atlas.bin", "/"},
        {"a/b/c.png", "a/b"},           {"", "."},
    };
    for (const Case& c : directories)
        EXPECT_EQ(directoryPart(c.path), c.directory) << c.path;

    struct Join {
        const char* directory;
        const char* name;
        const char* joined;
    };
    // A trailing slash is not doubled, an absolute name ignores the directory, and an empty
    // directory leaves the name alone.
    const Join joins[] = {
        {"res", "page.png", "res/page.png"}, {"res/", "page.png", "res/page.png"}, {".", "page.png", "./page.png"},
        {"res", "/abs/page.png", "/abs/page.png"}, {"", "page.png", "page.png"},
    };
    for (const Join& j : joins)
        EXPECT_EQ(joinPath(j.directory, j.name), j.joined) << j.directory << " + " << j.name;
}

TEST(Files, ReadsWholeFilesAndNamesTheMissingOne) {
    std::string path = ::testing::TempDir() + "files_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // A NUL and a CR LF pair check that both readers keep the bytes as they are, with no text
        // translation and no stop at the NUL.
        out.write("a\0b\r\n", 5);
    }
    EXPECT_EQ(readFileBytes(path), (std::vector<std::uint8_t>{'a', 0, 'b', '\r', '\n'}));
    EXPECT_EQ(readFileText(path), std::string("a\0b\r\n", 5));
    std::string missing = ::testing::TempDir() + "no-such-file.bin";
    try {
        readFileBytes(missing);
        FAIL() << "nothing raised";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.message(), "Could not open file " + missing);
    }
}

TEST(Files, RefusesWhatIsNotARegularFileWithoutReadingIt) {
    // /dev/zero never ends and a FIFO without a writer never answers: both
    // would be read for ever.
    std::string fifo = ::testing::TempDir() + "files_test." + std::to_string(::getpid()) + ".fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory, a character device and the FIFO.
    const std::string paths[] = {::testing::TempDir(), "/dev/zero", fifo};
    // A refusal closes what it opened: a reader refused again and again
    // would otherwise run out of descriptors.
    std::size_t openBefore = openDescriptors();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string refusal = "Could not read file " + path + ": not a regular file";
        auto failureOf = [](auto&& read) {
            try {
                read();
            } catch (const Exception& failure) {
                return failure.message();
            }
            return std::string("(nothing raised)");
        };
        // All three entry points must give the same refusal text.
        EXPECT_EQ(failureOf([&] { readFileBytes(path); }), refusal);
        EXPECT_EQ(failureOf([&] { readFileText(path); }), refusal);
        EXPECT_EQ(failureOf([&] { refuseIrregularFile(path); }), refusal);
    }
    EXPECT_EQ(openDescriptors(), openBefore);
    ::unlink(fifo.c_str());
    // A missing path is left to whoever opens it.
    refuseIrregularFile(::testing::TempDir() + "no-such-file.bin");
}
