#include "game/level.h"

#include "game/entities/builder.h"
#include "game/components.h"
#include "game/history.h"
#include "game/playfield.h"
#include "game/world.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/numberconversion.h"
#include "platform/utf8.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace game {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

std::string_view stripFront(std::string_view text) {
    while (!text.empty()) {
        platform::DecodedCodePoint first = platform::decodeUtf8(text, 0);
        if (!first.valid || !platform::isUnicodeWhiteSpace(first.codePoint))
            break;
        text.remove_prefix(first.length);
    }
    return text;
}

// Words end at the first U+0020 only: a tab belongs to the word.
std::string_view firstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

std::string_view textAfterWord(std::string_view text) {
    std::size_t space = text.find(' ');
    return space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
}

double toDouble(std::string_view text) { return platform::toDecimalDouble(text); }

void syntaxError(std::int32_t lineNo, std::string_view message) {
    std::cerr << "Syntax error in line " << lineNo << message << '\n';
}

void contentError(std::int32_t lineNo, std::string_view message) {
    std::cerr << "Error in line " << lineNo << message << '\n';
}

void notFound(std::int32_t lineNo, std::string_view name) {
    std::cerr << "Error in line " << lineNo << ": Could not find generator '" << name << "'\n";
}

// The builders that bullets statements gave children. Builders that fire
// themselves, at some depth, hold themselves through their child lists; once
// the level is gone no event is left to fire them, and the lists that close
// those cycles are emptied. The cycles are looked for then, in one walk over
// every link, and not as each link comes: a walk per link would take time
// quadratic in the links of a chain given last link first.
struct ShotCycles {
    std::vector<std::weak_ptr<GenericEntityBuilder>> linked;

    ~ShotCycles() {
        for (const auto& builder : closers())
            builder->bullets.clear();
    }

    // The builders with a link back to one whose depth-first walk is still
    // open: every cycle has one, so emptying their lists frees them all.
    // Children may be shared, so each builder is walked once.
    std::vector<std::shared_ptr<GenericEntityBuilder>> closers() const {
        enum class Walk { open, done };
        struct Step {
            GenericEntityBuilder* builder;
            std::size_t next;
        };
        std::unordered_map<const GenericEntityBuilder*, Walk> walks;
        walks.reserve(linked.size());
        // Held through the walk: what the walk has seen lives on until it ends.
        std::vector<std::shared_ptr<GenericEntityBuilder>> starts;
        std::vector<std::shared_ptr<GenericEntityBuilder>> found;
        std::vector<Step> path;
        for (const auto& held : linked) {
            std::shared_ptr<GenericEntityBuilder> start = held.lock();
            if (!start || !walks.emplace(start.get(), Walk::open).second)
                continue;
            path.push_back({start.get(), 0});
            starts.push_back(std::move(start));
            while (!path.empty()) {
                Step& step = path.back();
                if (step.next == step.builder->bullets.size()) {
                    walks[step.builder] = Walk::done;
                    path.pop_back();
                    continue;
                }
                GenericEntityBuilder* parent = step.builder;
                GenericEntityBuilder* child = parent->bullets[step.next++].get();
                auto [walk, fresh] = walks.emplace(child, Walk::open);
                if (fresh)
                    path.push_back({child, 0});
                else if (walk->second == Walk::open)
                    found.push_back(parent->shared_from_this());
            }
        }
        return found;
    }
};

// A wait counts as finished from START + LENGTH on: a trigger there says so,
// and a rewind before it takes that back.
Section::Event::Action waitAction(double start, double length) {
    return [start, length](Section::Event& event) {
        if (length == std::numeric_limits<double>::infinity()) {
            std::cout << "endless wait (level won't terminate)" << std::endl;
            return;
        }
        std::weak_ptr<Section::Event> held = event.weak_from_this();
        auto redo = [held] {
            if (auto event = held.lock())
                event->finished = true;
        };
        auto undo = [held] {
            if (auto event = held.lock())
                event->finished = false;
        };
        world.put(History::makeTrigger(event.sectionStart + start + length, undo, redo, History::none, 1));
    };
}

Section::Event::Action toastAction(double start, double length, Entity overlay, DisplayComponent display) {
    return [start, length, overlay, display](Section::Event& event) {
        auto show = [overlay] { editEntity(overlay, [](WorldEntity& record) { record.entity.dead(false); }); };
        auto hide = [overlay] { editEntity(overlay, [](WorldEntity& record) { record.entity.dead(true); }); };
        auto fade = [overlay, display](double progress, double) mutable {
            double alpha = 1;
            if (progress < 0.1)
                alpha = progress / 0.1;
            else if (progress > 0.9)
                alpha = (1 - progress) / 0.1;
            display.color = {1, 1, 1, static_cast<float>(alpha)};
            editEntity(overlay, [&display](WorldEntity& record) {
                record.write(display);
                record.entity.dead(false);
            });
        };
        world.put(History::makeSimple(event.sectionStart + start, length, hide, show, fade, History::none, 1));
    };
}

