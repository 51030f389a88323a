#include "game/entities/builder.h"

#include "game/history.h"
#include "game/systems/controls.h"
#include "game/world.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "resources.h"

#include <array>
#include <cmath>
#include <iostream>
#include <utility>

namespace game {

namespace {

using platform::Json;

constexpr std::int32_t outOfRangeInt = std::numeric_limits<std::int32_t>::min();

// Converting a double outside the float range is undefined; the readers
// round as IEEE round-to-nearest would. Everything below the midpoint between
// the largest float and 2^128 rounds to the largest float; the midpoint
// itself ties to the even neighbour, 2^128, which is infinity.
float toSingle(double value) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double midpoint = double(largest) + 0x1p103; // half of its last place, 2^104
    const double magnitude = std::abs(value);
    if (magnitude >= midpoint)
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (magnitude > double(largest))
        return value < 0 ? -largest : largest;
    return static_cast<float>(value);
}

bool isNumber(const Json& json) { return json.is_number(); }

double numberOf(const Json& json) {
    if (platform::isFloating(json))
        return json.get<double>();
    if (platform::isUnsignedInteger(json))
        return static_cast<double>(json.get<std::uint64_t>());
    return static_cast<double>(json.get<std::int64_t>());
}

std::uint32_t low32Bits(const Json& json) {
    if (platform::isUnsignedInteger(json))
        return static_cast<std::uint32_t>(json.get<std::uint64_t>());
    return static_cast<std::uint32_t>(json.get<std::int64_t>());
}

struct MaskName {
    std::string_view name;
    std::uint32_t value;
};

constexpr std::array<MaskName, 5> maskNames{{
    {"none", CollisionComponent::Mask::none},
    {"player", CollisionComponent::Mask::player},
    {"enemyGeneric", CollisionComponent::Mask::enemyGeneric},
    {"playerShot", CollisionComponent::Mask::playerShot},
    {"enemyShot", CollisionComponent::Mask::enemyShot},
}};

template <std::size_t N>
bool readComponents(std::string_view name, const Json& json, std::array<float*, N> out) {
    if (!json.is_array()) {
        std::cerr << name << " property only accepts array values\n";
        return false;
    }
    if (json.size() != N) {
        std::cerr << name << " property expected " << N << "-size array but got " << json.size() << "-size array\n";
        return false;
    }
    for (const Json& element : json) {
        if (!platform::isFloating(element) && !platform::isSignedInteger(element)) {
            std::cerr << name << " property must consist entirely out of numbers\n";
            return false;
        }
    }
    for (std::size_t i = 0; i < N; ++i)
        *out[i] = toSingle(numberOf(json[i]));
    return true;
}

// Every number is a time, NaN and the infinities too: an infinite interval
// plans the next shot at +infinity, which never comes, an infinite length is
// an endless life. A shot interval must not be negative, or a chain of shots
// would plan its next shot before the present, where the put fires it at
// once, without end.
bool readTime(std::string_view name, const Json& json, double& out, bool notNegative) {
    double value = 0;
    if (!readNumeric(name, json, value))
        return false;
    if (notNegative && value < 0) {
        std::cerr << name << " property only accepts numbers of 0 or more\n";
        return false;
    }
    out = value;
    return true;
}

// The shots fired in the present world update, told apart by the clock they
// fire at. A rewind forgets them: what it takes back fires anew when the
// clock gets there again, and may do so in full.
class ShotBudget {
public:
    bool take() {
        if (world.now() != _clock) {
            _clock = world.now();
            _fired = 0;
        }
        if (_fired == GenericEntityBuilder::shotsPerUpdate)
            return false;
        ++_fired;
        return true;
    }
    void forget() { _clock = std::numeric_limits<double>::quiet_NaN(); }

private:
    double _clock = std::numeric_limits<double>::quiet_NaN();
    std::size_t _fired = 0;
};

ShotBudget shotBudget;

// Builder files are UTF-8 text throughout, also after the JSON value.
std::string readUtf8File(const std::string& file) {
    std::string text = platform::readFileText(file);
    for (std::size_t offset = 0; offset < text.size();) {
        platform::DecodedCodePoint next = platform::decodeUtf8(text, offset);
        if (!next.valid)
            platform::raise("Entity builder file " + file + " is not valid UTF-8 (byte " + std::to_string(offset) + ")");
        offset += next.length;
    }
    return text;
}

} // namespace

