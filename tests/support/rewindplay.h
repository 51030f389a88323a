#pragma once

// The rewind promise as a property: after any schedule of forward, standing
// and backward frames, what a player sees (every entity's dead flag, place,
// hit points and colour, the section, the pending clean-up, the ship's own
// hit points) equals what a straight forward run over the surviving frames
// gives.
//
// Both runs play the game's own frame (`Game1::update`). The rewinding run
// plays it as a player would: the keys held, the speed keys pressed, the
// rewind key with its meter, or a world speed that the schedule sets so that
// the frame lands on a chosen clock. The straight run is told only the
// player's side of each surviving frame: the ship's record as it stood before
// the frame, and whether the frame fired a torpedo.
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
#include "game/systems/controls.h"
#include "platform/files.h"
#include "resources.h"
#include "vexa/toolkit/input/keyboard.h"
#include "vexa/window/windowevent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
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
// The pilot

// The ship's keys in one frame.
struct Held {
    bool left = false, up = false, right = false, down = false, fire = false;
};

// Where the ship starts and which keys it holds in each frame of a run, by
// the frame's number (counted from 0). The rewind and speed keys belong to
// the schedule.
struct Pilot {
    platform::vec2 start = playField / 2.0f;
    std::function<Held(std::size_t frame)> keys = [](std::size_t) { return Held{}; };

    // Stretches of a few dozen frames, each with a direction (or none) and
    // the fire key held or not; chosen by `seed`.
    static Pilot sweeping(std::uint64_t seed) {
        Random random(seed ^ 0x5EED);
        Pilot pilot;
        pilot.start = {static_cast<float>(random.uniform(40, playField.x - 40)),
                       static_cast<float>(random.uniform(40, playField.y - 40))};
        const std::size_t stretch = 20 + static_cast<std::size_t>(random.below(60));
        const std::uint64_t pattern = random.next();
        const double firing = random.uniform(0.3, 1);
        pilot.keys = [stretch, pattern, firing](std::size_t frame) {
            Random r(pattern ^ (frame / stretch) * 0x9E3779B97F4A7C15ull);
            const int direction = r.below(12);  // 8 directions, or still
            Held held;
            held.left = direction == 0 || direction == 4 || direction == 5;
            held.right = direction == 1 || direction == 6 || direction == 7;
            held.up = direction == 2 || direction == 4 || direction == 6;
            held.down = direction == 3 || direction == 5 || direction == 7;
            held.fire = r.chance(firing);
            return held;
        };
        return pilot;
    }

    // The ship at `where`, never steered, the fire key held all the time or never.
    static Pilot still(platform::vec2 where, bool fires = false) {
        Pilot pilot;
        pilot.start = where;
        pilot.keys = [fires](std::size_t) {
            Held held;
            held.fire = fires;
            return held;
        };
        return pilot;
    }
};

// ---------------------------------------------------------------------------
// What is compared

struct LiveEntity {
    std::string sprite;
    float x = 0, y = 0;
    std::int32_t hp = INT32_MIN;  // INT32_MIN without a Health component
    float rotation = 0;
    float alpha = 1;  // of its colour: a toast fades in and out

    // Exact equality, with every NaN equal to every other and -0 to 0.
    static std::uint32_t bits(float value) {
        if (std::isnan(value))
            return 0x7FC00000u;
        return std::bit_cast<std::uint32_t>(value == 0 ? 0.0f : value);
    }
    auto key() const { return std::make_tuple(sprite, bits(x), bits(y), hp, bits(rotation), bits(alpha)); }
    bool operator==(const LiveEntity& other) const { return key() == other.key(); }
    bool operator<(const LiveEntity& other) const { return key() < other.key(); }
};

inline std::ostream& operator<<(std::ostream& out, const LiveEntity& e) {
    out << std::setprecision(9) << e.sprite << " at (" << e.x << ", " << e.y << ") hp ";
    if (e.hp == INT32_MIN)
        out << "-";
    else
        out << e.hp;
    return out << " rotation " << e.rotation << " alpha " << e.alpha;
}

struct Snapshot {
    double clock = 0;
    std::vector<LiveEntity> live;  // sorted, the ship left out
    std::int32_t section = 0;
    bool cleaning = false;
    std::int32_t shipHp = 0;
    // Whether the ship's hit points are to be compared: not after a frame
    // that ran back (idle standing frames after it aside), where the ship, whose hits are not rewound, is still
    // shielded by hits of the frames that frame replaced, which the straight
    // run never played.
    bool shipHpCounts = true;
    std::size_t table = 0;
};