class Parser {
public:
    Level level;

    void line(std::string_view text) {
        ++_lineNo;
        _lineText = text;
        text = platform::trimUnicodeWhiteSpace(text);
        if (text.empty() || text.starts_with('#'))
            return;
        using Statement = void (Parser::*)(std::string_view rest);
        // Prefix tests in this order, without a separator after the keyword.
        static constexpr std::pair<std::string_view, Statement> statements[] = {
            {"generator", &Parser::generator}, {"bullets", &Parser::bullets}, {"unset", &Parser::unset},
            {"push", &Parser::push},           {"patch", &Parser::patch},     {"spawn", &Parser::spawn},
            {"wait", &Parser::wait},           {"toast", &Parser::toast},
        };
        for (auto [keyword, statement] : statements) {
            if (text.starts_with(keyword)) {
                try {
                    (this->*statement)(stripFront(text.substr(keyword.size())));
                } catch (const platform::Exception& failure) {
                    platform::raiseChained("Error in line " + std::to_string(_lineNo) + ": " + failure.message());
                }
                return;
            }
        }
        syntaxError(_lineNo, ": Unexpected statement, expected generator, bullets, unset or push");
    }

private:
    // The builder stored under `name`, or null.
    std::shared_ptr<GenericEntityBuilder> find(std::string_view name) const {
        auto found = _generators.find(std::string(name));
        return found == _generators.end() ? nullptr : found->second;
    }

    // A timed statement needs a section to join.
    Section* lastSection() {
        if (level.sections.empty()) {
            contentError(_lineNo, ": No section to add to, expected 'push section' before timed statements");
            return nullptr;
        }
        return &level.sections.back();
    }

    void applyJson(GenericEntityBuilder& builder, std::string_view text) {
        platform::Json json;
        try {
            json = platform::parseJson(text);
        } catch (const platform::JsonError& failure) {
            // The reader counts from the start of the JSON text, the script's
            // author from the start of the line, which holds one line of it.
            const std::size_t column = std::size_t(text.data() - _lineText.data()) + failure.column;
            platform::raiseChained("Malformed JSON at column " + std::to_string(column) + ": " + failure.reason);
        }
        if (!json.is_object())
            platform::raise("generator changes must be a json object");
        for (const auto& [key, value] : json.items())
            builder.setJson(key, value);
    }

    void generator(std::string_view rest) {
        std::string_view name = firstWord(rest);
        std::string_view after = stripFront(textAfterWord(rest));
        if (!after.starts_with("from")) {
            // The message's own words (the name comes before "from"), which its readers match: keep them.
            syntaxError(_lineNo, ": Expected generator name to follow 'from'");
            return;
        }
        std::string path(stripFront(after.substr(4)));
        _generators[std::string(name)] = GenericEntityBuilder::fromFile(path);
    }

    void bullets(std::string_view rest) {
        std::string_view target = firstWord(rest);
        std::string_view child = textAfterWord(rest);
        std::shared_ptr<GenericEntityBuilder> dst = find(target);
        if (!dst)
            return notFound(_lineNo, target);
        std::shared_ptr<GenericEntityBuilder> gen = find(child);
        if (!gen)
            return notFound(_lineNo, child);
        if (!_cycles)
            level.shotCycles = _cycles = std::make_shared<ShotCycles>();
        _cycles->linked.push_back(dst);
        dst->bullets.push_back(gen);
    }

    void unset(std::string_view rest) {
        if (!rest.starts_with("generator")) {
            syntaxError(_lineNo, ": Unknown directive to unset");
            return;
        }
        // "non-existant" is the message's own spelling, which its readers match: keep it.
        if (_generators.erase(std::string(stripFront(rest.substr(9)))) == 0)
            contentError(_lineNo, ": Trying to undefine non-existant generator");
    }

    void push(std::string_view rest) {
        if (!rest.starts_with("section")) {
            syntaxError(_lineNo, ": Unknown directive to push");
            return;
        }
        level.sections.emplace_back();
    }

    void patch(std::string_view rest) {
        std::string_view name = firstWord(rest);
        std::shared_ptr<GenericEntityBuilder> builder = find(name);
        if (!builder)
            return notFound(_lineNo, name);
        applyJson(*builder, stripFront(textAfterWord(rest)));
    }

    void spawn(std::string_view rest) {
        double time = parseDuration(rest, _lineNo);
        std::string_view name = firstWord(rest);
        std::shared_ptr<GenericEntityBuilder> builder = find(name);
        if (!builder)
            return notFound(_lineNo, name);
        std::string_view json = stripFront(textAfterWord(rest));
        if (!json.empty())
            applyJson(*builder, json);
        if (Section* section = lastSection())
            section->events.push_back(std::make_shared<Section::Event>(time, builder->store(), false));
    }

