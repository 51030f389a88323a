#pragma once

// The rewind promise as a property: after any schedule of forward and
// backward frames, every entity but the player equals what a straight forward
// run over the surviving frames gives, and no history clean-up starts while
// the clock runs backwards.
//
// Header-only: the game's tests and its fuzz targets (which link the game
// library alone) share it. The world is process-wide, so one `Play` exists at
// a time; making one resets the shared state.

#include "app.h"
#include "crunch/crunch.h"
#include "game/components.h"
#include "game/level.h"
#include "game/playfield.h"
#include "game/sharedstate.h"
#include "game/systems/collision.h"
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace game::testsupport::rewind {

// splitmix64: the same numbers on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <class T>
    const T& pick(const std::vector<T>& from) { return from[static_cast<std::size_t>(below(static_cast<int>(from.size())))]; }

private:
    std::uint64_t _state;
};

// ---------------------------------------------------------------------------
// Scripts

// Numbers as a script writes them: a few decimals, so that a report reads well.
inline std::string number(double value, double grain = 0.01) {
    std::ostringstream out;
    out << std::round(value / grain) * grain;
    return out.str();
}

inline std::string seconds(double value) { return number(value) + "s"; }

// A seeded small level script over the shipped builder files: 1-3 sections,
// a few generators with patches, acyclic shot nesting of depth up to 3, spawns,
// waits and the odd toast. Shot counts stay small: a parent fires few
// children, short intervals only for short-lived shots, and deeper shots fire
// slowly, so the entity table stays well under 20000 over a schedule.
class RandomScript {
public:
    explicit RandomScript(std::uint64_t seed) : _random(seed) { write(); }

    const std::string& text() const { return _text; }

private:
    struct Shot {
        std::string name;
        int depth = 1;        // 1: fired by a parent; deeper: fired by a shot
        bool fired = false;   // some builder fires it
        bool fires = false;   // it fires shots of its own
        bool fast = false;    // interval 0: fires once per forward frame
    };

    void write() {
        static const std::vector<std::string> parentFiles = {"saucer", "saucer", "saucer_green", "saucer_red", "boss"};
        static const std::vector<std::string> shotFiles = {"shot_aimed", "shot_fan", "orb_fan", "needle_aimed",
                                                           "laser"};
        const int parents = 1 + _random.below(3);
        const int shots = _random.chance(0.2) ? 0 : 1 + _random.below(3);
        std::vector<std::string> parentNames;
        for (int i = 0; i < parents; ++i) {
            const std::string name = "p" + std::to_string(i);
            std::string file = _random.pick(parentFiles);
            if (file == "boss" && _random.chance(0.7))
                file = "saucer";
            line("generator " + name + " from res/entities/" + file + ".json");
            if (_random.chance(0.7))
                line("patch " + name + " " + parentPatch());
            parentNames.push_back(name);
        }
        std::vector<Shot> shotList;
        for (int i = 0; i < shots; ++i) {
            shotList.push_back({"s" + std::to_string(i)});
            line("generator " + shotList.back().name + " from res/entities/" + _random.pick(shotFiles) + ".json");
        }
        // Shot i may fire shot j only for j > i: no cycles, and the depth follows the order.
        for (std::size_t i = 0; i < shotList.size(); ++i) {
            for (std::size_t j = i + 1; j < shotList.size(); ++j) {
                if (shotList[i].depth < 3 && _random.chance(0.35)) {
                    line("bullets " + shotList[i].name + " " + shotList[j].name);
                    shotList[j].depth = std::max(shotList[j].depth, shotList[i].depth + 1);
                    shotList[j].fired = shotList[i].fires = true;
                }
            }
        }
        for (auto& shot : shotList) {
            shot.fast = shot.depth == 1 && !shot.fires && _random.chance(0.15);
            line("patch " + shot.name + " " + shotPatch(shot));
            if (!shot.fired || (shot.depth == 1 && _random.chance(0.3)))
                line("bullets " + _random.pick(parentNames) + " " + shot.name);
        }

        const int sections = 1 + _random.below(3);
        for (int s = 0; s < sections; ++s) {
            line("push section");
            const int spawns = 1 + _random.below(3);
            for (int i = 0; i < spawns; ++i) {
                std::string statement = "spawn " + seconds(_random.chance(0.2) ? 0 : _random.uniform(0, 3)) + " " +
                                        _random.pick(parentNames);
                if (_random.chance(0.5))
                    statement += " " + spawnPatch();
                line(statement);
            }
            if (_random.chance(0.7))
                line("wait " + seconds(_random.uniform(0, 2)) + " " + seconds(_random.uniform(0.3, 4)));
            if (s == sections - 1 && _random.chance(0.12))
                line("toast " + seconds(_random.uniform(0, 2)) + " " + seconds(_random.uniform(0.5, 3)) +
                     (_random.chance(0.5) ? " boss_label" : " ufo"));
        }
    }