inline Snapshot snapshot(const Level& level) {
    Snapshot shot;
    shot.clock = world.now();
    shot.section = level.index;
    shot.cleaning = world.cleaning();
    shot.table = world.entities.size();
    for (const auto& record : world.entities) {
        if (record.entity.id == controls.player.id) {
            if (const auto* health = record.get<HealthComponent>())
                shot.shipHp = health->hp;
            continue;
        }
        if (record.entity.dead())
            continue;
        LiveEntity e;
        if (const auto* display = record.get<ComplexDisplayComponent>()) {
            e.sprite = display->sprite.name;
            e.rotation = display->rotation;
            e.alpha = display->color.w;
        } else if (const auto* plain = record.get<DisplayComponent>()) {
            e.sprite = plain->sprite.name;
            e.alpha = plain->color.w;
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
    extraLive,          // alive in the rewinding run, not in the straight one (a dead flag or a duplicate)
    missingLive,        // alive in the straight run, not in the rewinding one
    position,           // the same sprite alive in both, elsewhere (or turned)
    hp,                 // the same sprite at the same place, other hit points
    alpha,              // the same sprite at the same place, another colour
    section,            // the level's section index
    cleaning,           // the runs disagree on a pending clean-up
    shipHp,             // the ship's hit points after the same frame with the same ones before it (not
                        // after a backward frame)
    torpedoRefused,     // the straight run's controls refuse a torpedo the rewinding run fired
    count
};

inline const char* kindName(Kind kind) {
    static const char* names[] = {"extra live entity", "missing live entity", "position", "hp", "alpha",
                                  "section differs", "cleaning differs", "ship hp differs", "torpedo refused"};
    return names[static_cast<int>(kind)];
}

// What differs between the rewinding run (`got`) and the straight run
// (`want`): each kind at most once, in the order of `Kind`.
inline std::vector<Kind> differences(const Snapshot& got, const Snapshot& want) {
    std::vector<Kind> kinds;
    std::vector<LiveEntity> onlyGot, onlyWant;
    std::set_difference(got.live.begin(), got.live.end(), want.live.begin(), want.live.end(), std::back_inserter(onlyGot));
    std::set_difference(want.live.begin(), want.live.end(), got.live.begin(), got.live.end(), std::back_inserter(onlyWant));
    auto samePlace = [](const LiveEntity& a, const LiveEntity& b) {
        return a.sprite == b.sprite && LiveEntity::bits(a.x) == LiveEntity::bits(b.x) &&
               LiveEntity::bits(a.y) == LiveEntity::bits(b.y) && LiveEntity::bits(a.rotation) == LiveEntity::bits(b.rotation);
    };
    bool position = false, hp = false, alpha = false;
    // Pairs of one sprite: same place means other hit points or colour, else it moved.
    for (auto g = onlyGot.begin(); g != onlyGot.end();) {
        auto same = std::find_if(onlyWant.begin(), onlyWant.end(), [&](const LiveEntity& w) { return samePlace(w, *g); });
        if (same == onlyWant.end())
            same = std::find_if(onlyWant.begin(), onlyWant.end(), [&](const LiveEntity& w) { return w.sprite == g->sprite; });
        if (same == onlyWant.end()) {
            ++g;
            continue;
        }
        (!samePlace(*same, *g) ? position : same->hp != g->hp ? hp : alpha) = true;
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
    if (alpha)
        kinds.push_back(Kind::alpha);
    if (got.section != want.section)
        kinds.push_back(Kind::section);
    if (got.cleaning != want.cleaning)
        kinds.push_back(Kind::cleaning);
    if (got.shipHpCounts && got.shipHp != want.shipHp)
        kinds.push_back(Kind::shipHp);
    return kinds;
}

// ---------------------------------------------------------------------------
// A run

// The shipped atlas, read once: builder files and toasts name its images.
inline const crunch::Crunch& shippedAtlas(const std::string& path = "res/spritesheet.bin") {
    static const crunch::Crunch atlas = crunch::crunchFromCompact(platform::readFileBytes(path), false);
    return atlas;
}

// The world speed that takes the clock from `old` exactly to `c` in a frame
// of `delta` real seconds, as the world computes the step; none when no
// speed lands there.
inline std::optional<double> landingSpeed(double old, double c, float delta) {
    const double t = delta;
    if (!(t > 0) || !std::isfinite(c) || !std::isfinite(old))
        return std::nullopt;
    if (c == old)
        return 0.0;
    double speed = (c - old) / t;
    for (int i = 0; i < 64 && std::isfinite(speed); ++i) {
        const double reached = old + t * speed;
        if (reached == c)
            return speed;
        speed = std::nextafter(speed, reached < c ? std::numeric_limits<double>::infinity()
                                                  : -std::numeric_limits<double>::infinity());
    }
    return std::nullopt;
}

// The real frame time and the speed with which the straight run lands on
// `c` from `old`: the frame's own time if it can, else a whole second.
inline std::optional<std::pair<float, double>> straightStep(double old, double c, float delta) {
    for (float t : {delta, 1.0f})
        if (const auto speed = landingSpeed(old, c, t))
            return std::make_pair(t, *speed);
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

// The shipped level, read from the working folder.
inline Game shippedLevel() {
    return Game("the shipped level, res/level.txt\n", [] { return Level::parse(Level::linesOfFile("res/level.txt")); });
}

// The shipped level's builders and its last section (the boss) alone.
inline Game bossSection() {
    return Game("the shipped level's builders and its last section, res/level.txt\n", [] {
        const std::vector<std::string> lines = Level::linesOfFile("res/level.txt");
        std::size_t first = lines.size(), last = lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with("push section")) {
                first = std::min(first, i);
                last = i;
            }
        std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
        kept.insert(kept.end(), lines.begin() + static_cast<std::ptrdiff_t>(last), lines.end());
        return Level::parse(kept);
    });
}

// One frame of the rewinding run, as far as the straight run is told it.
struct Frame {
    double from = 0, clock = 0;  // the world clock before and after it
    float delta = 0;             // the real seconds the game was handed
    WorldEntity ship;            // the ship's record before the frame
    bool fired = false;          // the controls fired a torpedo in it
    bool idle = false;           // a standing frame with nothing to do (see `Play::run`)
};

// Whether the controls fired in a frame that began with their cooldown at
// `before` and ran the clock at `speed` for `delta` real seconds. Firing sets
// the cooldown to a full shot's; else a frame only runs it down, by the world
// seconds it runs forwards. So a full cooldown after the frame means a shot,
// unless it was full before and the frame took less than that off it. (The
// torpedoes made cannot tell: a builder's entities may show their sprite.)
inline bool controlsFired(double before, float delta, double speed) {
    const double full = controls.shootCooldown;
    return controls.cooldown == full && (before != full || double(delta) * speed >= full);
}

// Beyond this much work a schedule is cut short, its straight runs included,
// so that what one game costs stays bounded whatever it spawns. A frame's
// work is one, one for each entity alive after it, and eight for each record
// it added to the history (a record put costs about as much as eight
// entities alive through a frame). The shipped level's longest test does
// about 240,000; of the property's random games, a few in ten thousand reach
// the bound. A builder that fires a shot of ten seconds in every frame
// reaches it within a thousand frames.
inline constexpr std::uint64_t workBound = 300000;

// The work that runs have done.
struct Budget {
    std::uint64_t done = 0;

    bool over() const { return done > workBound; }
};

// One game on a fresh shared state, played by the game's own frame.
//
// The frames the present rests on: each frame ends at a clock b. A frame
// that reaches b from a clock above it (a backward frame) replaces every
// earlier frame that ended at b or later, and then stands for the frame at
// b: the world it leaves is the one a frame run forwards to b leaves.
// Forward and standing frames replace nothing. So the surviving frames end
// at clocks in ascending order, repeats only where the clock stood, and a
// straight run plays them forwards (or standing, on a repeated clock), each
// landing exactly on its clock, with the ship as the rewinding run had it
// before that frame and the torpedo that frame fired.
class Play {
public:
    // The work of its frames counts against `budget`, or a budget of its own.
    Play(const Game& game, Pilot pilot, Budget* shared = nullptr)
        : pilot(std::move(pilot)), budget(shared ? *shared : _ownBudget) {
        resetSharedState(shippedAtlas());
        vexa::toolkit::input::Keyboard::instance = {};
        R.sprites = R.spritesheet.buildLookup(spriteNames, 0);
        controls.player = putPlayer();
        editEntity(controls.player,
                   [&](WorldEntity& record) { record.force<PositionComponent>().position = this->pilot.start; });
        app.level = game.setup();
    }
    Play(const Play&) = delete;
    Play& operator=(const Play&) = delete;
    ~Play() { vexa::toolkit::input::Keyboard::instance = {}; }

    Game1 app;
    Pilot pilot;
    // Every frame played, in order.
    std::vector<Frame> frames;
    // The frames the present rests on, as indices into `frames`.
    const std::vector<std::size_t>& surviving() const { return _surviving; }
    // The clock at which the history was last wiped, 0 before: a straight run
    // cannot reach what lies before it, nor what lies before the game began.
    double barrier = 0;
    // A backward frame reached the barrier or went past it: the promise ends.
    bool pastBarrier = false;
    Budget& budget;

    // A frame that the schedule's speed lands on `c`; false, and nothing
    // done, when no speed lands there or the straight run could not.
    bool travel(double c, float delta = 1.0f / 60) {
        const double old = world.now();
        if (!(c > barrier))
            return false;
        const auto speed = landingSpeed(old, c, delta);
        if (!speed)
            return false;
        double before = 0;
        for (std::size_t i : _surviving)
            if (frames[i].clock < c || (c >= old && frames[i].clock == c))
                before = frames[i].clock;
        if (!straightStep(before, c, delta))
            return false;
        run(delta, *speed);
        return true;
    }
    // A frame at speed 0.
    void stand(float delta = 1.0f / 60) { run(delta, 0.0); }
    // A frame at the speed the controls left.
    void step(float delta) { run(delta, std::nullopt); }

    // Holds or lets go of a key, as the controls' update reads it.
    static void hold(int key, bool down) {
        auto& keyboard = vexa::toolkit::input::Keyboard::instance;
        down ? keyboard.keyDown(key) : keyboard.keyUp(key);
    }
    // Presses and lets go of a key through the game's event handler. The
    // speed keys' lines on standard output are left unprinted.
    void press(int key) {
        std::ostringstream quiet;
        auto* out = std::cout.rdbuf(quiet.rdbuf());
        for (auto type : {vexa::window::WindowEventType::KeyPressed, vexa::window::WindowEventType::KeyReleased}) {
            vexa::window::WindowEvent event;
            event.type = static_cast<std::int32_t>(type);
            event.key() = key;
            app.onEvent(event);
        }
        std::cout.rdbuf(out);
    }

    // Plays a recorded frame forwards as the straight run does: the ship put
    // back as it stood before it, the clock landed on the frame's, and the
    // frame's torpedo fired. False when the controls refused the torpedo.
    bool replay(const Frame& frame, std::pair<float, double> step) {
        editEntity(controls.player, [&](WorldEntity& record) { record = frame.ship; });
        world.speed = step.second;
        const std::size_t history = world.events().size();
        app.update(step.first);
        countWork(history);
        if (!frame.fired)
            return true;
        controls.cooldown = 0;
        controls.shoot();
        return controls.cooldown == controls.shootCooldown;  // firing sets a full cooldown
    }

private:
    Budget _ownBudget;

    void countWork(std::size_t historyBefore) {
        const std::size_t history = world.events().size();
        budget.done += 1 + world.liveIndices().size() + 8 * (history > historyBefore ? history - historyBefore : 0);
    }

    // One game frame. A standing frame is idle when the frame before it
    // ended on the same clock, neither fired a torpedo, the ship stood where
    // it stood before that one, and the frame made no entity, wiped nothing,
    // moved no section and asked for no clean-up: with the clock still,
    // every pair that touches met in the frame before and dealt its damage
    // once, so an idle frame has nothing to do and the straight run leaves
    // it out.
    void run(float delta, std::optional<double> speed) {
        const Held held = pilot.keys(frames.size());
        hold(controls.leftKey, held.left);
        hold(controls.rightKey, held.right);
        hold(controls.upKey, held.up);
        hold(controls.downKey, held.down);
        hold(controls.shootKey, held.fire);
        Frame frame;
        frame.from = world.now();
        frame.delta = delta;
        editEntity(controls.player, [&](WorldEntity& record) { frame.ship = record; });
        const std::size_t table = world.entities.size();
        const std::uint64_t wipes = world.wipes();
        const bool cleaning = world.cleaning();
        const std::int32_t section = app.level.index;
        const double started = sectionStart();
        const std::size_t history = world.events().size();
        const double cooldown = controls.cooldown;
        if (speed)
            world.speed = *speed;
        const double frameSpeed = world.speed;
        app.update(delta);
        countWork(history);
        frame.clock = world.now();
        frame.fired = controlsFired(cooldown, delta, frameSpeed);
        const bool backward = frame.clock < frame.from;
        if (backward && !(frame.clock > barrier))
            pastBarrier = true;
        if (world.wipes() != wipes)
            barrier = frame.clock;
        const auto at = [](const WorldEntity& ship) { return ship.read<PositionComponent>().position; };
        frame.idle = frame.clock == frame.from && !frames.empty() && frames.back().clock == frame.from &&
                     !frames.back().fired && !frame.fired && at(frames.back().ship) == at(frame.ship) &&
                     world.entities.size() == table && world.wipes() == wipes && world.cleaning() == cleaning &&
                     app.level.index == section && std::bit_cast<std::uint64_t>(sectionStart()) ==
                                                       std::bit_cast<std::uint64_t>(started);
        if (backward)
            while (!_surviving.empty() && frames[_surviving.back()].clock >= frame.clock)
                _surviving.pop_back();
        _surviving.push_back(frames.size());
        frames.push_back(std::move(frame));
    }

    double sectionStart() const {
        const Level& level = app.level;
        return level.index < static_cast<std::int32_t>(level.sections.size())
                   ? level.sections[static_cast<std::size_t>(level.index)].startTime
                   : 0;
    }

    std::vector<std::size_t> _surviving;
};

// ---------------------------------------------------------------------------
// Schedules

// A stretch of frames: travelling at the schedule's speed to `stop` in
// frames of `step` world seconds; standing for `frames` frames; or `frames`
// frames at the controls' own speed, the rewind key held or not, after
// pressing the speed keys.
struct Segment {
    enum Way { travel, stand, keys } way = travel;
    double stop = 0;
    double step = 0;
    int frames = 0;
    float delta = 1.0f / 60;  // real seconds a frame
    bool warp = false;
    int speedUps = 0, speedDowns = 0;

    static Segment to(double stop, double step, float delta = 1.0f / 60) { return {travel, stop, step, 0, delta}; }
    static Segment standing(int frames, float delta = 1.0f / 60) { return {stand, 0, 0, frames, delta}; }
    static Segment controlled(int frames, float delta, bool warp, int speedUps = 0, int speedDowns = 0) {
        return {keys, 0, 0, frames, delta, warp, speedUps, speedDowns};
    }
};

inline std::ostream& operator<<(std::ostream& out, const Segment& s) {
    out << std::setprecision(17);
    switch (s.way) {
    case Segment::travel: out << "to " << s.stop << " by " << s.step; break;
    case Segment::stand: out << s.frames << " standing"; break;
    case Segment::keys:
        out << s.frames << " of the controls" << (s.warp ? ", rewind held" : "");
        if (s.speedUps)
            out << ", k x" << s.speedUps;
        if (s.speedDowns)
            out << ", j x" << s.speedDowns;
        break;
    }
    return out << " (frames of " << std::setprecision(6) << s.delta << " s)";
}

// Beyond this many entities a run is cut short: no level played for a few
// seconds makes as many.
inline constexpr std::size_t tableBound = 20000;

// Beyond this many records in the history a run is cut short too: no level
// played for a few seconds holds as many, and the cost of a backward step
// grows faster than the records that share a start.
inline constexpr std::size_t historyBound = 4000;

// Plays one segment; false when the table outgrew `tableBound`, the history
// `historyBound` or the work its budget on the way, or a backward frame went
// past the barrier.
inline bool playSegment(Play& play, const Segment& segment) {
    auto fine = [&] {
        return world.entities.size() <= tableBound && world.events().size() <= historyBound &&
               !play.budget.over() && !play.pastBarrier;
    };
    Play::hold(controls.warpKey, segment.way == Segment::keys && segment.warp);
    switch (segment.way) {
    case Segment::travel: {
        const double from = world.now();
        const double distance = std::abs(segment.stop - from);
        const double direction = segment.stop > from ? 1 : -1;
        const auto frames = static_cast<long>(std::ceil(distance / segment.step - 1e-9));
        for (long k = 1; k < frames && fine(); ++k)
            play.travel(from + direction * static_cast<double>(k) * segment.step, segment.delta);
        if (fine())
            play.travel(segment.stop, segment.delta);
        break;
    }
    case Segment::stand:
        for (int k = 0; k < segment.frames && fine(); ++k)
            play.stand(segment.delta);
        break;
    case Segment::keys:
        for (int k = 0; k < segment.speedUps; ++k)
            play.press(controls.speedUpKey);
        for (int k = 0; k < segment.speedDowns; ++k)
            play.press(controls.speedDownKey);
        for (int k = 0; k < segment.frames && fine(); ++k)
            play.step(segment.delta);
        break;
    }
    return fine();
}

// `forwardOnly` never rewinds: the straight run must agree with it whatever
// the game does, which checks that a run depends on nothing but its frames.
// `controls` plays the rewind key, the speed keys and their easing.
enum class ScheduleKind { backAndForth, longRewinds, manyReversals, forwardOnly, controls };

inline const char* scheduleName(ScheduleKind kind) {
    static const char* names[] = {"back and forth", "long rewinds", "many reversals", "forward only", "controls"};
    return names[static_cast<int>(kind)];
}

// Seeded segments, chosen as the run goes: some stops land on record starts
// of the world's history or on clocks an earlier frame rested on, and some
// stretches stand.
class RandomSchedule {
public:
    // `segments` 0: as many as the kind plays.
    RandomSchedule(std::uint64_t seed, ScheduleKind kind, int segments = 0) : _random(seed), _kind(kind) {
        _segments = segments > 0 ? segments
                    : kind == ScheduleKind::backAndForth ? 8
                    : kind == ScheduleKind::manyReversals ? 30
                    : kind == ScheduleKind::controls ? 10
                                                          : 5;
    }

    std::optional<Segment> next(const Play& play) {
        if (_done >= _segments)
            return std::nullopt;
        const float delta = pickDelta();
        if (_kind == ScheduleKind::controls)
            return controlled(delta);
        if (_done > 0 && !_stood && _random.chance(0.15)) {
            _stood = true;
            return Segment::standing(1 + _random.below(8), delta);
        }
        _stood = false;
        const double now = world.now();
        const bool forward = _done++ % 2 == 0 || now <= 0.02 || _kind == ScheduleKind::forwardOnly;
        const double maxClock = _kind == ScheduleKind::longRewinds ? 40 : 14;
        double reach = 0;
        switch (_kind) {
        case ScheduleKind::backAndForth: reach = forward ? _random.uniform(0.3, 2.5) : _random.uniform(0.1, 1.5); break;
        case ScheduleKind::longRewinds: reach = forward ? _random.uniform(2, 12) : now - _random.uniform(0.02, 0.3 * now); break;
        case ScheduleKind::manyReversals: reach = forward ? _random.uniform(0.02, 0.4) : _random.uniform(0.01, 0.3); break;
        default: reach = _random.uniform(0.3, 3); break;
        }
        double lo = forward ? now : std::max({now - reach, play.barrier + 0.001});
        double hi = forward ? std::min(now + reach, maxClock) : now;
        if (!(hi > lo))
            return std::nullopt;
        double stop = forward ? hi : lo;
        const double roll = _random.uniform(0, 1);
        std::vector<double> candidates;
        if (roll < 0.3) {
            for (const auto& record : world.events())
                if (record.start > lo && record.start < hi && record.start != now)
                    candidates.push_back(record.start);
        } else if (roll < 0.5) {
            for (const Frame& frame : play.frames)
                if (frame.clock > lo && frame.clock < hi && frame.clock != now)
                    candidates.push_back(frame.clock);
        }
        if (!candidates.empty())
            stop = _random.pick(candidates);
        else if (_random.chance(0.5))
            stop = _random.uniform(lo, hi);
        if (!(stop > play.barrier) || stop == now)
            return std::nullopt;
        // World seconds a frame: speeds from about 0.25 to 6, either way.
        static const std::vector<double> steps = {1.0 / 60, 1.0 / 64, 1.0 / 30};
        const double step = _random.chance(0.25) ? _random.uniform(0.004, 0.1) : _random.pick(steps);
        return Segment::to(stop, step, delta);
    }

private:
    float pickDelta() {
        static const std::vector<float> deltas = {1.0f / 60, 1.0f / 120, 1.0f / 30};
        return _random.chance(0.2) ? static_cast<float>(_random.uniform(0.005, 0.05)) : _random.pick(deltas);
    }

    // The rewind key held for up to two and a half seconds, or let go; the
    // resting speed between 0 and 2, and at 0 now and then held long enough
    // for the clock to stop.
    Segment controlled(float delta) {
        ++_done;
        int ups = 0, downs = 0;
        if (_random.chance(0.3)) {
            const int presses = 1 + _random.below(4);
            const bool up = _normalQuarters == 0 || (_normalQuarters < 8 && _random.chance(0.5));
            (up ? ups : downs) = std::min(presses, up ? 8 - _normalQuarters : _normalQuarters);
            _normalQuarters += ups - downs;
        }
        const bool warp = _random.chance(0.4);
        const double seconds = warp ? _random.uniform(0.2, 2.5)
                               : _normalQuarters == 0 && _random.chance(0.5) ? _random.uniform(8, 10)
                                                                            : _random.uniform(0.3, 3);
        return Segment::controlled(std::max(1, static_cast<int>(seconds / delta)), delta, warp, ups, downs);
    }

    Random _random;
    ScheduleKind _kind;
    int _segments = 0;
    int _done = 0;
    bool _stood = false;
    int _normalQuarters = 4;  // the resting speed in quarters, as the speed keys move it
};

// Stretches of seconds (negative: backwards; 0: standing) played in equal frames.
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
            if (stretch.frames > 0 && stretch.seconds == 0)
                return Segment::standing(stretch.frames);
            if (stretch.seconds != 0 && stretch.frames > 0 && stop > play.barrier)
                return Segment::to(stop, std::abs(stretch.seconds) / stretch.frames);
        }
        return std::nullopt;
    }

private:
    std::vector<Stretch> _stretches;
    std::size_t _next = 0;
};

