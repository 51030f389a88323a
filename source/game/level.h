#pragma once

// The level script: sections of timed events that fire as the world clock
// reaches them and un-fire when it runs back before them.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/putjournal.h"

namespace game {

struct Section {
    // Shared: the section's list, the history records an event puts and the
    // death actions of what it spawned all refer to one event. Those that
    // outlive the level hold it weakly.
    struct Event : std::enable_shared_from_this<Event> {
        using Action = std::function<void(Event&)>;

        Event(double time, Action call, bool finished);

        double time;      // seconds on the section clock; NaN or +inf never comes
        Action call;
        bool finished;
        // The world time at which the holding section first ran, for the
        // actions that place records on the world clock.
        double sectionStart = std::numeric_limits<double>::quiet_NaN();
        // How many of the entities it spawned (or their shots) have died.
        std::int32_t deaths = 0;
        // The world clock of the frame that fired it; NaN while it has not.
        double firedAt = std::numeric_limits<double>::quiet_NaN();
        // The records its firing put, taken back when it un-fires.
        std::vector<RecordRef> puts;

        // Runs `call`, noting what it puts.
        void fire();
        // Takes back what its firing did.
        void unfire();
    };

    std::vector<std::shared_ptr<Event>> events;
    std::int32_t index = 0;
    double startTime = std::numeric_limits<double>::quiet_NaN();

    double now() const;
    void update();
};

struct Level {
    std::vector<Section> sections;
    std::int32_t index = 0;
    // The clean-up this level asked for when its last section completed, and
    // how many wipes the world had made then: a rewind that takes the request
    // back opens that section again.
    bool cleanAsked = false;
    std::uint64_t wipesAtAsk = 0;
    // Builders that fire themselves, at some depth, hold themselves through
    // their child lists. Once the last copy of the level is gone no event is
    // left to fire them, and this lets go of those lists.
    std::shared_ptr<void> shotCycles;

    // Reads a whole script, one entry per physical line without its newline
    // (as `linesOf` cuts them). Content errors go to standard error and
    // loading goes on; unreadable builder files, malformed JSON and unreadable
    // numbers raise, their message after "Error in line " N ": ".
    static Level parse(const std::vector<std::string>& lines);

    // The script's physical lines: `text` cut at each newline, the newline
    // dropped and nothing else changed (a carriage return stays). A newline
    // at the end closes the last line and opens none, so an empty text has
    // no lines.
    static std::vector<std::string> linesOf(std::string_view text);
    // The lines of the file at `path`, read as it is; raises when it cannot
    // be read.
    static std::vector<std::string> linesOfFile(const std::string& path);
    // `parse` of the lines of the file at `path`; a failure while parsing
    // comes with the path before its message.
    static Level parseFile(const std::string& path);

    void update();
};

// Takes the first word off `line` (which then starts at the next word) and
// reads it as a duration in seconds: "nan", "inf", or a number followed by
// "s" or "ms". Any other word is NaN after a syntax error naming `lineNo`.
double parseDuration(std::string_view& line, std::int32_t lineNo);

} // namespace game
