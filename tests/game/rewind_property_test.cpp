// The rewind promise over seeded random level scripts and schedules, the
// shipped level, and the small games that first showed it broken: after every
// stop of a schedule what a player sees equals a straight forward run over
// the surviving frames, told only the ship's side of each frame.
//
// SORLITH_REWIND_SCRIPTS=N plays N scripts (a schedule of each rewinding kind
// each) and prints the divergences counted by kind, with the shortest report
// of each kind; SORLITH_REWIND_FIRST=S starts at seed S.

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
constexpr std::size_t defaultScripts = 12;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t defaultScripts = 12;
#else
constexpr std::size_t defaultScripts = 120;
#endif
#else
constexpr std::size_t defaultScripts = 120;
#endif

std::size_t fromEnvironment(const char* name, std::size_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : otherwise;
}

constexpr double frame = 1.0 / 60;

// How many live entities show `sprite`.
std::size_t alive(const std::string& sprite) {
    std::size_t count = 0;
    for (const auto& record : world.entities)
        if (!record.entity.dead())
            if (const auto* display = record.get<ComplexDisplayComponent>())
                count += display->sprite.name == sprite ? 1 : 0;
    return count;
}

void putShip(platform::vec2 where) {
    editEntity(controls.player, [&](WorldEntity& record) { record.force<PositionComponent>().position = where; });
}

std::int32_t shipHp() {
    std::int32_t hp = -1;
    editEntity(controls.player, [&](WorldEntity& record) { hp = record.read<HealthComponent>().hp; });
    return hp;
}

const Pilot away = Pilot::still({20, 290});

// A saucer that puts still shots onto one spot, (300, 116) touches them.
const std::string stillShots = "generator s from res/entities/saucer.json\n"
                               "patch s {\"position\": [300, 100], \"velocity\": [0, 0], \"length\": 60}\n"
                               "generator a from res/entities/shot_aimed.json\n"
                               "patch a {\"rotation\": 0, \"velocity\": [0, 0], \"offset\": 0, \"interval\": 0.5, \"length\": 50}\n"
                               "bullets s a\npush section\nwait 0s 60s\nspawn 0s s\n";
constexpr platform::vec2 onTheShots{300, 116};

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
        for (ScheduleKind kind : rewindingKinds) {
            const Outcome outcome = checkSchedule(script.text(), Pilot::sweeping(seed),
                                                  RandomSchedule(seed * 5 + static_cast<int>(kind), kind));
            ASSERT_FALSE(outcome.divergence) << "seed " << seed << ", " << scheduleName(kind) << " schedule\n"
                                             << outcome.divergence->report;
        }
    }
}

// Without rewinds the two runs play the same frames: any difference would be
// state that outlives a reset, or a frame that depends on more than what the
// straight run is told.
TEST(RewindPromise, ForwardRunsAgreeWithTheStraightRun) {
    for (std::uint64_t seed = 1; seed <= defaultScripts; ++seed) {
        const Outcome outcome = checkSchedule(RandomScript(seed).text(), Pilot::sweeping(seed),
                                              RandomSchedule(seed, ScheduleKind::forwardOnly));
        ASSERT_FALSE(outcome.divergence) << "seed " << seed << "\n" << outcome.divergence->report;
    }
}

// A game that makes more than the harness is made for (a saucer putting a
// still shot of ten seconds in every frame) is played until its work is
// spent, counts as played, and leaves nothing for a later schedule that
// shares its budget.
TEST(RewindPromise, AGameBeyondTheHarnessIsCutShortOnceItsWorkIsSpent) {
    const Game game("generator s from res/entities/saucer.json\n"
                    "patch s {\"position\": [300, 100], \"velocity\": [0, 0], \"length\": 100}\n"
                    "generator a from res/entities/shot_aimed.json\n"
                    "patch a {\"velocity\": [0, 0], \"offset\": 0, \"interval\": 0, \"length\": 10}\n"
                    "bullets s a\npush section\nspawn 0s s\n");
    const auto schedule = [] { return Segments({Segment::controlled(3000, 1.0f / 60, false)}); };
    Budget budget;
    const Outcome first = checkSchedule(game, away, schedule(), &budget);
    EXPECT_TRUE(first.tooBig);
    EXPECT_FALSE(first.divergence);
    EXPECT_LT(first.frames, 3000u);
    // It stops in the frame that spends the budget.
    EXPECT_GT(first.work, workBound);
    EXPECT_LT(first.work, workBound + 5000);
    const Outcome second = checkSchedule(game, away, schedule(), &budget);
    EXPECT_TRUE(second.tooBig);
    EXPECT_EQ(second.frames, 0u);
}