// Segments played as they are given.
class Segments {
public:
    explicit Segments(std::vector<Segment> segments) : _segments(std::move(segments)) {}
    std::optional<Segment> next(const Play&) {
        if (_next >= _segments.size())
            return std::nullopt;
        return _segments[_next++];
    }

private:
    std::vector<Segment> _segments;
    std::size_t _next = 0;
};

// The frames of a run as stretches of one step: "0 -> 2 by 0.0166667, ...".
inline std::string describeFrames(const std::vector<Frame>& frames, std::size_t count) {
    std::ostringstream out;
    out << std::setprecision(17);
    std::size_t i = 0;
    while (i < count) {
        const double from = frames[i].from;
        const double step = frames[i].clock - from;
        std::size_t j = i;
        while (j + 1 < count && std::abs((frames[j + 1].clock - frames[j].clock) - step) < 1e-9 &&
               frames[j + 1].from == frames[j].clock)
            ++j;
        out << (i ? ", " : "") << from << " -> " << frames[j].clock;
        if (j > i)
            out << " by " << std::abs(step);
        out << " (" << (j - i + 1) << (j == i ? " frame)" : " frames)");
        i = j + 1;
    }
    // A run under the controls changes its step every frame: its head tells enough.
    std::string text = out.str();
    if (text.size() > 4000)
        text = text.substr(0, 4000) + " ...";
    return text;
}

