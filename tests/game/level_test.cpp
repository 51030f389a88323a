/*
 * Tests the level script loader and player. parseDuration reads one timed word, Level::linesOf and
 * linesOfFile split text into lines, and Level::parse turns lines into generator definitions and
 * sections of timed spawn, wait and toast events that update plays against the shared world clock.
 * The LevelTest fixture resets the global game state with named images and writes a builder file;
 * frame steps the world and then the level, so rewinds take the same path as forward play. Lines
 * the parser skips are checked through captured stderr text, and failures that stop loading
 * through platform::Exception messages.
 */
#include "game/level.h"

#include "game/components.h"
#include "game/entities/builder.h"
#include "support/raised.h"
#include "support/scriptsupport.h"
#include "platform/failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace game {
namespace {

using testsupport::image;
using testsupport::resetGame;
using testsupport::writeScratchFile;

constexpr double inf = std::numeric_limits<double>::infinity();

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh game holding only these images; toast statements find
        // their sprite by name, so a name missing here gives "Could not find toast sprite".
        resetGame({image("boss_label", 192, 48), image("bullet", 8, 8)});
        // Lives 4 seconds from its spawn.
        builderFile = writeScratchFile("level_bullet.json", R"({"position": [10, 20], "length": 4})");
    }

    // The script `body` after two builders and the first section, so that
    // its first line is line 5.
    std::vector<std::string> script(std::vector<std::string> body) {
        // Both generators come from the same builder file, so a and b differ only in name.
        std::vector<std::string> lines{"# level under test", "generator a from " + builderFile,
                                       "generator b from " + builderFile, "push section"};
        lines.insert(lines.end(), body.begin(), body.end());
        return lines;
    }

    // Moves the world clock and then the level, as a frame of the game does.
    void frame(Level& level, double worldSeconds) {
        // The sign picks the direction and the magnitude is the step: at clock 4.5, frame(level,
        // -2) rewinds the world to 2.5 before the level sees it.
        world.speed = worldSeconds < 0 ? -1 : 1;
        world.update(std::abs(worldSeconds));
        level.update();
    }

    // Turns an absolute target into one relative frame: at clock 3.5, goTo(level, 2) is a single
    // frame of -1.5, not many small ones.
    void goTo(Level& level, double time) { frame(level, time - world.now()); }

    std::string builderFile;
};

// Prints each section as the times of its events in brackets, separated by spaces: an empty
// section followed by one holding a 3 s wait gives "[] [3]".
std::string describe(const Level& level) {
    std::ostringstream out;
    for (const auto& section : level.sections) {
        out << (&section == &level.sections.front() ? "" : " ") << '[';
        for (const auto& event : section.events)
            out << (&event == &section.events.front() ? "" : " ") << event->time;
        out << ']';
    }
    return out.str();
}

