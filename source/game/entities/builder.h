#pragma once

// Entity builders: named, mutable blueprints of scripted enemies and bullets,
// read from JSON files and changed by the level script, that spawn history
// entities and fire chains of child shots through shot triggers.

#include "crunch/crunch.h"
#include "game/components.h"
#include "game/entities/historyentity.h"
#include "game/entities/interpolation.h"
#include "game/level.h"
#include "platform/json.h"
#include "platform/linalg.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using platform::vec2;
using platform::vec4;

// The entity a builder makes.
using BuiltEntity = BasicMovingEntity<GenericDrawableHistoryEntity>;

// Shared: the level's table, spawn actions, other builders' child lists and
// pending shot triggers hold builders.
class GenericEntityBuilder : public std::enable_shared_from_this<GenericEntityBuilder> {
public:
    using SpawnAction = Section::Event::Action;

    // An entity holds this many collision circles; a builder keeps no more.
    static constexpr std::size_t maxCircles = 8;
    // Shots that fire shots multiply without bound (a builder that fires
    // itself without an interval doubles its shots in every update): all
    // builders together fire at most this many shots in one world update.
    // A chain whose shot is refused plans its next one all the same.
    static constexpr std::size_t shotsPerUpdate = 512;

    crunch::Crunch::Image sprite;
    vec2 position{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    double offset = 0;
    double length = 0;
    double interval = 0;
    vec2 velocity{0, 0};
    InterpolationFunction interpolation = nullptr; // null: "linear"
    vec2 scale{1, 1};
    vec4 color{1, 1, 1, 1};
    float rotation = std::numeric_limits<float>::quiet_NaN();
    std::int32_t maxHp = 0;
    double invulnTime = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t collision = CollisionComponent::Mask::none;
    std::vector<CollisionComponent::Circle> circles;
    std::vector<std::shared_ptr<GenericEntityBuilder>> bullets;

    // Lets go of the child lists without nesting a call per link, so that a
    // chain of any length dies on the stack's first frames.
    virtual ~GenericEntityBuilder();

    // Sets the property named by `property`; a refused value keeps the field
    // as it was after one line on standard error. Raises nothing.
    virtual bool setJson(const std::string& property, const platform::Json& json);
    virtual std::shared_ptr<BuiltEntity> prepare();
    // Prepares one entity object now; the action spawns it each time the
    // event fires, with the position, offset and length of this moment.
    virtual SpawnAction store();
    virtual std::shared_ptr<BuiltEntity> build();
    virtual std::shared_ptr<BuiltEntity> build(Section::Event& event);
    virtual void postSpawn(Section::Event& event, const std::shared_ptr<BuiltEntity>& entity);
    // Puts the shot trigger of a new chain at `time`.
    virtual void makeChildEffects(Section::Event& event, const std::shared_ptr<BuiltEntity>& entity,
                                  const std::shared_ptr<GenericEntityBuilder>& bullets, double time);
    // The shot, or null when the parent is not in the world.
    virtual std::shared_ptr<BuiltEntity> shootChild(Section::Event& event, const std::shared_ptr<BuiltEntity>& parent,
                                                    const std::shared_ptr<GenericEntityBuilder>& bullets);

    // Raises, naming the file, when it cannot be read, holds malformed JSON,
    // or its value is no object.
    static std::shared_ptr<GenericEntityBuilder> fromFile(const std::string& file);
    static std::shared_ptr<GenericEntityBuilder> fromJson(const platform::Json& json);

};

// The readers of property values: each writes `out` only when it takes the
// value, and otherwise writes one line naming `name` on standard error.
bool readNumeric(std::string_view name, const platform::Json& json, double& out);
bool readNumeric(std::string_view name, const platform::Json& json, float& out);
bool readNumeric(std::string_view name, const platform::Json& json, std::int32_t& out);
bool readVector(std::string_view name, const platform::Json& json, vec2& out);
bool readVector(std::string_view name, const platform::Json& json, vec4& out);
bool readCollisionMask(std::string_view name, const platform::Json& json, std::uint32_t& out);

// The first image of the game atlas's page 0 named exactly `name`, or null.
const crunch::Crunch::Image* findAtlasImage(std::string_view name);

} // namespace game