    std::string vector(double x, double y) { return "[" + number(x) + ", " + number(y) + "]"; }

    std::string parentPatch() {
        std::vector<std::string> members;
        if (_random.chance(0.6))
            members.push_back("\"position\": " + vector(_random.uniform(-20, playField.x + 40), _random.uniform(-20, playField.y + 20)));
        if (_random.chance(0.5))
            members.push_back("\"velocity\": " + vector(_random.uniform(-90, 30), _random.uniform(-40, 40)));
        if (_random.chance(0.5))
            members.push_back("\"length\": " + number(_random.uniform(0.5, 8)));
        if (_random.chance(0.3))
            members.push_back("\"hp\": " + std::to_string(1 + _random.below(4)));
        if (_random.chance(0.2))
            members.push_back("\"rotation\": " + number(_random.uniform(-3.14, 3.14)));
        if (_random.chance(0.3))
            members.push_back("\"offset\": " + number(_random.uniform(0, 1)));
        return object(members);
    }

    std::string shotPatch(const Shot& shot) {
        std::vector<std::string> members;
        // The first death of any shot of an event ends every chain of that
        // event, so shots live short and deeper ones fire slowly.
        const double length = shot.fast ? _random.uniform(0.05, 0.25) : _random.uniform(0.2, shot.depth == 1 ? 3 : 1.5);
        members.push_back("\"length\": " + number(length));
        if (shot.fast)
            members.push_back("\"interval\": 0");
        else if (shot.depth > 1 || _random.chance(0.7))
            members.push_back("\"interval\": " + number(_random.uniform(shot.depth == 1 ? 0.4 : 0.7, 1.6)));
        if (_random.chance(0.5))
            members.push_back("\"offset\": " + number(_random.uniform(0, 1)));
        if (_random.chance(0.5))
            members.push_back("\"velocity\": " + vector(_random.uniform(-120, 120), _random.uniform(-60, 60)));
        if (_random.chance(0.2))
            members.push_back("\"hp\": " + std::to_string(1 + _random.below(2)));
        if (_random.chance(0.25))
            members.push_back("\"rotation\": " + number(_random.uniform(-3.14, 3.14)));
        return object(members);
    }

    std::string spawnPatch() {
        std::vector<std::string> members;
        if (_random.chance(0.6))
            members.push_back("\"offset\": " + number(_random.chance(0.3) ? 0 : _random.uniform(0, 1.5)));
        if (_random.chance(0.5))
            members.push_back("\"position\": " + vector(_random.uniform(0, playField.x + 30), _random.uniform(0, playField.y)));
        if (_random.chance(0.2))
            members.push_back("\"length\": " + number(_random.uniform(0.5, 6)));
        return object(members);
    }

    static std::string object(const std::vector<std::string>& members) {
        std::string text = "{";
        for (std::size_t i = 0; i < members.size(); ++i)
            text += (i ? ", " : "") + members[i];
        return text + "}";
    }

    void line(const std::string& text) { _text += text + "\n"; }

    Random _random;
    std::string _text;
};

// ---------------------------------------------------------------------------
// The player

// Where the player is at each clock and when it fires. The player's health is
// outside the history: it is made whole at every frame, or a hit taken while
// rewinding would change what later shots do to it and to themselves.
struct Player {
    std::function<platform::vec2(double clock)> at;
    // Seconds between two torpedoes; infinity: it never fires.
    double firePeriod = 0.25;
    bool restoreHealth = true;

