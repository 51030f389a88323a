// The rewind promise over seeded random level scripts and schedules, and the
// small games that first showed it broken: after every stop of a schedule the
// live entities but the player, the section and the clean-up request equal a
// straight forward run over the surviving frames, and no clean-up starts
// while the clock runs backwards.
//
// SORLITH_REWIND_SCRIPTS=N plays N scripts (three schedules each) and prints
// the divergences counted by kind, with the shortest report of each kind;
// SORLITH_REWIND_FIRST=S starts at seed S.

#include "support/rewindplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

using namespace testsupport::rewind;

// Fewer under the sanitizers, which run every frame many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t defaultScripts = 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t defaultScripts = 20;
#else
constexpr std::size_t defaultScripts = 200;
#endif
#else
constexpr std::size_t defaultScripts = 200;
#endif

std::size_t fromEnvironment(const char* name, std::size_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : otherwise;
}

constexpr double frame = 1.0 / 60;

// Plays `legs` (stops reached in frames of 1/60 s) and checks every stop.
std::optional<Divergence> playLegs(const std::string& script, const Player& player, const std::vector<double>& legs) {
    Stops stops;
    std::vector<double> played;
    std::optional<std::size_t> cleaned;
    {
        Play play(script, player);
        for (double stop : legs) {
            playSegment(play, {stop, frame});
            markStop(play, stops);
        }
        played = play.played;
        cleaned = play.cleanedWhileRewinding;
    }
    return compareStops(script, player, stops, played, cleaned);
}

// How many live entities show `sprite`.
std::size_t alive(const std::string& sprite) {
    std::size_t count = 0;
    for (const auto& record : world.entities)
        if (!record.entity.dead())
            if (const auto* display = record.get<ComplexDisplayComponent>())
                count += display->sprite.name == sprite ? 1 : 0;
    return count;
}

const Player away = Player::still({20, 290});

TEST(RewindPromise, HoldsOverRandomScriptsAndSchedules) {
    const std::size_t first = fromEnvironment("SORLITH_REWIND_FIRST", 1);
    const std::size_t scripts = fromEnvironment("SORLITH_REWIND_SCRIPTS", 0);
    if (scripts > 0) {
        const Tally tally = tallyScripts(first, scripts);
        std::cout << tally.summary();
        for (const auto& [kind, report] : tally.shortest)
            std::cout << "--- shortest report of " << kindName(kind) << "\n" << report;
        EXPECT_EQ(tally.diverged, 0u);
        return;
    }
    for (std::uint64_t seed = first; seed < first + defaultScripts; ++seed) {
        const RandomScript script(seed);
        for (ScheduleKind kind : {ScheduleKind::backAndForth, ScheduleKind::longRewinds, ScheduleKind::manyReversals}) {
            const Outcome outcome = checkSchedule(script.text(), Player::lissajous(seed),
                                                  RandomSchedule(seed * 3 + static_cast<int>(kind), kind));
            ASSERT_FALSE(outcome.divergence) << "seed " << seed << ", " << scheduleName(kind) << " schedule\n"
                                             << outcome.divergence->report;
        }
    }
}

// Without rewinds the two runs play the same frames: any difference would be
// state that outlives a reset, or a frame that depends on more than its clocks.
TEST(RewindPromise, ForwardRunsAgreeWithTheStraightRun) {
    for (std::uint64_t seed = 1; seed <= defaultScripts; ++seed) {
        const Outcome outcome = checkSchedule(RandomScript(seed).text(), Player::lissajous(seed),
                                              RandomSchedule(seed, ScheduleKind::forwardOnly));
        ASSERT_FALSE(outcome.divergence) << "seed " << seed << "\n" << outcome.divergence->report;
    }
}

// A saucer fires still shots onto one spot; the player sits on that spot for
// one backward frame, so a shot is hit while the clock runs backwards.
TEST(RewindPromise, AHitDuringARewindLeavesNoShotAliveForGood) {
    const std::string script = "generator s from res/entities/saucer.json\n"
                               "patch s {\"position\": [300, 100], \"velocity\": [0, 0], \"length\": 20}\n"
                               "generator a from res/entities/shot_aimed.json\n"
                               "patch a {\"rotation\": 0, \"velocity\": [0, 0], \"offset\": 0, \"interval\": 0.5, \"length\": 5}\n"
                               "bullets s a\npush section\nwait 0s 60s\nspawn 0s s\n";
    Stops stops;
    std::vector<double> played;
    std::optional<std::size_t> cleaned;
    {
        Play play(script, away);
        playSegment(play, {2, frame});
        markStop(play, stops);
        play.player = Player::still({300, 116});
        play.frame(2 - frame);
        play.player = away;
        for (double stop : {1.2, 2.5, 1.9, 12.0}) {
            playSegment(play, {stop, frame});
            markStop(play, stops);
        }
        played = play.played;
        cleaned = play.cleanedWhileRewinding;
    }
    const auto divergence = compareStops(script, away, stops, played, cleaned);
    EXPECT_FALSE(divergence) << divergence->report;
    EXPECT_EQ(stops.shots.back().live.size(), 1u) << "the saucer alone lives at 12 s";
}