bool readNumeric(std::string_view name, const Json& json, double& out) {
    if (!isNumber(json)) {
        std::cerr << name << " property only accepts numeric values\n";
        return false;
    }
    out = numberOf(json);
    return true;
}

bool readNumeric(std::string_view name, const Json& json, float& out) {
    double value = 0;
    if (!readNumeric(name, json, value))
        return false;
    out = toSingle(value);
    return true;
}

bool readNumeric(std::string_view name, const Json& json, std::int32_t& out) {
    if (!isNumber(json)) {
        std::cerr << name << " property only accepts numeric values\n";
        return false;
    }
    if (platform::isFloating(json)) {
        double value = std::trunc(json.get<double>());
        bool inRange = value >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
                       value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
        out = inRange ? static_cast<std::int32_t>(value) : outOfRangeInt;
    } else {
        out = static_cast<std::int32_t>(low32Bits(json));
    }
    return true;
}

bool readVector(std::string_view name, const Json& json, vec2& out) {
    vec2 value = out;
    if (!readComponents<2>(name, json, {&value.x, &value.y}))
        return false;
    out = value;
    return true;
}

bool readVector(std::string_view name, const Json& json, vec4& out) {
    vec4 value = out;
    if (!readComponents<4>(name, json, {&value.x, &value.y, &value.z, &value.w}))
        return false;
    out = value;
    return true;
}

bool readCollisionMask(std::string_view name, const Json& json, std::uint32_t& out) {
    if (platform::isSignedInteger(json)) {
        out = low32Bits(json);
        return true;
    }
    if (!json.is_string()) {
        std::cerr << name << " property only accepts int/string values\n";
        return false;
    }
    const std::string& text = json.get_ref<const std::string&>();
    for (const auto& member : maskNames) {
        if (text == member.name) {
            out = member.value;
            return true;
        }
    }
    std::cerr << "'" << text << "' is not a valid " << name << " value. Valid values are: ";
    for (std::size_t i = 0; i < maskNames.size(); ++i)
        std::cerr << (i ? ", " : "") << '"' << maskNames[i].name << '"';
    std::cerr << '\n';
    return false;
}

const crunch::Crunch::Image* findAtlasImage(std::string_view name) {
    const auto& pages = R.spritesheet.sprites.textures;
    if (pages.empty())
        return nullptr;
    for (const auto& image : pages[0].images)
        if (image.name == name)
            return &image;
    return nullptr;
}

// A child whose last holder is this list would die inside this destructor,
// and its own children inside its destructor, one stack frame per link. So
// its list is taken over before it dies, and it dies with an empty one; a
// child that others still hold keeps its list.
GenericEntityBuilder::~GenericEntityBuilder() {
    std::vector<std::shared_ptr<GenericEntityBuilder>> pending = std::move(bullets);
    while (!pending.empty()) {
        std::shared_ptr<GenericEntityBuilder> child = std::move(pending.back());
        pending.pop_back();
        if (child.use_count() == 1) {
            for (auto& grandchild : child->bullets)
                pending.push_back(std::move(grandchild));
            child->bullets.clear();
        }
    }
}