    // A Lissajous path inside the play field, chosen by `seed`.
    static Player lissajous(std::uint64_t seed) {
        Random random(seed ^ 0x5EED);
        const double a = random.uniform(0.5, 2), b = random.uniform(0.7, 2.5), phase = random.uniform(0, 6.28);
        static const std::vector<double> periods = {0.25, 0.2, 0.5, 1.0 / 3};
        Player player;
        player.firePeriod = random.pick(periods);
        player.at = [a, b, phase](double c) {
            return platform::vec2{static_cast<float>(playField.x / 2 + 170 * std::sin(a * c + phase)),
                                  static_cast<float>(playField.y / 2 + 130 * std::sin(b * c))};
        };
        return player;
    }

    // Standing still at `where`, never firing.
    static Player still(platform::vec2 where) {
        Player player;
        player.firePeriod = std::numeric_limits<double>::infinity();
        player.at = [where](double) { return where; };
        return player;
    }

    // Whether a multiple of the fire period lies in (prev, c].
    bool fires(double prev, double c) const {
        return std::isfinite(firePeriod) && std::floor(c / firePeriod) > std::floor(prev / firePeriod);
    }
};

// ---------------------------------------------------------------------------
// What is compared

struct LiveEntity {
    std::string sprite;
    float x = 0, y = 0;
    std::int32_t hp = INT32_MIN;  // INT32_MIN without a Health component
    float rotation = 0;

    // Exact equality, with every NaN equal to every other and -0 to 0.
    static std::uint32_t bits(float value) {
        if (std::isnan(value))
            return 0x7FC00000u;
        return std::bit_cast<std::uint32_t>(value == 0 ? 0.0f : value);
    }
    auto key() const { return std::make_tuple(sprite, bits(x), bits(y), hp, bits(rotation)); }
    bool operator==(const LiveEntity& other) const { return key() == other.key(); }
    bool operator<(const LiveEntity& other) const { return key() < other.key(); }
};

inline std::ostream& operator<<(std::ostream& out, const LiveEntity& e) {
    out << std::setprecision(9) << e.sprite << " at (" << e.x << ", " << e.y << ") hp ";
    if (e.hp == INT32_MIN)
        out << "-";
    else
        out << e.hp;
    return out << " rotation " << e.rotation;
}

struct Snapshot {
    double clock = 0;
    std::vector<LiveEntity> live;  // sorted, the player left out
    std::int32_t section = 0;
    bool cleaning = false;
    std::size_t table = 0;
};

inline Snapshot snapshot(const Level& level) {
    Snapshot shot;
    shot.clock = world.now();
    shot.section = level.index;
    shot.cleaning = world.cleaning();
    shot.table = world.entities.size();
    for (const auto& record : world.entities) {
        if (record.entity.dead() || record.entity.id == controls.player.id)
            continue;
        LiveEntity e;
        if (const auto* display = record.get<ComplexDisplayComponent>()) {
            e.sprite = display->sprite.name;
            e.rotation = display->rotation;
        } else if (const auto* plain = record.get<DisplayComponent>()) {
            e.sprite = plain->sprite.name;
        }
        if (const auto* position = record.get<PositionComponent>()) {
            e.x = position->position.x;
            e.y = position->position.y;
        }
        if (const auto* health = record.get<HealthComponent>())
            e.hp = health->hp;
        shot.live.push_back(std::move(e));
    }
    std::sort(shot.live.begin(), shot.live.end());
    return shot;
}

// Kinds of divergence, for the counts.
enum class Kind {
    extraLive,             // alive in the rewinding run, not in the straight one (a dead flag or a duplicate)
    missingLive,           // alive in the straight run, not in the rewinding one
    position,              // the same sprite alive in both, elsewhere (or turned)
    hp,                    // the same sprite at the same place, other hit points
    section,               // the level's section index
    cleaning,              // the runs disagree on a pending clean-up
    cleaningWhileRewinding,
    count
};

inline const char* kindName(Kind kind) {
    static const char* names[] = {"extra live entity", "missing live entity", "position", "hp",
                                  "section differs", "cleaning differs", "cleaning during rewind"};
    return names[static_cast<int>(kind)];
}