// ---------------------------------------------------------------------------
// The property

struct Divergence {
    std::vector<Kind> kinds;
    std::string report;
};

// What the straight run over some surviving frames gave.
struct StraightRun {
    std::map<std::size_t, Snapshot> shots;  // after so many surviving frames
    // How many surviving frames were played when the controls refused a
    // torpedo, and when a frame could not be landed on (the run ends there).
    std::optional<std::size_t> refusedAt, lostAt;
};

// The straight forward run over `surviving` frames on a fresh state, with
// snapshots after the frame counts in `at` (ascending), its work counted
// against `budget`; it ends where the budget runs out.
inline StraightRun straightRun(const Game& game, const std::vector<Frame>& frames,
                               const std::vector<std::size_t>& surviving, const std::vector<std::size_t>& at,
                               Budget& budget) {
    StraightRun run;
    Play straight(game, Pilot{}, &budget);
    std::size_t played = 0;
    for (std::size_t n : at) {
        for (; played < n && !run.lostAt && !budget.over(); ++played) {
            const Frame& frame = frames[surviving[played]];
            if (frame.idle)
                continue;
            const auto step = straightStep(world.now(), frame.clock, frame.delta);
            if (!step) {
                run.lostAt = played + 1;
                break;
            }
            if (!straight.replay(frame, *step) && !run.refusedAt)
                run.refusedAt = played + 1;
        }
        if (run.lostAt || budget.over())
            break;
        run.shots[n] = snapshot(straight.app.level);
    }
    return run;
}