// The shipped level through its first section's end and into the second,
// and its boss section alone, under the controls and under set speeds.
TEST(RewindPromise, HoldsOnTheShippedLevelAndItsBoss) {
    struct Case {
        const char* name;
        Game game;
        std::vector<Segment> segments;
    };
    const float tick = 1.0f / 60;
    const Case cases[] = {
        {"the first section ends while the controls rewind and ease", shippedLevel(),
         {Segment::controlled(1500, tick, false), Segment::controlled(90, tick, true),
          Segment::controlled(240, tick, false, 4), Segment::controlled(120, tick, true),
          Segment::controlled(600, tick, false, 0, 4), Segment::controlled(300, tick, false, 0, 0),
          Segment::controlled(200, tick, true)}},
        {"the boss at set speeds, standing and rewinding", bossSection(),
         {Segment::to(6, 3 * frame), Segment::standing(5), Segment::to(4.5, 2 * frame), Segment::to(9, frame / 2),
          Segment::standing(3), Segment::to(8.2, frame), Segment::to(12, 1.5 * frame)}},
        {"the boss under the controls", bossSection(),
         {Segment::controlled(400, tick, false, 2), Segment::controlled(100, tick, true),
          Segment::controlled(300, tick, false, 0, 2), Segment::controlled(150, tick, true),
          Segment::controlled(200, tick / 2, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = checkSchedule(c.game, Pilot::sweeping(7), Segments(c.segments));
        EXPECT_FALSE(outcome.tooBig || outcome.lost);
        EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
    }
}

// The ship sits on a shot for one backward frame, so a shot is hit while
// the clock runs backwards.
TEST(RewindPromise, AHitDuringARewindLeavesNoShotAliveForGood) {
    Stops stops;
    std::vector<Frame> frames;
    {
        Play play(stillShots, away);
        playSegment(play, Segment::to(2, frame));
        markStop(play, stops);
        putShip(onTheShots);
        play.travel(2 - frame);
        putShip(away.start);
        for (double stop : {1.2, 2.5, 1.9, 12.0}) {
            playSegment(play, Segment::to(stop, frame));
            markStop(play, stops);
        }
        frames = play.frames;
    }
    const auto divergence = compareStops(stillShots, stops, frames);
    EXPECT_FALSE(divergence) << divergence->report;
    EXPECT_EQ(stops.shots.back().live.size(), 1 + 23u) << "the saucer and a shot each half second live at 12 s";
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
            for (int k = 1; k < 200 && probe.app.level.sections[0].index < 2; ++k)
                probe.travel(k * frame);
            ASSERT_EQ(probe.app.level.sections[0].index, 2);
            spawnFrame = world.now();
        }
        std::vector<Segment> legs = {Segment::to(spawnFrame, frame)};
        if (c.rewindAfter > 0)
            legs.push_back(Segment::to(spawnFrame + c.rewindAfter, frame));
        for (double leg : {spawnFrame - frame, spawnFrame + c.checkAfter, spawnFrame + c.checkAfter + 12})
            legs.push_back(Segment::to(leg, frame));
        const Outcome outcome = checkSchedule(script, away, Segments(legs));
        EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
        {
            Play straight(script, away);
            playSegment(straight, Segment::to(spawnFrame + c.checkAfter, frame));
            EXPECT_EQ(alive("ufo"), 1u);
            EXPECT_EQ(alive("bullet"), 2u);
        }
    }
}

// The one event of the section finishes when the spawned saucer dies; running
// back over the event's firing must not complete the section.
TEST(RewindPromise, ARewindDoesNotCompleteASection) {
    const std::string script = "generator s from res/entities/saucer.json\npush section\nspawn 0.5s s {\"offset\": 0.5}\n";
    const Outcome outcome =
        checkSchedule(script, away, Segments({Segment::to(2, frame), Segment::to(0.8, frame), Segment::to(1.5, frame)}));
    EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
    Play straight(script, away);
    playSegment(straight, Segment::to(1.5, frame));
    EXPECT_EQ(alive("ufo"), 1u);
    EXPECT_EQ(straight.app.level.index, 0);
}

// Small games that the random property found, each with the schedule that
// breaks it: stretches of seconds (negative: backwards) in equal frames.
TEST(RewindPromise, HoldsInTheSmallGamesFoundByTheProperty) {
    const std::string saucer = "generator s from res/entities/saucer.json\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<FixedSchedule::Stretch> stretches;
        bool fires;  // the ship holds the fire key at (100, 136)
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
        {"a toast fired after its end by a backward frame is over at once",
         "push section\nwait 3s 2s\ntoast 500ms 1s boss_label\nwait 1s 1s\ntoast 500ms 3s boss_label\n",
         {{2, 1}, {-1.875, 15}, {4, 16}, {0, 2}, {-1, 4}, {2, 4}}, true},
        {"saucers that show the torpedo's sprite are not the ship's torpedoes",
         saucer + "patch s {\"sprite\": \"torpedo\"}\npush section\nspawn 0s s\nspawn 1s s\nspawn 2s s\n",
         {{0.5, 1}, {0.5, 1}, {0, 3}, {1, 1}, {-0.5, 1}, {4, 16}, {-1, 4}, {2, 4}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = checkSchedule(Game(c.script), Pilot::still({100, 136}, c.fires), FixedSchedule(c.stretches));
        EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
    }
}

// ---------------------------------------------------------------------------
// Games where a frame whose clock lands back on, or stands at, a clock must
// do what the frame at that clock does: complete a section, deal a hit once.

// A section whose wait ends exactly where a backward frame lands: that frame
// stands for the frame at the wait's end, which completes the section.
TEST(RewindPromiseAtOneClock, ABackwardFrameToTheEndOfASectionCompletesIt) {
    const std::string script = "generator s from res/entities/saucer.json\n"
                               "push section\nwait 0s 1005ms\npush section\nspawn 0s s\n";
    std::vector<Segment> onTheClock;
    for (int k = 1; k <= 62; ++k)
        onTheClock.push_back(Segment::to(k / 60.0, 1));
    onTheClock.push_back(Segment::to(1.0216666666666665, 1));
    onTheClock.push_back(Segment::to(3.5, frame));
    struct Case {
        const char* name;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"frames on k/60, then one backward frame to the wait's end", onTheClock},
        {"one forward frame past the wait's end, then one back", {Segment::to(0.5, 0.5), Segment::to(2, 1.5),
                                                                  Segment::to(1.5, 0.5), Segment::to(3.5, frame)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = checkSchedule(script, away, Segments(c.segments));
        EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
    }
}

// A saucer that puts a still shot at (300, 116) every 0.9 s, the first at 0.9 s.
const std::string aStillShot = "generator s from res/entities/saucer.json\n"
                               "patch s {\"position\": [300, 100], \"velocity\": [0, 0], \"length\": 60}\n"
                               "generator a from res/entities/shot_aimed.json\n"
                               "patch a {\"rotation\": 0, \"velocity\": [0, 0], \"offset\": 0, \"interval\": 0.9, \"length\": 50}\n"
                               "bullets s a\npush section\nwait 0s 60s\nspawn 0s s\n";

// While the clock stands a touching pair deals its damage once: the ship is
// put on a still shot and the clock stands for three frames.
TEST(RewindPromiseAtOneClock, TheShipOnAShotIsHitOnceWhileTheClockStands) {
    Stops stops;
    std::vector<Frame> frames;
    {
        Play play(aStillShot, away);
        playSegment(play, Segment::to(1.2, frame));
        markStop(play, stops);
        putShip(onTheShots);
        playSegment(play, Segment::standing(3));
        markStop(play, stops);
        frames = play.frames;
    }
    const auto divergence = compareStops(aStillShot, stops, frames);
    EXPECT_FALSE(divergence) << divergence->report;
}

// The same with the real controls: four presses of the speed-down key let the
// clock run down until it no longer moves; the ship then walks onto the shot
// and stays there.
TEST(RewindPromiseAtOneClock, TheShipOnAShotOnceTheSpeedKeysStoppedTheClock) {
    constexpr std::size_t walkFrom = 700, walkFrames = 18;
    Pilot walker = Pilot::still({300, 150});
    walker.keys = [](std::size_t n) {
        Held held;
        held.up = n >= walkFrom && n < walkFrom + walkFrames;
        return held;
    };
    const float tick = 1.0f / 60;
    const Outcome outcome = checkSchedule(
        aStillShot, walker,
        Segments({Segment::controlled(60, tick, false), Segment::controlled(60, tick, false, 0, 4),
                  Segment::controlled(580, tick, false), Segment::controlled(static_cast<int>(walkFrames) + 6, tick, false)}));
    EXPECT_FALSE(outcome.divergence) << outcome.divergence->report;
}

// Held on a shot, the ship is hit no more often while the clock runs back at
// speed 2 than while it runs forwards at speed 2.
TEST(RewindPromiseAtOneClock, HitsComeNoMoreOftenWhileTheClockRunsBack) {
    auto hitFrames = [](double direction) {
        Play play(stillShots, away);
        playSegment(play, Segment::to(5, frame));
        putShip(onTheShots);
        editEntity(controls.player, [](WorldEntity& record) { record.force<HealthComponent>().hp = 1000; });
        int hits = 0;
        for (int k = 1; k <= 60; ++k) {
            const std::int32_t before = shipHp();
            play.travel(5 + direction * k * 2 * frame);
            hits += shipHp() < before ? 1 : 0;
        }
        return hits;
    };
    const int forwards = hitFrames(1), backwards = hitFrames(-1);
    EXPECT_GT(forwards, 0);
    EXPECT_LE(backwards, forwards);
}

} // namespace
} // namespace game