// What differs between the rewinding run (`got`) and the straight run
// (`want`): each kind at most once, in the order of `Kind`.
inline std::vector<Kind> differences(const Snapshot& got, const Snapshot& want) {
    std::vector<Kind> kinds;
    std::vector<LiveEntity> onlyGot, onlyWant;
    std::set_difference(got.live.begin(), got.live.end(), want.live.begin(), want.live.end(), std::back_inserter(onlyGot));
    std::set_difference(want.live.begin(), want.live.end(), got.live.begin(), got.live.end(), std::back_inserter(onlyWant));
    bool position = false, hp = false;
    // Pairs of one sprite: same place means other hit points, else it moved.
    for (auto g = onlyGot.begin(); g != onlyGot.end();) {
        auto same = std::find_if(onlyWant.begin(), onlyWant.end(), [&](const LiveEntity& w) {
            return w.sprite == g->sprite && LiveEntity::bits(w.x) == LiveEntity::bits(g->x) &&
                   LiveEntity::bits(w.y) == LiveEntity::bits(g->y);
        });
        if (same == onlyWant.end())
            same = std::find_if(onlyWant.begin(), onlyWant.end(), [&](const LiveEntity& w) { return w.sprite == g->sprite; });
        if (same == onlyWant.end()) {
            ++g;
            continue;
        }
        (LiveEntity::bits(same->x) == LiveEntity::bits(g->x) && LiveEntity::bits(same->y) == LiveEntity::bits(g->y) &&
                 LiveEntity::bits(same->rotation) == LiveEntity::bits(g->rotation)
             ? hp
             : position) = true;
        onlyWant.erase(same);
        g = onlyGot.erase(g);
    }
    if (!onlyGot.empty())
        kinds.push_back(Kind::extraLive);
    if (!onlyWant.empty())
        kinds.push_back(Kind::missingLive);
    if (position)
        kinds.push_back(Kind::position);
    if (hp)
        kinds.push_back(Kind::hp);
    if (got.section != want.section)
        kinds.push_back(Kind::section);
    if (got.cleaning != want.cleaning)
        kinds.push_back(Kind::cleaning);
    return kinds;
}

// ---------------------------------------------------------------------------
// A run

// The shipped atlas, read once: builder files and toasts name its images.
inline const crunch::Crunch& shippedAtlas(const std::string& path = "res/spritesheet.bin") {
    static const crunch::Crunch atlas = crunch::crunchFromCompact(platform::readFileBytes(path), false);
    return atlas;
}

// The dt that takes the clock from `old` exactly to `c` at speed ±1, if any.
inline std::optional<double> landingStep(double old, double c) {
    const double speed = c > old ? 1 : -1;
    double t = std::abs(c - old);
    for (int i = 0; i < 8; ++i) {
        const double reached = old + t * speed;
        if (reached == c)
            return t;
        t = (reached - c) * speed < 0 ? std::nextafter(t, std::numeric_limits<double>::infinity())
                                      : std::nextafter(t, 0.0);
    }
    return std::nullopt;
}

// What a game starts from: a level script, or any setup that makes the level
// on the fresh state (and may put entities of its own); `text` tells it in a report.
struct Game {
    std::string text;
    std::function<Level()> setup;

    Game(std::string script) : text(std::move(script)) {
        setup = [lines = Level::linesOf(text)] { return Level::parse(lines); };
    }
    Game(std::string description, std::function<Level()> makeLevel)
        : text(std::move(description)), setup(std::move(makeLevel)) {}
};

// One game on a fresh shared state: the player put, the game set up, and
// frames played as the promise defines them.
class Play {
public:
    Play(const Game& game, Player player) : player(std::move(player)) {
        resetSharedState(shippedAtlas());
        R.sprites = R.spritesheet.buildLookup(spriteNames, 0);
        controls.player = putPlayer();
        level = game.setup();
    }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;

    Player player;
    Level level;