inline std::string describeSnapshots(const Snapshot& got, const Snapshot& want) {
    std::ostringstream out;
    out << std::setprecision(17) << "at clock " << got.clock << ": section " << got.section << " (straight run "
        << want.section << "), cleaning " << got.cleaning << " (straight run " << want.cleaning << "), ship hp "
        << got.shipHp << " (straight run " << want.shipHp << "), table " << got.table << " (straight run "
        << want.table << ")\n";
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
    std::vector<std::vector<std::size_t>> surviving;
    std::vector<std::size_t> playedAt;  // frames played by each stop
    std::vector<std::string> segments;  // what was played up to each stop
};

inline void markStop(Play& play, Stops& stops, const std::string& segment = "") {
    stops.shots.push_back(snapshot(play.app.level));
    // The straight run leaves idle standing frames out: what counts is the
    // last frame it plays.
    auto last = std::find_if(play.frames.rbegin(), play.frames.rend(), [](const Frame& f) { return !f.idle; });
    stops.shots.back().shipHpCounts = last == play.frames.rend() || !(last->clock < last->from);
    stops.surviving.push_back(play.surviving());
    stops.playedAt.push_back(play.frames.size());
    stops.segments.push_back(segment);
}

// Compares every stop of a finished rewinding run with the straight run to
// it; the first divergence in schedule order, if any. One straight run
// answers every stop whose surviving frames are a prefix of its own. `lost`
// tells whether some stop could not be compared. The straight runs take
// their work from `budget`; once it runs out the comparison ends there, with
// the stops compared so far agreeing.
inline std::optional<Divergence> compareStops(const Game& game, const Stops& stops, const std::vector<Frame>& frames,
                                              bool* lost = nullptr, Budget* budget = nullptr) {
    Budget own;
    if (!budget)
        budget = &own;
    const std::size_t n = stops.shots.size();
    std::vector<std::optional<Snapshot>> want(n);
    std::vector<bool> refused(n), unplayable(n);
    auto prefixOf = [&](std::size_t a, std::size_t b) {
        const auto& x = stops.surviving[a];
        const auto& y = stops.surviving[b];
        return x.size() <= y.size() && std::equal(x.begin(), x.end(), y.begin());
    };
    auto report = [&](std::vector<Kind> kinds, std::size_t framesSoFar, std::size_t stopsSoFar, const std::string& what) {
        std::ostringstream out;
        out << "rewind promise broken: " << what << "\n--- game\n" << game.text << "--- schedule\n";
        for (std::size_t m = 0; m < stopsSoFar; ++m)
            out << stops.segments[m] << "\n";
        out << "--- frames played\n" << describeFrames(frames, framesSoFar) << "\n";
        return Divergence{std::move(kinds), out.str()};
    };
    for (std::size_t j = 0; j < n; ++j) {
        if (!want[j] && !unplayable[j]) {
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
            const StraightRun run = straightRun(game, frames, stops.surviving[k], at, *budget);
            if (budget->over())
                return std::nullopt;
            for (std::size_t m = j; m < n; ++m) {
                if (want[m] || !prefixOf(m, k))
                    continue;
                const std::size_t size = stops.surviving[m].size();
                if (run.lostAt && *run.lostAt <= size) {
                    unplayable[m] = true;
                    continue;
                }
                want[m] = run.shots.at(size);
                refused[m] = run.refusedAt && *run.refusedAt <= size;
            }
        }
        if (unplayable[j]) {
            if (lost)
                *lost = true;
            continue;
        }
        std::vector<Kind> kinds = differences(stops.shots[j], *want[j]);
        if (refused[j])
            kinds.push_back(Kind::torpedoRefused);
        if (!kinds.empty()) {
            std::string what;
            for (Kind kind : kinds)
                what += std::string(what.empty() ? "" : ", ") + kindName(kind);
            return report(std::move(kinds), stops.playedAt[j], j + 1,
                          what + "\n" + describeSnapshots(stops.shots[j], *want[j]));
        }
    }
    return std::nullopt;
}