// The view is passed by reference and advanced past the word and the white space after it: "-2s  x
// y" leaves "x y". A bare number still consumes its word but yields NaN and a message naming the
// line argument; inf and nan are accepted without a unit.
TEST(ParseDuration, ReadsUnitsAndTakesOneWord) {
    struct Case {
        std::string text;
        double seconds;
        std::string rest;
        std::string error;
    };
    const std::string unit = "Syntax error in line 7: duration must end with s or ms\n";
    const Case cases[] = {
        {"250ms next", 0.25, "next", ""},
        {"1.5s", 1.5, "", ""},
        {"-2s  x y", -2, "x y", ""},
        {"+3s", 3, "", ""},
        {"1e3ms", 1, "", ""},
        {"0s", 0, "", ""},
        {"inf rest", inf, "rest", ""},
        {"nan rest", std::nan(""), "rest", ""},
        {"5 rest", std::nan(""), "rest", unit},
        {"5m", std::nan(""), "", unit},
        {"", std::nan(""), "", unit},
    };
    for (const auto& c : cases) {
        std::string_view text = c.text;
        ::testing::internal::CaptureStderr();
        double seconds = parseDuration(text, 7);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.text;
        // NaN never equals itself, so expected NaNs are checked with isnan.
        if (std::isnan(c.seconds)) {
            EXPECT_TRUE(std::isnan(seconds)) << c.text;
        } else {
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(ParseDuration, NumberTextThatIsNoNumberStopsLoading) {
    // These throw instead of warning: a unit with no number before it, inf or nan with a unit, an
    // out-of-range exponent, or a tab. Only spaces split words, so the tab stays inside the word
    // and "1s\t2" is taken as the number.
    for (std::string text : {"ms", "s", "1..2s", "1s\t2s", "infs", "nans", "0x10s", "1,5s", "--1s", "1e999s"}) {
        std::string_view view = text;
        EXPECT_THROW(parseDuration(view, 1), platform::Exception) << text;
    }
}

TEST(LevelLines, EveryNewlineEndsALineAndNothingElseChanges) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"push section\n", {"push section"}},
        {"push section", {"push section"}},
        {"\n", {""}},
        {"a\n\nb\n\n", {"a", "", "b", ""}},
        {"a\r\n b\t\r\n", {"a\r", " b\t\r"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    // Both readers split only at '\n': a final newline adds no empty line, a lone "\n" is one
    // empty line, and '\r' and '\0' bytes stay in the text.
    for (const auto& c : cases) {
        EXPECT_EQ(Level::linesOf(c.text), c.lines) << c.text;
        EXPECT_EQ(Level::linesOfFile(writeScratchFile("level_lines.txt", c.text)), c.lines) << c.text;
    }
    // A file that cannot be opened stops loading rather than reading as empty.
    EXPECT_THROW(Level::linesOfFile(writeScratchFile("level_lines.txt", "") + ".missing"), platform::Exception);
}

TEST_F(LevelTest, ReadFileCountsEveryPhysicalLine) {
    const std::string path =
        writeScratchFile("level_counted.txt", "# one\r\n\n  \r\npush section\nbogus\r\nPush section\n");
    ::testing::internal::CaptureStderr();
    Level level = Level::parse(Level::linesOfFile(path));
    const std::string unexpected = ": Unexpected statement, expected generator, bullets, unset or push\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Syntax error in line 5" + unexpected + "Syntax error in line 6" + unexpected);
    EXPECT_EQ(level.sections.size(), 1u);
}

TEST_F(LevelTest, EveryContentErrorIsOneLineNamingItsLine) {
    struct Case {
        std::string line;
        std::string error;
    };
    const std::string unit = "Syntax error in line 5: duration must end with s or ms\n";
    const Case cases[] = {
        {"frobnicate", "Syntax error in line 5: Unexpected statement, expected generator, bullets, unset or push\n"},
        {"Push section", "Syntax error in line 5: Unexpected statement, expected generator, bullets, unset or push\n"},
        {"generator c form x.json", "Syntax error in line 5: Expected generator name to follow 'from'\n"},
        {"generator c", "Syntax error in line 5: Expected generator name to follow 'from'\n"},
        {"unset gen a", "Syntax error in line 5: Unknown directive to unset\n"},
        {"push sektion", "Syntax error in line 5: Unknown directive to push\n"},
        {"spawn 1 a", unit},
        {"spawn 1 zz", unit + "Error in line 5: Could not find generator 'zz'\n"},
        {"spawn 1s zz {never read", "Error in line 5: Could not find generator 'zz'\n"},
        {"bullets zz a", "Error in line 5: Could not find generator 'zz'\n"},
        {"bullets a zz", "Error in line 5: Could not find generator 'zz'\n"},
        {"bullets a  b", "Error in line 5: Could not find generator ' b'\n"},
        {"patch zz {}", "Error in line 5: Could not find generator 'zz'\n"},
        {"unset generator zz", "Error in line 5: Trying to undefine non-existant generator\n"},
        {"toast 1s 2s nothing", "Error in line 5: Could not find toast sprite\n"},
        {"toast 1s 2s boss_label ", ""},
        {"wait 1 2", unit + unit},
        {"wait nan 2s", ""},
        {"toast 1 2 boss_label", unit + unit},
        {"bullets a a", ""},
        {"spawn 1s a {\"hp\": \"3\"}", "hp property only accepts numeric values\n"},
        {"patch a {\"colour\": 1}", "Ignoring unknown entity builder property: colour\n"},
    };
    for (const auto& c : cases) {
        resetGame({image("boss_label", 192, 48)});
        ::testing::internal::CaptureStderr();
        // The result is discarded: only what parsing writes to stderr is compared. The table shows
        // parsing goes on after a warning ("spawn 1 zz" reports the unit, then the missing
        // generator). A failed generator lookup comes before the JSON is read, so "{never read"
        // never stops loading. Only the first space splits "bullets a  b", leaving the name " b".
        Level::parse(script({c.line}));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.line;
    }
}

TEST_F(LevelTest, BuildersThatFireThemselvesPlayOutTheirCycle) {
    // Each shot fires its own shots 0.3 s after it was fired; the first
    // death, the spawned one's 1.4 s after the section started at 0.125,
    // ends every chain.
    const std::string file =
        writeScratchFile("level_cycle.json", R"({"position": [10, 20], "length": 1.4, "interval": 0.3})");
    struct Case {
        std::vector<std::string> links;
        std::size_t entities;
    };
    const Case cases[] = {
        // Shots fired in the updates reaching 0.5 (1), 0.875 (2) and 1.25 (4).
        {{"bullets a a"}, 1 + 1 + 2 + 4},
        // a fires b and b fires a, in the same steps.
        {{"bullets a b", "bullets b a"}, 1 + 1 + 2 + 4},
        // Twice in the list: two chains for each of them.
        {{"bullets a a", "bullets a a"}, 1 + 2 + 6 + 18},
    };
    // Every case starts from a fresh game; 24 frames of 0.125 s run the clock to 3 s.
    for (const Case& c : cases) {
        resetGame({image("bullet", 8, 8)});
        std::vector<std::string> lines{"generator a from " + file, "generator b from " + file};
        lines.insert(lines.end(), c.links.begin(), c.links.end());
        // The 30 s wait keeps the section open for the whole run.
        lines.insert(lines.end(), {"push section", "spawn 0s a", "wait 0s 30s"});
        ::testing::internal::CaptureStderr();
        Level level = Level::parse(lines);
        // The last link line labels the case in failure output.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.links.back();
        for (int i = 0; i < 24; ++i)
            frame(level, 0.125);
        // world.entities also keeps the records of dead entities, so this counts every entity ever
        // made.
        EXPECT_EQ(world.entities.size(), c.entities) << c.links.back();
    }
}

TEST_F(LevelTest, ADeepChainOfShotsFiredInThePastNestsNoCall) {
    // Every level of the chain fires its first shot half a second before it
    // was itself fired, where the world runs it at once: three thousand levels
    // deep, fired inside one another, overflowed the stack of the sanitizer
    // build. The spawn lives long, so such shots land among started records.
    const std::string parent = writeScratchFile("level_deep_parent.json", R"({"position": [10, 20], "length": 100})");
    const std::string first = writeScratchFile("level_deep_first.json", R"({"length": 50, "interval": 0.5})");
    const std::string shot =
        writeScratchFile("level_deep_shot.json", R"({"length": 50, "offset": -1, "interval": 0.5})");
    // Builds the chain g0 -> g1 -> ... -> g3000: g1 uses the file without an offset, and every
    // deeper level uses the one with offset -1.
    constexpr int depth = 3000;
    std::vector<std::string> lines{"generator g0 from " + parent};
    for (int i = 1; i <= depth; ++i) {
        lines.push_back("generator g" + std::to_string(i) + " from " + (i == 1 ? first : shot));
        lines.push_back("bullets g" + std::to_string(i - 1) + " g" + std::to_string(i));
    }
    lines.insert(lines.end(), {"push section", "wait 0s 300s", "spawn 0s g0"});
    Level level = Level::parse(lines);
    for (int i = 0; i < 8; ++i)
        frame(level, 0.25);
    // The spawn and, held to the shots of one update, the chain's levels.
    EXPECT_GT(world.entities.size(), 1u + GenericEntityBuilder::shotsPerUpdate);
}

TEST_F(LevelTest, EndlessSelfFiringIsHeldToTheShotsOfOneUpdate) {
    // Every shot fires a shot in every update: without a bound their number
    // would double in each.
    const std::string file =
        writeScratchFile("level_endless.json", R"({"position": [10, 20], "length": 100, "interval": 0.001})");
    Level level = Level::parse({"generator a from " + file, "bullets a a", "push section", "spawn 0s a",
                                "wait 0s 300s"});
    // The cap on shots made in one update; the counts below double until they would pass it.
    const std::size_t most = GenericEntityBuilder::shotsPerUpdate;
    auto updates = [&](int count) {
        std::vector<std::size_t> made;
        for (int i = 0; i < count; ++i) {
            std::size_t before = world.entities.size();
            frame(level, 1.0 / 60);
            made.push_back(world.entities.size() - before);
        }
        return made;
    };
    // The spawn, then the shots: each one's chain fires in the update after
    // it was made.
    EXPECT_EQ(updates(14), (std::vector<std::size_t>{1, 1, 2, 4, 8, 16, 32, 64, 128, 256, most, most, most, most}));
    // Back to before the section's start and on again: the frame that lands
    // there starts the section again and spawns, so the replay's updates are
    // all shots, held the same way.
    goTo(level, 0.5 / 60);
    // After the landing frame has made the spawn, the first replay update holds one shot and
    // doubling starts again from there.
    EXPECT_EQ(updates(14), (std::vector<std::size_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, most, most, most, most, most}));
}

TEST_F(LevelTest, TimedStatementsBeforeTheFirstSectionAreDropped) {
    ::testing::internal::CaptureStderr();
    Level level = Level::parse({"generator a from " + builderFile, "spawn 1s a", "wait 1s 1s",
                                "toast 1s 1s boss_label", "push section", "wait 2s 1s"});
    const std::string refused = ": No section to add to, expected 'push section' before timed statements\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error in line 2" + refused + "Error in line 3" + refused + "Error in line 4" + refused);
    // Only the wait after the push reaches a section.
    EXPECT_EQ(describe(level), "[2]");
}