    // Plays one frame to clock `c` (steps 1-5); false, and nothing done, when
    // the clock cannot land exactly on `c`. With `levelBackward` the level
    // sees the frame as the backward one it replays: a section completes only
    // as the clock runs forwards, so a straight run may not complete one in a
    // frame that the rewinding run reached backwards.
    bool frame(double c, bool levelBackward = false) {
        const double old = world.now();
        if (c == old)
            return false;
        const auto dt = landingStep(old, c);
        if (!dt)
            return false;
        // The straight run reaches `c` from the frame before it among the
        // surviving ones: a clock it cannot land on is no frame of the promise.
        double before = 0;
        for (double clock : _surviving)
            if (clock < c)
                before = clock;
        if (before != old && (c == before || !landingStep(before, c)))
            return false;
        const platform::vec2 at = player.at(c);
        const bool restore = player.restoreHealth;
        editEntity(controls.player, [&](WorldEntity& record) {
            record.force<PositionComponent>().position = at;
            if (restore) {
                auto& health = record.force<HealthComponent>();
                health.hp = health.maxHp;
                health.remainingInvulnerabilityTime = 0;
                health.remainingHealTime = 0;
            }
        });
        world.speed = c > old ? 1 : -1;
        const bool cleaningBefore = world.cleaning();
        const std::uint64_t wipesBefore = world.wipes();
        world.update(*dt);
        if (cleaningBefore && !world.cleaning())
            wiped = c;
        if (levelBackward)
            world.speed = -1;
        level.update();
        world.speed = c > old ? 1 : -1;
        const bool cleanedNow = c < old && world.wipes() != wipesBefore;
        _collisions.update(c - old);

        double prev = 0;
        for (double clock : _surviving)
            if (clock < c)
                prev = clock;
        if (player.fires(prev, c)) {
            controls.cooldown = 0;
            controls.shoot();
        }
        while (!_surviving.empty() && _surviving.back() >= c) {
            _surviving.pop_back();
            _survivingBackward.pop_back();
        }
        _surviving.push_back(c);
        _survivingBackward.push_back(c < old || levelBackward);
        played.push_back(c);
        if (cleanedNow && !cleanedWhileRewinding)
            cleanedWhileRewinding = played.size();
        return true;
    }

    // The clocks the present rests on, ascending, and whether each of those
    // frames ran backwards.
    const std::vector<double>& surviving() const { return _surviving; }
    const std::vector<bool>& survivingBackward() const { return _survivingBackward; }

    // Every frame played, in order.
    std::vector<double> played;
    // The clock of the last frame that wiped the history: a straight run
    // cannot reach what lies before it, so schedules stay after it.
    double wiped = -std::numeric_limits<double>::infinity();
    // How many frames were played up to the first backward frame whose level
    // update asked for a clean-up.
    std::optional<std::size_t> cleanedWhileRewinding;

private:
    CollisionSystem _collisions;
    std::vector<double> _surviving;
    std::vector<bool> _survivingBackward;
};

// ---------------------------------------------------------------------------
// Schedules

// `forwardOnly` never rewinds: the straight run must agree with it whatever
// the game does, which checks that a run depends on nothing but its frames.
enum class ScheduleKind { backAndForth, longRewinds, manyReversals, forwardOnly };

inline const char* scheduleName(ScheduleKind kind) {
    static const char* names[] = {"back and forth", "long rewinds", "many reversals", "forward only"};
    return names[static_cast<int>(kind)];
}

// A stretch of frames of one direction and step, the last landing on `stop`.
struct Segment {
    double stop;
    double step;
};

// Seeded segments, chosen as the run goes: some stops land on record starts
// of the world's history or on clocks an earlier frame rested on.
class RandomSchedule {
public:
    // `segments` 0: as many as the kind plays.
    RandomSchedule(std::uint64_t seed, ScheduleKind kind, int segments = 0) : _random(seed), _kind(kind) {
        _segments = segments > 0 ? segments
                    : kind == ScheduleKind::backAndForth ? 8
                    : kind == ScheduleKind::manyReversals ? 30
                                                          : 5;
    }

    static constexpr double maxClock = 14;