bool GenericEntityBuilder::setJson(const std::string& property, const Json& json) {
    if (property == "hp" || property == "max_hp")
        return readNumeric(property, json, maxHp);
    if (property == "mask" || property == "type")
        return readCollisionMask(property, json, collision);
    if (property == "color")
        return readVector(property, json, color);
    if (property == "itime" || property == "invuln_time" || property == "invulnerability_time")
        return readNumeric(property, json, invulnTime);
    if (property == "scale")
        return readVector(property, json, scale);
    if (property == "position")
        return readVector(property, json, position);
    if (property == "velocity")
        return readVector(property, json, velocity);
    if (property == "length")
        return readTime(property, json, length, false);
    if (property == "offset")
        return readTime(property, json, offset, false);
    if (property == "interval")
        return readTime(property, json, interval, true);
    if (property == "rotation")
        return readNumeric(property, json, rotation);
    if (property == "sprite") {
        if (!json.is_string()) {
            std::cerr << "sprite property only accepts string values\n";
            return false;
        }
        const std::string& name = json.get_ref<const std::string&>();
        const crunch::Crunch::Image* image = findAtlasImage(name);
        if (!image) {
            std::cerr << "Could not find sprite " << name << '\n';
            return false;
        }
        sprite = *image;
        return true;
    }
    if (property == "interpolation") {
        if (!json.is_string()) {
            std::cerr << "interpolation property only accepts strings\n";
            return false;
        }
        const std::string& name = json.get_ref<const std::string&>();
        if (InterpolationFunction function = interpolationNamed(name)) {
            interpolation = function;
            return true;
        }
        std::cerr << "unknown interpolation property '" << name << "', only accepts ";
        for (std::size_t i = 0; i < InterpolationFuncs.size(); ++i)
            std::cerr << (i ? ", " : "") << '"' << InterpolationFuncs[i] << '"';
        std::cerr << '\n';
        return false;
    }
    if (property == "circle") {
        if (!json.is_object()) {
            std::cerr << "circle property only accepts object values\n";
            return false;
        }
        CollisionComponent::Circle circle;
        for (const auto& [key, value] : json.items()) {
            if (key == "mask") {
                std::uint32_t mask = 0;
                if (readCollisionMask("mask", value, mask))
                    circle.mask = mask;
            } else if (key == "center" || key == "offset") {
                readVector(key, value, circle.center);
            } else if (key == "radius") {
                readNumeric("radius", value, circle.radius);
            } else {
                std::cerr << "ignoring unknown circle property: " << key << '\n';
            }
        }
        if (circles.size() >= maxCircles) {
            std::cerr << "circle property refused: an entity holds at most " << maxCircles << " circles\n";
            return false;
        }
        circles.push_back(circle);
        return true;
    }
    if (property == "circles") {
        if (json.is_null()) {
            circles.clear();
            return true;
        }
        if (!json.is_array()) {
            std::cerr << "circles property only accepts arrays of objects or null\n";
            return false;
        }
        circles.clear();
        for (const Json& element : json)
            setJson("circle", element);
        return true;
    }
    std::cerr << "Ignoring unknown entity builder property: " << property << '\n';
    return false;
}

std::shared_ptr<BuiltEntity> GenericEntityBuilder::prepare() {
    auto entity = std::make_shared<BuiltEntity>(sprite, velocity, scale, color, rotation);
    if (maxHp != 0)
        entity->maxHealth(maxHp);
    if (!std::isnan(invulnTime))
        entity->invulnTime(invulnTime);
    if (collision != CollisionComponent::Mask::none)
        entity->type(collision);
    entity->interpolate = interpolation ? interpolation : interp_linear;
    for (const auto& circle : circles)
        entity->addCircle(circle.mask, circle.center, circle.radius);
    return entity;
}

GenericEntityBuilder::SpawnAction GenericEntityBuilder::store() {
    auto entity = prepare();
    return [self = shared_from_this(), entity, start = position, delay = offset, life = length](Section::Event& event) {
        entity->create(start, delay, life);
        self->postSpawn(event, entity);
    };
}

std::shared_ptr<BuiltEntity> GenericEntityBuilder::build() {
    auto entity = prepare();
    entity->create(position, offset, length);
    return entity;
}

std::shared_ptr<BuiltEntity> GenericEntityBuilder::build(Section::Event& event) {
    auto entity = build();
    postSpawn(event, entity);
    return entity;
}