TEST_F(LevelTest, GrammarTable) {
    struct Case {
        std::vector<std::string> lines;
        std::string sections;
    };
    const Case cases[] = {
        {{}, ""},
        {{"# only comments", "", "   ", "\t"}, ""},
        {{"  # indented comment", "push section"}, "[]"},
        {{"pushsection"}, "[]"},
        {{"push section # the first"}, "[]"},
        {{"push section", "push section", "wait 3s 1s"}, "[] [3]"},
        {{"push section", "spawn 5s a", "spawn 2s a"}, "[5 2]"},
        {{"push section", "spawn 250ms a", "wait 1.5s 2s"}, "[0.25 1.5]"},
        {{"push section", "wait 1s nan", "wait nan 1s", "toast nan 1s boss_label", "toast 1s nan boss_label"}, "[]"},
        {{"push section", "spawn inf a", "spawn nan a", "spawn 1 a"}, "[inf nan nan]"},
        {{"push section", "toast 1s 2s boss_label", "wait 1s 2s and more words"}, "[1 1]"},
        {{"push section\r", "spawn 1s a\r", " \t wait 2s 1s \r"}, "[1 2]"},
        {{"push section", "unset generator a", "spawn 1s a", "spawn 2s b"}, "[2]"},
        {{"push section", "patch a {\"hp\": 3} text after the object", "spawn 1s a {\"hp\": 2} more"}, "[1]"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines{"generator a from " + builderFile, "generator b from " + builderFile};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        ::testing::internal::CaptureStderr();
        Level level = Level::parse(lines);
        ::testing::internal::GetCapturedStderr();
        // The rows show that "pushsection" and trailing comments are accepted, and that timed
        // statements with a NaN wait or toast time are dropped while a spawn keeps NaN, including
        // "spawn 1 a" without a unit. Trailing words, trailing JSON text and '\r' are ignored, and
        // spawns of an unset or unknown generator are dropped.
        EXPECT_EQ(describe(level), c.sections) << ::testing::PrintToString(c.lines);
        // Parsing never moves the level past its first section, whatever the table produces.
        EXPECT_EQ(level.index, 0);
    }
}

TEST_F(LevelTest, MalformedJsonNumbersAndFilesStopLoading) {
    const std::string cases[] = {
        "patch a",           "patch a [1]",        "patch a {\"hp\": ", "spawn 1s a [2]",
        "spawn 1s a {",      "spawn 1s a \"NaN\"", "wait 1s\t2s",       "spawn ms a",
        "toast 1.s.s 1s x",  "generator c from " + builderFile + ".missing",
    };
    for (const auto& line : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(Level::parse(script({line})), platform::Exception) << line;
        ::testing::internal::GetCapturedStderr();
    }
    std::string notObject = writeScratchFile("level_array.json", "[1, 2]");
    // A builder file holding a JSON array fails even with no section yet.
    EXPECT_THROW(Level::parse({"generator c from " + notObject}), platform::Exception);
}

TEST_F(LevelTest, GeneratorReusingANameLeavesEarlierEventsTheirBuilder) {
    std::string other = writeScratchFile("level_other.json", R"({"position": [50, 60], "length": 4})");
    // Redefining a replaces it only for later lines: the first spawn keeps the builder that starts
    // at (10, 20).
    Level level = Level::parse(script({"spawn 0s a", "generator a from " + other, "spawn 0s a"}));
    // Both 0 s spawns fire in the frame that starts the section at clock 0.
    frame(level, 0);
    std::vector<vec2> starts;
    for (const auto& record : world.entities)
        starts.push_back(record.read<PositionComponent>().position);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], (vec2{10, 20}));
    EXPECT_EQ(starts[1], (vec2{50, 60}));
}