    std::optional<Segment> next(const Play& play) {
        if (_done >= _segments)
            return std::nullopt;
        const double now = world.now();
        const bool forward = _done++ % 2 == 0 || now <= 0.02 || _kind == ScheduleKind::forwardOnly;
        double reach = 0;
        switch (_kind) {
        case ScheduleKind::backAndForth: reach = forward ? _random.uniform(0.3, 2.5) : _random.uniform(0.1, 1.5); break;
        case ScheduleKind::longRewinds: reach = forward ? _random.uniform(2, 6) : now - _random.uniform(0.02, 0.3 * now); break;
        case ScheduleKind::manyReversals: reach = forward ? _random.uniform(0.02, 0.4) : _random.uniform(0.01, 0.3); break;
        case ScheduleKind::forwardOnly: reach = _random.uniform(0.3, 3); break;
        }
        double lo = forward ? now : std::max({now - reach, 0.0, play.wiped + 0.001});
        double hi = forward ? std::min(now + reach, maxClock) : now;
        if (!(hi > lo))
            return std::nullopt;
        double stop = forward ? hi : lo;
        const double roll = _random.uniform(0, 1);
        std::vector<double> candidates;
        if (roll < 0.3) {
            for (const auto& record : world.events())
                if (record.start > lo && record.start < hi && record.start > 0 && record.start != now)
                    candidates.push_back(record.start);
        } else if (roll < 0.5) {
            for (double clock : play.played)
                if (clock > lo && clock < hi && clock != now)
                    candidates.push_back(clock);
        }
        if (!candidates.empty())
            stop = _random.pick(candidates);
        else if (_random.chance(0.5))
            stop = _random.uniform(lo, hi);
        if (!(stop > 0) || !(stop > play.wiped) || stop == now)
            return std::nullopt;
        static const std::vector<double> steps = {1.0 / 60, 1.0 / 64, 1.0 / 30};
        const double step = _random.chance(0.25) ? _random.uniform(0.004, 0.1) : _random.pick(steps);
        return Segment{stop, step};
    }

private:
    Random _random;
    ScheduleKind _kind;
    int _segments = 0;
    int _done = 0;
};

// Stretches of seconds (negative: backwards) played in equal frames.
class FixedSchedule {
public:
    struct Stretch {
        double seconds;
        int frames;
    };
    explicit FixedSchedule(std::vector<Stretch> stretches) : _stretches(std::move(stretches)) {}

    std::optional<Segment> next(const Play& play) {
        while (_next < _stretches.size()) {
            const Stretch& stretch = _stretches[_next++];
            const double stop = world.now() + stretch.seconds;
            if (stretch.seconds != 0 && stretch.frames > 0 && stop > 0 && stop > play.wiped)
                return Segment{world.now() + stretch.seconds, std::abs(stretch.seconds) / stretch.frames};
        }
        return std::nullopt;
    }

private:
    std::vector<Stretch> _stretches;
    std::size_t _next = 0;
};

// Beyond this many entities a run is cut short: no level played for a few
// seconds makes as many.
inline constexpr std::size_t tableBound = 20000;

// Plays frames of `step` from the present towards `stop`, the last one on it;
// false when the table outgrew `tableBound` on the way.
inline bool playSegment(Play& play, Segment segment) {
    const double from = world.now();
    const double distance = std::abs(segment.stop - from);
    const double direction = segment.stop > from ? 1 : -1;
    const auto frames = static_cast<long>(std::ceil(distance / segment.step - 1e-9));
    for (long k = 1; k < frames; ++k) {
        play.frame(from + direction * static_cast<double>(k) * segment.step);
        if (world.entities.size() > tableBound)
            return false;
    }
    play.frame(segment.stop);
    return world.entities.size() <= tableBound;
}

// The frames of a run as stretches of one step: "0 -> 2 by 0.0166667, ...".
inline std::string describeFrames(const std::vector<double>& clocks) {
    std::ostringstream out;
    out << std::setprecision(17);
    double from = 0;
    std::size_t i = 0;
    while (i < clocks.size()) {
        const double step = clocks[i] - from;
        std::size_t j = i;
        while (j + 1 < clocks.size() && std::abs((clocks[j + 1] - clocks[j]) - step) < 1e-9)
            ++j;
        out << (i ? ", " : "") << from << " -> " << clocks[j];
        if (j > i)
            out << " by " << std::abs(step);
        out << " (" << (j - i + 1) << (j == i ? " frame)" : " frames)");
        from = clocks[j];
        i = j + 1;
    }
    return out.str();
}