// The outcome of one game under one schedule.
struct Outcome {
    std::optional<Divergence> divergence;
    std::size_t frames = 0;
    std::uint64_t work = 0;  // done by the budget's runs by the end
    bool tooBig = false;     // the table, the history or the work outgrew its bound: the run was cut short
    bool lost = false;       // some stop the straight run could not land on
    std::size_t table = 0;   // entities in the rewinding run's table at its end
};

// Plays `game` under `schedule` (anything with `next(const Play&)` giving
// segments) with `pilot`, then checks every stop. A backward frame past the
// barrier ends the run where the promise ends. The runs' work counts against
// `budget`, or a budget of the schedule's own.
template <class Schedule>
Outcome checkSchedule(const Game& game, const Pilot& pilot, Schedule schedule, Budget* budget = nullptr) {
    Outcome outcome;
    Stops stops;
    std::vector<Frame> frames;
    Budget own;
    Budget& work = budget ? *budget : own;
    {
        Play play(game, pilot, &work);
        while (const auto segment = schedule.next(play)) {
            std::ostringstream told;
            told << *segment;
            if (!playSegment(play, *segment)) {
                outcome.tooBig = !play.pastBarrier;
                break;
            }
            markStop(play, stops, told.str());
        }
        frames = std::move(play.frames);
        outcome.table = world.entities.size();
    }
    outcome.frames = frames.size();
    if (!outcome.tooBig)
        outcome.divergence = compareStops(game, stops, frames, &outcome.lost, &work);
    outcome.tooBig = outcome.tooBig || work.over();
    outcome.work = work.done;
    return outcome;
}