TEST_F(LevelTest, EventsFireInFileOrderWhenTheSectionClockReachesThem) {
    // Events fire in file order, so the 2 s spawn cannot fire before the 5 s one ahead of it.
    Level level = Level::parse(script({"spawn 5s a", "spawn 2s a", "wait 6s 1s"}));
    frame(level, 0);
    // The first frame at clock 0 starts the section, so section time equals the world clock here.
    EXPECT_EQ(level.sections[0].startTime, 0);
    frame(level, 3);
    EXPECT_EQ(level.sections[0].index, 0); // the 2 s spawn waits for the 5 s one
    frame(level, 2);
    // At section time 5 both spawns fire in the same frame.
    EXPECT_EQ(level.sections[0].index, 2);
    EXPECT_EQ(world.entities.size(), 2u);
}

TEST_F(LevelTest, RewindingBeforeAnEventUnfiresItAndForwardFiresItAnew) {
    Level level = Level::parse(script({"spawn 1s a", "wait 2s 10s"}));
    Section& section = level.sections[0];
    frame(level, 0);
    frame(level, 2.5);
    EXPECT_EQ(section.index, 2);
    frame(level, 1); // the spawned entity lives 4 s: until 5
    // The entity spawned at 1 lives until 5, so at section time 3.5 its event is still open.
    EXPECT_FALSE(section.events[0]->finished);

    frame(level, -2); // section time 1.5: the wait un-fires, the spawn stays
    EXPECT_EQ(section.index, 1);
    frame(level, -1); // 0.5
    EXPECT_EQ(section.index, 0);
    EXPECT_FALSE(section.events[0]->finished);

    std::size_t entities = world.entities.size();
    frame(level, 1); // 1.5: the spawn fires again and makes a new entity
    EXPECT_EQ(section.index, 1);
    EXPECT_EQ(world.entities.size(), entities + 1);
    frame(level, 0.1); // its new life record starts
    EXPECT_FALSE(world.entities.back().entity.dead());
}