// ---------------------------------------------------------------------------
// The property

struct Divergence {
    std::vector<Kind> kinds;
    std::string report;
};

// The straight forward run over `frames` on a fresh state, with snapshots
// after the frames whose counts are in `at`.
inline std::map<std::size_t, Snapshot> straightRun(const Game& game, const Player& player,
                                                   const std::vector<double>& frames,
                                                   const std::vector<bool>&,
                                                   const std::vector<std::size_t>& at) {
    std::map<std::size_t, Snapshot> shots;
    Play straight(game, player);
    std::size_t played = 0;
    for (std::size_t n : at) {
        for (; played < n; ++played)
            straight.frame(frames[played]);
        shots[n] = snapshot(straight.level);
    }
    return shots;
}

inline std::string describeSnapshots(const Snapshot& got, const Snapshot& want) {
    std::ostringstream out;
    out << std::setprecision(17) << "at clock " << got.clock << ": section " << got.section << " (straight run "
        << want.section << "), cleaning " << got.cleaning << " (straight run " << want.cleaning << "), table "
        << got.table << " (straight run " << want.table << ")\n";
    std::vector<LiveEntity> onlyGot, onlyWant;
    std::set_difference(got.live.begin(), got.live.end(), want.live.begin(), want.live.end(), std::back_inserter(onlyGot));
    std::set_difference(want.live.begin(), want.live.end(), got.live.begin(), got.live.end(), std::back_inserter(onlyWant));
    out << "alive only after the rewinds (" << onlyGot.size() << " of " << got.live.size() << "):\n";
    for (const auto& e : onlyGot)
        out << "  " << e << "\n";
    out << "alive only in the straight run (" << onlyWant.size() << " of " << want.live.size() << "):\n";
    for (const auto& e : onlyWant)
        out << "  " << e << "\n";
    return out.str();
}

// A finished rewinding run: a snapshot and the surviving frames at each stop.
struct Stops {
    std::vector<Snapshot> shots;
    std::vector<std::vector<double>> surviving;
    std::vector<std::vector<bool>> backward;
    std::vector<std::size_t> playedAt;  // frames played by each stop
};

inline void markStop(Play& play, Stops& stops) {
    stops.shots.push_back(snapshot(play.level));
    stops.surviving.push_back(play.surviving());
    stops.backward.push_back(play.survivingBackward());
    stops.playedAt.push_back(play.played.size());
}

// Compares every stop of a finished rewinding run with the straight run to
// it; the first divergence in schedule order, if any. One straight run
// answers every stop whose surviving frames are a prefix of its own.
inline std::optional<Divergence> compareStops(const Game& game, const Player& straightPlayer,
                                              const Stops& stops, const std::vector<double>& played,
                                              std::optional<std::size_t> cleanedWhileRewinding) {
    const std::size_t n = stops.shots.size();
    std::vector<std::optional<Snapshot>> want(n);
    auto prefixOf = [&](std::size_t a, std::size_t b) {
        const auto& x = stops.surviving[a];
        const auto& y = stops.surviving[b];
        return x.size() <= y.size() && std::equal(x.begin(), x.end(), y.begin()) &&
               std::equal(stops.backward[a].begin(), stops.backward[a].end(), stops.backward[b].begin());
    };
    auto report = [&](std::vector<Kind> kinds, std::size_t framesSoFar, const std::string& what) {
        std::ostringstream out;
        out << "rewind promise broken: " << what << "\n--- script\n" << game.text << "--- frames played\n"
            << describeFrames({played.begin(), played.begin() + static_cast<std::ptrdiff_t>(framesSoFar)}) << "\n";
        return Divergence{std::move(kinds), out.str()};
    };
    for (std::size_t j = 0; j < n; ++j) {
        if (cleanedWhileRewinding && stops.playedAt[j] >= *cleanedWhileRewinding) {
            std::ostringstream what;
            what << std::setprecision(17) << "a clean-up started during the backward frame to "
                 << played[*cleanedWhileRewinding - 1];
            return report({Kind::cleaningWhileRewinding}, *cleanedWhileRewinding, what.str());
        }
        if (!want[j]) {
            std::size_t k = j;
            for (std::size_t m = j + 1; m < n; ++m)
                if (prefixOf(j, m))
                    k = m;
            std::vector<std::size_t> at;
            for (std::size_t m = j; m < n; ++m)
                if (!want[m] && prefixOf(m, k))
                    at.push_back(stops.surviving[m].size());
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            const auto shots = straightRun(game, straightPlayer, stops.surviving[k], stops.backward[k], at);
            for (std::size_t m = j; m < n; ++m)
                if (!want[m] && prefixOf(m, k))
                    want[m] = shots.at(stops.surviving[m].size());
        }
        std::vector<Kind> kinds = differences(stops.shots[j], *want[j]);
        if (!kinds.empty()) {
            std::string what;
            for (Kind kind : kinds)
                what += std::string(what.empty() ? "" : ", ") + kindName(kind);
            return report(std::move(kinds), stops.playedAt[j], what + "\n" + describeSnapshots(stops.shots[j], *want[j]));
        }
    }
    return std::nullopt;
}