void GenericEntityBuilder::postSpawn(Section::Event& event, const std::shared_ptr<BuiltEntity>& entity) {
    double start = world.now() + offset;
    // The death actions live in the entity they end; the event may be gone
    // before the world's records are. The event counts as finished while any
    // of its entities has died: a rewind that takes a death back takes the
    // count back with it.
    BuiltEntity* self = entity.get();
    auto held = event.weak_from_this();
    entity->onDeath = [held, start, self] {
        if (auto event = held.lock()) {
            ++event->deaths;
            event->finished = true;
        }
        world.endNow(start, self->historyID);
    };
    entity->onRevive = [held] {
        if (auto event = held.lock()) {
            --event->deaths;
            event->finished = event->deaths > 0;
        }
    };
    for (const auto& child : bullets)
        makeChildEffects(event, entity, child, world.now() + child->offset + child->interval);
}

// The shot trigger. Its undo does nothing of its own: what its redo put (the
// shot, the next trigger) goes back with it, and the world plans the trigger
// again while the chain that put it stands.
void GenericEntityBuilder::makeChildEffects(Section::Event& event, const std::shared_ptr<BuiltEntity>& entity,
                                            const std::shared_ptr<GenericEntityBuilder>& child, double time) {
    auto redo = [self = shared_from_this(), held = event.weak_from_this(), entity, child] {
        auto event = held.lock();
        if (!event || event->finished)
            return;
        const double now = world.now();
        if (shotBudget.take())
            self->shootChild(*event, entity, child);
        // An interval too small to move the clock (0 among them) fires once
        // per forward update: the next trigger waits for the next clock value,
        // so that no put runs it at once.
        const double next = std::max(now + child->interval, std::nextafter(now, std::numeric_limits<double>::infinity()));
        self->makeChildEffects(*event, entity, child, next);
    };
    // A rewind that takes the shot back lets its replay fire it again.
    auto undo = [] { shotBudget.forget(); };
    world.put(History::makeTrigger(time, std::move(undo), std::move(redo), entity->historyID, -1));
}

std::shared_ptr<BuiltEntity> GenericEntityBuilder::shootChild(Section::Event& event,
                                                             const std::shared_ptr<BuiltEntity>& parent,
                                                             const std::shared_ptr<GenericEntityBuilder>& child) {
    bool found = false;
    vec2 spawn{0, 0};
    edit(*parent, [&](WorldEntity& record) {
        spawn = record.read<PositionComponent>().position + vec2{0, 16};
        found = true;
    });
    if (!found)
        return nullptr;

    vec2 savedVelocity = child->velocity;
    double savedOffset = child->offset;
    if (std::isnan(child->rotation)) {
        vec2 direction{-1, 0};
        editEntity(controls.player,
                   [&](WorldEntity& record) { direction = record.read<PositionComponent>().position - spawn; });
        float angle = std::atan2(direction.y, direction.x);
        float c = std::cos(angle);
        float s = std::sin(angle);
        vec2 v = child->velocity;
        child->velocity = {c * v.x - s * v.y, s * v.x + c * v.y};
    }
    child->position = spawn;
    child->offset = 0;
    auto shot = child->build(event);
    child->velocity = savedVelocity;
    child->offset = savedOffset;
    return shot;
}

std::shared_ptr<GenericEntityBuilder> GenericEntityBuilder::fromFile(const std::string& file) {
    const std::string text = readUtf8File(file);
    platform::Json json;
    try {
        json = platform::parseJson(text, {.specialFloats = true});
    } catch (const platform::Exception& failure) {
        platform::raiseChained("Malformed JSON in entity builder file " + file + ": " + failure.message());
    }
    return platform::naming(file, [&] { return fromJson(json); });
}

std::shared_ptr<GenericEntityBuilder> GenericEntityBuilder::fromJson(const Json& json) {
    if (!json.is_object())
        platform::raise("entity builder file must be a json object");
    auto builder = std::make_shared<GenericEntityBuilder>();
    for (const auto& [key, value] : json.items())
        builder->setJson(key, value);
    return builder;
}

} // namespace game