TEST_F(LevelTest, SpawnedEntityDeathFinishesItsEvent) {
    Level level = Level::parse(script({"spawn 1s a", "wait 0s 1s"}));
    frame(level, 0);
    frame(level, 1);
    // The entity dies at 5, which finishes its spawn event; the wait had already ended at 1, so
    // the section completes and the level moves on with a history wipe pending.
    frame(level, 4.5); // lived from 1 to 5
    EXPECT_TRUE(level.sections[0].events[0]->finished);
    EXPECT_TRUE(level.sections[0].events[1]->finished);
    EXPECT_EQ(level.index, 1);
    EXPECT_TRUE(world.cleaning());
}

TEST_F(LevelTest, WaitCountsFromItsEndAndStopsCountingWhenRewoundBeforeIt) {
    // The 10 s wait sits behind the first one and keeps the section from completing during the
    // test.
    Level level = Level::parse(script({"wait 1s 2s", "wait 10s 1s"}));
    auto& wait = *level.sections[0].events[0];
    frame(level, 0);
    // The first wait fires at section time 1 and is due to finish at 1 + 2 = 3.
    frame(level, 1);
    EXPECT_EQ(level.sections[0].index, 1);
    frame(level, 1.9); // 2.9
    EXPECT_FALSE(wait.finished);
    frame(level, 0.2); // 3.1
    EXPECT_TRUE(wait.finished);
    frame(level, -0.2); // 2.9
    EXPECT_FALSE(wait.finished);
}

TEST_F(LevelTest, WaitRewoundPastItsEndButNotItsStartCountsAgainAtItsEnd) {
    Level level = Level::parse(script({"wait 1s 2s", "wait 10s 1s"}));
    auto& wait = *level.sections[0].events[0];
    frame(level, 0);
    goTo(level, 1);
    // Each round lands past the wait's end, between its start and end, lower still, and back to 2;
    // the wait must finish at 3 every time.
    for (int round = 0; round < 4; ++round) {
        goTo(level, 3.5);
        EXPECT_TRUE(wait.finished) << round;
        goTo(level, 2); // the event stays fired, its end trigger is undone
        EXPECT_FALSE(wait.finished) << round;
        EXPECT_EQ(level.sections[0].index, 1);
        goTo(level, 1.5);
        goTo(level, 2);
    }
    // Only a rewind below the wait's start at 1 un-fires it and lowers the section index.
    goTo(level, 0.5); // un-fired
    EXPECT_EQ(level.sections[0].index, 0);
    goTo(level, 1.2); // fired anew
    EXPECT_EQ(level.sections[0].index, 1);
    goTo(level, 3.2);
    EXPECT_TRUE(wait.finished);
    goTo(level, 2.7);
    EXPECT_FALSE(wait.finished);
    goTo(level, 3.2);
    EXPECT_TRUE(wait.finished);
    // Undone triggers are replaced, not multiplied.
    EXPECT_LE(world.events().size(), 4u);
}