    void wait(std::string_view rest) {
        double start = parseDuration(rest, _lineNo);
        double length = parseDuration(rest, _lineNo);
        if (std::isnan(start) || std::isnan(length))
            return;
        if (Section* section = lastSection())
            section->events.push_back(std::make_shared<Section::Event>(start, waitAction(start, length), false));
    }

    void toast(std::string_view rest) {
        double start = parseDuration(rest, _lineNo);
        double length = parseDuration(rest, _lineNo);
        if (std::isnan(start) || std::isnan(length))
            return;
        const crunch::Crunch::Image* image = findAtlasImage(rest);
        if (!image) {
            contentError(_lineNo, ": Could not find toast sprite");
            return;
        }
        DisplayComponent display;
        display.sprite = *image;
        display.color = {1, 1, 1, 1};
        display.scale = {0.5f, 0.5f};
        PositionComponent place;
        place.position = {(playField.x - 0.5f * static_cast<float>(image->width)) * 0.5f,
                          playField.y - 0.5f * static_cast<float>(image->height) - 16};
        Entity overlay = world.putEntity(true, display, place);
        if (Section* section = lastSection())
            section->events.push_back(
                std::make_shared<Section::Event>(start, toastAction(start, length, overlay, display), false));
    }

    std::int32_t _lineNo = 0;
    // The line being read, as it stands in the script.
    std::string_view _lineText;
    std::unordered_map<std::string, std::shared_ptr<GenericEntityBuilder>> _generators;
    std::shared_ptr<ShotCycles> _cycles;
};

} // namespace

Section::Event::Event(double time, Action call, bool finished)
    : time(time), call(std::move(call)), finished(finished) {}

void Section::Event::fire() {
    firedAt = world.now();
    WorldClock::PutScope scope(world, puts);
    call(*this);
}

void Section::Event::unfire() {
    finished = false;
    firedAt = std::numeric_limits<double>::quiet_NaN();
    std::vector<RecordRef> taken;
    taken.swap(puts);
    world.withdraw(taken);
}

double Section::now() const { return world.now() - startTime; }

// Events fire in their order once the section clock reaches them. Running back
// un-fires those the clock is before again, and those fired at this clock or
// later: the frames that fired them are being replaced, and the ones that are
// due fire again from this frame, as a frame run forwards to it would.
void Section::update() {
    const bool back = world.speed < 0;
    if (back)
        while (index > 0 && (events[index - 1]->time > now() || !(events[index - 1]->firedAt < world.now()))) {
            events[index - 1]->unfire();
            --index;
        }
    // The section's clock starts with the frame that first runs it; when a
    // rewind replaces that frame, it starts again with this one (every event
    // fired since has just been un-fired).
    if (std::isnan(startTime) || (back && !(startTime < world.now()))) {
        startTime = world.now();
        for (auto& event : events)
            event->sectionStart = startTime;
    }
    if (!(world.speed > 0) && !back)
        return;  // a standing clock replaces no frame
    while (index < static_cast<std::int32_t>(events.size()) && now() >= events[index]->time) {
        std::shared_ptr<Event> event = events[index];
        event->fire();
        ++index;
    }
}

void Level::update() {
    if (world.cleaning())
        return;
    if (cleanAsked) {
        cleanAsked = false;
        // Taken back by a rewind, not carried out: the section is open again.
        if (world.wipes() == wipesAtAsk)
            --index;
    }
    if (index >= static_cast<std::int32_t>(sections.size()))
        return;
    Section& section = sections[index];
    section.update();
    // A backward frame to a clock stands for the frame at that clock, so it
    // completes a section that is over there too. A later step back to or
    // before the request takes it back, and the section opens again (above,
    // next frame).
    for (const auto& event : section.events)
        if (!event->finished)
            return;
    ++index;
    cleanAsked = true;
    wipesAtAsk = world.wipes();
    world.cleanHistory();
}

Level Level::parse(const std::vector<std::string>& lines) {
    Parser parser;
    for (const std::string& line : lines)
        parser.line(line);
    return std::move(parser.level);
}

std::vector<std::string> Level::linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        lines.emplace_back(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return lines;
}

std::vector<std::string> Level::linesOfFile(const std::string& path) { return linesOf(platform::readFileText(path)); }

Level Level::parseFile(const std::string& path) {
    const std::vector<std::string> lines = linesOfFile(path);
    return platform::naming(path, [&] { return parse(lines); });
}

double parseDuration(std::string_view& line, std::int32_t lineNo) {
    std::string_view word = firstWord(line);
    line = stripFront(textAfterWord(line));
    if (word == "nan")
        return notANumber;
    if (word == "inf")
        return std::numeric_limits<double>::infinity();
    if (word.ends_with("ms"))
        return toDouble(word.substr(0, word.size() - 2)) / 1000;
    if (word.ends_with("s"))
        return toDouble(word.substr(0, word.size() - 1));
    syntaxError(lineNo, ": duration must end with s or ms");
    return notANumber;
}

} // namespace game