// The outcome of one script under one schedule.
struct Outcome {
    std::optional<Divergence> divergence;
    std::size_t frames = 0;
    bool tooBig = false;  // the table outgrew the bound: the run was cut short
    std::size_t table = 0;  // entities in the rewinding run's table at its end
};

// Plays `game` under `schedule` (anything with `next(const Play&)` giving
// segments) with `player`, then checks every stop.
template <class Schedule>
Outcome checkSchedule(const Game& game, const Player& player, Schedule schedule) {
    Outcome outcome;
    Stops stops;
    std::vector<double> played;
    std::optional<std::size_t> cleaned;
    {
        Play play(game, player);
        while (const auto segment = schedule.next(play)) {
            if (!playSegment(play, *segment)) {
                outcome.tooBig = true;
                break;
            }
            markStop(play, stops);
        }
        played = play.played;
        cleaned = play.cleanedWhileRewinding;
        outcome.table = world.entities.size();
    }
    outcome.frames = played.size();
    if (!outcome.tooBig)
        outcome.divergence = compareStops(game, player, stops, played, cleaned);
    return outcome;
}

// Counts of divergences by kind over many scripts and schedules.
struct Tally {
    std::size_t scripts = 0, schedules = 0, diverged = 0, tooBig = 0, frames = 0, largestTable = 0;
    std::size_t byKind[static_cast<int>(Kind::count)] = {};
    // The shortest report of each kind.
    std::map<Kind, std::string> shortest;

    void add(const Outcome& outcome) {
        ++schedules;
        frames += outcome.frames;
        tooBig += outcome.tooBig ? 1 : 0;
        largestTable = std::max(largestTable, outcome.table);
        if (!outcome.divergence)
            return;
        ++diverged;
        for (Kind kind : outcome.divergence->kinds) {
            ++byKind[static_cast<int>(kind)];
            auto& best = shortest[kind];
            if (best.empty() || outcome.divergence->report.size() < best.size())
                best = outcome.divergence->report;
        }
    }

    std::string summary() const {
        std::ostringstream out;
        out << scripts << " scripts, " << schedules << " schedules, " << frames << " frames: " << diverged
            << " diverged, " << tooBig << " cut short, largest table " << largestTable << "\n";
        for (int k = 0; k < static_cast<int>(Kind::count); ++k)
            out << "  " << kindName(static_cast<Kind>(k)) << ": " << byKind[k] << "\n";
        return out.str();
    }
};

// Each script of seeds [first, first + scripts) under one schedule of each kind.
inline Tally tallyScripts(std::uint64_t first, std::size_t scripts) {
    Tally tally;
    for (std::uint64_t seed = first; seed < first + scripts; ++seed) {
        const RandomScript script(seed);
        const Player player = Player::lissajous(seed);
        ++tally.scripts;
        for (ScheduleKind kind : {ScheduleKind::backAndForth, ScheduleKind::longRewinds, ScheduleKind::manyReversals})
            tally.add(checkSchedule(script.text(), player, RandomSchedule(seed * 3 + static_cast<int>(kind), kind)));
    }
    return tally;
}

} // namespace game::testsupport::rewind