TEST_F(LevelTest, EndlessWaitSaysSoEachTimeItFiresAndNeverFinishes) {
    Level level = Level::parse(script({"wait 1s inf"}));
    ::testing::internal::CaptureStdout();
    // The wait fires at 1.5, is rewound to 0.5, and fires again at 1.5, so the message appears
    // twice and is printed on stdout, not stderr.
    frame(level, 0);
    frame(level, 1.5);
    frame(level, -1);
    frame(level, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "endless wait (level won't terminate)\nendless wait (level won't terminate)\n");
    // Even 100 s later an endless wait is not finished, so the level stays on section 0.
    frame(level, 100);
    EXPECT_FALSE(level.sections[0].events[0]->finished);
    EXPECT_EQ(level.index, 0);
}

TEST_F(LevelTest, ToastFadesInAndOutAndKeepsItsSectionOpen) {
    Level level = Level::parse(script({"toast 1s 2s boss_label", "wait 0s 1s"}));
    // Parsing already made the toast's overlay entity, dead until the toast shows.
    ASSERT_EQ(world.entities.size(), 1u);
    Entity overlay = world.entities.back().entity;
    EXPECT_TRUE(overlay.dead());
    EXPECT_EQ(world.entities.back().read<PositionComponent>().position, (vec2{152, 264}));
    EXPECT_EQ(world.entities.back().read<DisplayComponent>().scale, (vec2{0.5f, 0.5f}));

    auto shown = [&](bool& alive, float& alpha) {
        editEntity(overlay, [&](WorldEntity& record) {
            alive = !record.entity.dead();
            alpha = record.read<DisplayComponent>().color.w;
        });
    };
    struct Step {
        double seconds;
        bool alive;
        float alpha;
    };
    // The section starts at 0 and the toast at 1, showing until 1 + 2 = 3.
    frame(level, 0);
    frame(level, 1);
    // World clocks after each step are 1.1, 2.0, 2.9, 3.1, 2.9, 1.05 and 0.85. The expected alphas
    // fit a linear 0.2 s fade at each end: 1.05 gives 0.25 and 1.1 gives 0.5, 2.9 gives 0.5, and
    // outside 1 to 3 the overlay is dead, forward or back.
    const Step steps[] = {{0.1, true, 0.5f}, {0.9, true, 1}, {0.9, true, 0.5f}, {0.2, false, 0.5f},
                          {-0.2, true, 0.5f}, {-1.85, true, 0.25f}, {-0.2, false, 0.5f}};
    for (const auto& step : steps) {
        frame(level, step.seconds);
        bool alive = false;
        float alpha = 0;
        shown(alive, alpha);
        EXPECT_EQ(alive, step.alive) << world.now();
        if (step.alive) {
            EXPECT_NEAR(alpha, step.alpha, 1e-4) << world.now();
        }
    }
    // Even with every event long over, the level still reports section 0 here.
    frame(level, 10);
    EXPECT_EQ(level.index, 0);
}

TEST_F(LevelTest, AToastFiredLateShowsOnlyWhileItsSpanRuns) {
    // The wait holds both later toasts back until section time 3, when the
    // first toast, started at 2, is running: the one-second toast is over by
    // then and must not show; the three-second one runs.
    Level level = Level::parse(script({"toast 2s 10s boss_label", "wait 3s 2s", "toast 500ms 3s boss_label",
                                       "toast 500ms 1s boss_label"}));
    // Parsing made one overlay per toast in file order: [1] is the 3 s toast and [2] the 1 s one.
    ASSERT_EQ(world.entities.size(), 3u);
    const Entity running = world.entities[1].entity;
    const Entity over = world.entities[2].entity;
    // Stepping through 2 and 2.5 fires the first toast and the wait before the wait ends at
    // section time 3.
    frame(level, 0);
    goTo(level, 2);
    goTo(level, 2.5);
    goTo(level, 3);
    editEntity(over, [](WorldEntity& record) {
        EXPECT_TRUE(record.entity.dead()) << "shown at alpha " << record.read<DisplayComponent>().color.w;
    });
    editEntity(running, [](WorldEntity& record) {
        EXPECT_FALSE(record.entity.dead());
        EXPECT_EQ(record.read<DisplayComponent>().color.w, 1);
    });
}