// A spawn event puts its entity's life record and the first shot trigger of
// its chain; un-firing the event must take both back, whether the clock turns
// in the very next frame or, with an offset, before the life has begun.
TEST(RewindPromise, ASpawnRewoundBeforeItsLifeBeganComesBackOnce) {
    struct Case {
        const char* name;
        const char* spawnJson;
        double shotOffset;    // the child's delay before its first shot
        double rewindAfter;   // seconds after the spawn frame at which the clock turns back
        double checkAfter;    // seconds after the spawn frame of the first check: two shots are out
    };
    const Case cases[] = {
        {"in the frame right after the spawn", "", 0, 0, 1.1},
        {"half a second after, with an offset", " {\"offset\": 1}", 1, 0.5, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = "generator s from res/entities/saucer.json\n"
                                   "patch s {\"position\": [300, 100], \"velocity\": [0, 0], \"length\": 9}\n"
                                   "generator a from res/entities/shot_aimed.json\n"
                                   "patch a {\"rotation\": 0, \"velocity\": [-40, 0], \"offset\": " +
                                   number(c.shotOffset) +
                                   ", \"interval\": 0.5}\n"
                                   "bullets s a\npush section\nwait 0s 60s\nspawn 1s s" +
                                   c.spawnJson + "\n";
        // The clock of the frame that fires the spawn (after the wait, the second event).
        double spawnFrame = 0;
        {
            Play probe(script, away);
            for (int k = 1; k < 200 && probe.level.sections[0].index < 2; ++k)
                probe.frame(k * frame);
            ASSERT_EQ(probe.level.sections[0].index, 2);
            spawnFrame = world.now();
        }
        std::vector<double> legs = {spawnFrame};
        if (c.rewindAfter > 0)
            legs.push_back(spawnFrame + c.rewindAfter);
        for (double leg : {spawnFrame - frame, spawnFrame + c.checkAfter, spawnFrame + c.checkAfter + 12})
            legs.push_back(leg);
        const auto divergence = playLegs(script, away, legs);
        EXPECT_FALSE(divergence) << divergence->report;
        {
            Play straight(script, away);
            playSegment(straight, {spawnFrame + c.checkAfter, frame});
            EXPECT_EQ(alive("ufo"), 1u);
            EXPECT_EQ(alive("bullet"), 2u);
        }
    }
}

// The one event of the section finishes when the spawned saucer dies; running
// back over the event's firing must not complete the section.
TEST(RewindPromise, ARewindDoesNotCompleteASection) {
    const std::string script = "generator s from res/entities/saucer.json\npush section\nspawn 0.5s s {\"offset\": 0.5}\n";
    const auto divergence = playLegs(script, away, {2, 0.8, 1.5});
    EXPECT_FALSE(divergence) << divergence->report;
    Play straight(script, away);
    playSegment(straight, {1.5, frame});
    EXPECT_EQ(alive("ufo"), 1u);
    EXPECT_EQ(straight.level.index, 0);
}

// Small games that the random property found, each with the schedule that
// breaks it: stretches of seconds (negative: backwards) in equal frames.
TEST(RewindPromise, HoldsInTheSmallGamesFoundByTheProperty) {
    const std::string saucer = "generator s from res/entities/saucer.json\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<FixedSchedule::Stretch> stretches;
        bool fires;  // the player fires every quarter second from (100, 136)
    };
    const Case cases[] = {
        {"a torpedo passed backwards comes back beside the one fired anew", "", {{0.5, 1}, {-0.25, 1}, {0.25, 1}}, true},
        {"a stop between a spawn's time and the frame that fired it", saucer + "push section\nspawn 0.5s s\n",
         {{0.63, 9}, {-0.03, 1}, {1, 10}}, false},
        {"a section's clock started by a frame that a rewind took back", saucer + "push section\nspawn 0.5s s\n",
         {{0.53, 1}, {-0.02, 1}, {1, 60}}, false},
        {"a shot unstarted by a rewind completes its section",
         saucer + "generator a from res/entities/shot_fan.json\nbullets s a\npush section\nspawn 0s s\n",
         {{2.5, 150}, {-0.2, 12}}, false},
        {"a life and its first shot due at one clock, both started by a frame a rewind replaces",
         saucer + "generator a from res/entities/orb_fan.json\npatch a {\"offset\": 0.8, \"interval\": 0}\n"
                  "bullets s a\npush section\nspawn 0s s {\"offset\": 0.8}\n",
         {{0.5, 1}, {0.5, 1}, {1, 1}, {-0.5, 1}, {0.25, 1}}, false},
        {"a kill taken back by a rewind leaves its section completed",
         saucer + "patch s {\"position\": [200, 152], \"velocity\": [0, 0]}\npush section\nspawn 0s s\n",
         {{1, 60}, {-0.5, 30}, {1, 60}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = Player::still({100, 136});
        player.firePeriod = c.fires ? 0.25 : std::numeric_limits<double>::infinity();
        const Outcome outcome = checkSchedule(Game(c.script), player, FixedSchedule(c.stretches));
        EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
    }
}

} // namespace
} // namespace game