// Counts of divergences by kind over many games and schedules.
struct Tally {
    std::size_t scripts = 0, schedules = 0, diverged = 0, tooBig = 0, lost = 0, frames = 0, largestTable = 0;
    std::uint64_t largestWork = 0;
    std::size_t byKind[static_cast<int>(Kind::count)] = {};
    std::map<std::string, std::size_t> bySchedule;
    // The shortest report of each kind.
    std::map<Kind, std::string> shortest;

    void add(const Outcome& outcome, const std::string& schedule = "") {
        ++schedules;
        frames += outcome.frames;
        tooBig += outcome.tooBig ? 1 : 0;
        lost += outcome.lost ? 1 : 0;
        largestTable = std::max(largestTable, outcome.table);
        largestWork = std::max(largestWork, outcome.work);
        if (!outcome.divergence)
            return;
        ++diverged;
        ++bySchedule[schedule];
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
            << " diverged, " << tooBig << " cut short, " << lost << " with a stop the straight run missed, largest table "
            << largestTable << ", most work " << largestWork << "\n";
        for (int k = 0; k < static_cast<int>(Kind::count); ++k)
            out << "  " << kindName(static_cast<Kind>(k)) << ": " << byKind[k] << "\n";
        for (const auto& [name, count] : bySchedule)
            out << "  diverged under " << name << ": " << count << "\n";
        return out.str();
    }
};

// The kinds of schedule each random script is played under.
inline constexpr ScheduleKind rewindingKinds[] = {ScheduleKind::backAndForth, ScheduleKind::longRewinds,
                                                  ScheduleKind::manyReversals, ScheduleKind::controls};

// Each script of seeds [first, first + scripts) under one schedule of each kind.
inline Tally tallyScripts(std::uint64_t first, std::size_t scripts) {
    Tally tally;
    for (std::uint64_t seed = first; seed < first + scripts; ++seed) {
        const RandomScript script(seed);
        const Pilot pilot = Pilot::sweeping(seed);
        ++tally.scripts;
        for (ScheduleKind kind : rewindingKinds)
            tally.add(checkSchedule(script.text(), pilot, RandomSchedule(seed * 5 + static_cast<int>(kind), kind)),
                      scheduleName(kind));
    }
    return tally;
}

} // namespace game::testsupport::rewind