TEST_F(LevelTest, CompletedSectionCleansTheHistoryBeforeTheNextStarts) {
    // Two sections, each holding one 1 s wait that fires at its section's start.
    Level level = Level::parse(script({"wait 0s 1s", "push section", "wait 0s 1s"}));
    frame(level, 0);
    frame(level, 1.5);
    // The first wait ended at 1, so by 1.5 the level has moved to section 1, which does not start
    // while the wipe is pending.
    EXPECT_EQ(level.index, 1);
    EXPECT_TRUE(world.cleaning());
    EXPECT_TRUE(std::isnan(level.sections[1].startTime));

    frame(level, 0.5); // the wipe ends this world update; the next section starts at 2
    EXPECT_FALSE(world.cleaning());
    EXPECT_EQ(level.sections[1].startTime, 2);
    EXPECT_EQ(level.sections[1].index, 1);
    // The second wait fires at 2 and ends at 3, so by 3.5 the level is past its last section.
    frame(level, 1.5);
    EXPECT_EQ(level.index, 2);
    frame(level, 1);
    frame(level, 1);
    EXPECT_EQ(level.index, 2); // over for good
}

// A backward frame to a clock stands for the frame at that clock: when every
// event is over there, the section completes in it, as in a run that went
// straight to that clock, and not one frame later.
TEST_F(LevelTest, ABackwardFrameCompletesASectionWhoseEventsAreOverAtItsClock) {
    // The saucer builder file uses the ufo image.
    resetGame({image("ufo", 32, 16)});
    const std::vector<std::string> lines{"generator s from res/entities/saucer.json", "push section",
                                         "wait 0s 1005ms", "push section", "spawn 0s s"};
    struct Case {
        const char* name;
        std::vector<double> landings;  // the clocks the frames land on, in order
        std::size_t replaced;          // how many frames before the last one a straight run leaves out
    };
    std::vector<double> sixtieths;
    for (int k = 1; k <= 62; ++k)
        sixtieths.push_back(k / 60.0);
    std::vector<double> toTheWaitsEnd = sixtieths;
    toTheWaitsEnd.push_back(1.0216666666666665);  // 1/60 + 1.005: exactly the wait's end
    std::vector<double> overAndBack(sixtieths.begin(), sixtieths.begin() + 30);
    overAndBack.insert(overAndBack.end(), {2.0, 1.5});
    // In the second case the clock goes to 0.5, jumps to 2.0 and comes back to 1.5; the straight
    // run goes from 0.5 to 1.5.
    const Case cases[] = {{"back onto the wait's end", toTheWaitsEnd, 1}, {"one long frame over and back", overAndBack, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Seen {
            std::int32_t index;
            bool cleaning;
            double nextSectionStart;
            vec2 saucer;
        };
        const auto play = [&](const std::vector<double>& landings) {
            resetGame({image("ufo", 32, 16)});
            Level level = Level::parse(lines);
            Seen seen{};
            for (std::size_t k = 0; k < landings.size(); ++k) {
                goTo(level, landings[k]);
                if (k + 1 == landings.size())
                    seen = {level.index, world.cleaning(), 0, {}};
            }
            // Both runs go on at 60 frames a second to 3.5 so the next section's start and the
            // saucer's position can be compared.
            while (world.now() < 3.5)
                frame(level, 1.0 / 60);
            seen.nextSectionStart = level.sections[1].startTime;
            seen.saucer = world.entities.back().read<PositionComponent>().position;
            return seen;
        };
        std::vector<double> straight = c.landings;
        // Drops the `replaced` landings just before the last one: with toTheWaitsEnd the straight
        // run goes from 61/60, still before the wait's end, directly to 1.0216666666666665 without
        // passing 62/60.
        straight.erase(straight.end() - 1 - static_cast<std::ptrdiff_t>(c.replaced), straight.end() - 1);
        const Seen rewound = play(c.landings);
        const Seen expected = play(straight);
        // The straight run has completed the first section in its final frame and has the wipe
        // pending; the rewound run must match it in that frame and later.
        EXPECT_EQ(expected.index, 1);
        EXPECT_TRUE(expected.cleaning);
        EXPECT_EQ(rewound.index, expected.index);
        EXPECT_EQ(rewound.cleaning, expected.cleaning);
        EXPECT_EQ(rewound.nextSectionStart, expected.nextSectionStart);
        EXPECT_EQ(rewound.saucer, expected.saucer);
    }
}

TEST_F(LevelTest, EmptyLevelNeverDoesAnything) {
    // With no sections, updates change nothing: no section index, no wipe.
    Level level = Level::parse({"# nothing", ""});
    frame(level, 1);
    EXPECT_EQ(level.index, 0);
    EXPECT_FALSE(world.cleaning());
}

TEST_F(LevelTest, ShotChainWithoutIntervalSurvivesABackwardStepOntoItsTrigger) {
    // Saucers fire saucers: the shipped saucer file sets no interval.
    resetGame({image("ufo", 32, 16)});
    Level level = Level::parse({"generator a from res/entities/saucer.json",
                                "generator b from res/entities/saucer.json",
                                R"(patch b {"offset": 0.25, "length": 5})", "bullets a b", "push section",
                                R"(spawn 0s a {"offset": 0, "length": 20})", "wait 0s 30s"});
    // The frame at 0 starts the section and spawns a; each 0.25 s step after it fires one b.
    frame(level, 0);
    for (int i = 0; i < 8; ++i)
        frame(level, 0.25);
    // The chain fired once in each update from 0.25 on.
    EXPECT_EQ(world.entities.size(), 1u + 8u);
    frame(level, -0.5);  // onto 1.5, where a shot fired: fired again, planned
    EXPECT_EQ(world.now(), 1.5);
    std::size_t alive = 0;
    for (const auto& record : world.entities)
        alive += record.entity.dead() ? 0 : 1;
    EXPECT_EQ(alive, 1u + 5u);  // the saucer and the shots of 0.25 to 1.25
}

TEST_F(LevelTest, MalformedBuilderJsonNamesTheFileAndTheLine) {
    const std::string broken = writeScratchFile("level_broken.json", "{\"hp\": ");
    // Loading must fail; reaching FAIL() means no exception was raised.
    try {
        Level::parse(script({"generator c from " + broken}));
        FAIL();
    } catch (const platform::Exception& failure) {
        EXPECT_THAT(failure.message(),
                    ::testing::StartsWith("Error in line 5: Malformed JSON in entity builder file " + broken + ": "));
    }
}

TEST_F(LevelTest, FailuresThatStopLoadingNameTheLineAndTheFile) {
    const std::string empty = writeScratchFile("level_empty.json", "");
    const std::string array = writeScratchFile("level_list.json", "[1, 2]");
    struct Case {
        std::string line; // the script's line 5
        std::string message;
    };
    const Case cases[] = {
        {"generator c from " + empty, "Error in line 5: " + empty + ": entity builder file must be a json object"},
        {"generator c from " + array, "Error in line 5: " + array + ": entity builder file must be a json object"},
        // Columns count from the start of the line, white space before the statement included.
        {"patch a {\"hp\": ]", "Error in line 5: Malformed JSON at column 16: syntax error while parsing value - unexpected ']'; expected '[', "
         "'{', or a literal"},
        {"  spawn 1s a {\"hp\" 2}", "Error in line 5: Malformed JSON at column 20: syntax error while parsing object separator - unexpected number "
         "literal; expected ':'"},
        {"patch a [1]", "Error in line 5: generator changes must be a json object"},
        {"wait 1s\t2s 1s", "Error in line 5: Not a number: '1s\t2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ::testing::internal::CaptureStderr();
        // The text raisedMessage returns for the failure must equal the expected message exactly;
        // stderr is captured only to keep warnings out of the test output.
        EXPECT_EQ(vexa::test::raisedMessage([&] { Level::parse(script({c.line})); }), c.message);
        ::testing::internal::GetCapturedStderr();
    }
    const std::string levelFile =
        writeScratchFile("level_broken.txt", "generator a from " + builderFile + "\npatch a {\"hp\"\n");
    // parseFile puts the file path before the line message. The "{\"hp\"" line has 13 characters
    // once its newline is split off, so input ends at column 14.
    EXPECT_EQ(vexa::test::raisedMessage([&] { Level::parseFile(levelFile); }),
              levelFile + ": Error in line 2: Malformed JSON at column 14: syntax error while parsing object separator - "
                          "unexpected end of input; expected ':'");
}

} // namespace
} // namespace game
