/*
 * Tests how GenericEntityBuilder reads its JSON properties, builds world entities from them, and,
 * through store(), fires entities and their child shots as section events that play forwards and
 * backwards in world time. Each test starts from resetGame with two sprite images, and builders
 * come from builderOf, which parses JSON with the special float words allowed. A stored spawn is
 * wrapped in a Section::Event, which fires when it is called on itself. world.update then drives
 * lives, shots and rewinds, with world.speed set to -1 for backward steps. playAfter replays a
 * whole parent-and-child scenario from a reset, so a run that rewinds can be compared with a
 * straight run through the same clocks.
 */
#include "game/entities/builder.h"

#include "game/components.h"
#include "support/raised.h"
#include "support/scriptsupport.h"
#include "game/systems/controls.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using testsupport::image;
using testsupport::resetGame;
using testsupport::writeScratchFile;

// Limits used by the expected values: float NaN, infinity and the largest finite float, and the
// double infinity that times are kept in.
constexpr float nanf = std::numeric_limits<float>::quiet_NaN();
constexpr float inff = std::numeric_limits<float>::infinity();
constexpr float maxf = std::numeric_limits<float>::max();
constexpr double inf = std::numeric_limits<double>::infinity();

// With specialFloats on, the strings "NaN", "Infinite" and "-Infinite" stand for numbers; the
// table below still refuses "nan" as a number.
std::shared_ptr<GenericEntityBuilder> builderOf(const std::string& json) {
    return GenericEntityBuilder::fromJson(platform::parseJson(json, {.specialFloats = true}));
}

class BuilderTest : public ::testing::Test {
protected:
    // Every test starts from a fresh game holding an 8 by 8 "bullet" and a 32 by 16 "ufo" image
    // for builders to name.
    void SetUp() override { resetGame({image("bullet", 8, 8), image("ufo", 32, 16)}); }

    // The world record of a history entity's newest entity.
    WorldEntity& recordOf(const BuiltEntity& entity) {
        // A negative index fails the check before it is cast to a position in the entity list.
        std::int64_t index = world.getEntity(entity.entity);
        EXPECT_GE(index, 0);
        return world.entities[static_cast<std::size_t>(index)];
    }

    // A parent spawned now from `parentJson`, whose entities fire `child`; the
    // shots stop once the returned event is gone.
    std::shared_ptr<Section::Event> spawnFiring(const std::string& parentJson,
                                                const std::shared_ptr<GenericEntityBuilder>& child) {
        auto parent = builderOf(parentJson);
        parent->bullets.push_back(child);
        // The event starts at time 0 and carries the frozen spawn; calling it on itself puts the
        // parent into the world now.
        auto event = std::make_shared<Section::Event>(0, parent->store(), false);
        event->call(*event);
        return event;
    }

    // A player at `position`, as the application makes it.
    void putPlayer(vec2 position) {
        PositionComponent place;
        place.position = position;
        // Only a position is set, which is all the aiming code reads of the player.
        controls.player = world.putEntity(place);
    }
};

// A builder read from {} must equal the defaults: NaN position, rotation and invulnTime mark
// values left unset, while scale and color default to ones.
TEST_F(BuilderTest, EmptyObjectGivesTheNewBuilderValues) {
    auto builder = builderOf("{}");
    EXPECT_EQ(builder->sprite, crunch::Crunch::Image{});
    EXPECT_TRUE(std::isnan(builder->position.x) && std::isnan(builder->position.y));
    EXPECT_EQ(builder->offset, 0);
    EXPECT_EQ(builder->length, 0);
    EXPECT_EQ(builder->interval, 0);
    EXPECT_EQ(builder->velocity, (vec2{0, 0}));
    EXPECT_EQ(builder->interpolation, nullptr);
    EXPECT_EQ(builder->scale, (vec2{1, 1}));
    EXPECT_EQ(builder->color, (vec4{1, 1, 1, 1}));
    EXPECT_TRUE(std::isnan(builder->rotation));
    EXPECT_EQ(builder->maxHp, 0);
    EXPECT_TRUE(std::isnan(builder->invulnTime));
    EXPECT_EQ(builder->collision, 0u);
    EXPECT_TRUE(builder->circles.empty());
    EXPECT_TRUE(builder->bullets.empty());
}

// Bit-exact float comparison that lets NaN equal NaN.
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
bool same(vec2 a, vec2 b) { return same(a.x, b.x) && same(a.y, b.y); }

TEST_F(BuilderTest, ALongChainDiesWithItsHeadAndChildrenHeldElsewhereKeepTheirLists) {
    // Dying one inside another, the links of so long a chain overflowed the
    // stack. Halfway along, a link also fires `kept`, which is held here and
    // must keep its own child.
    constexpr std::size_t links = 200000;
    // Each link owns the next through bullets, so releasing head frees all 200000 links; the test
    // passes only if that release finishes and leaves kept alive.
    auto head = std::make_shared<GenericEntityBuilder>();
    auto kept = std::make_shared<GenericEntityBuilder>();
    kept->bullets.push_back(std::make_shared<GenericEntityBuilder>());
    const std::weak_ptr<GenericEntityBuilder> keptChild = kept->bullets.front();
    std::weak_ptr<GenericEntityBuilder> tail;
    GenericEntityBuilder* last = head.get();
    for (std::size_t i = 0; i < links; ++i) {
        auto next = std::make_shared<GenericEntityBuilder>();
        last->bullets.push_back(next);
        // links / 2 is 100000, so the middle link also holds kept as a second child.
        if (i == links / 2)
            last->bullets.push_back(kept);
        last = next.get();
        tail = next;
    }
    head.reset();
    EXPECT_TRUE(tail.expired());
    // Once the chain is gone, the test's own pointer must be kept's only owner, and kept's child
    // must be the same object as before.
    EXPECT_EQ(kept.use_count(), 1);
    ASSERT_EQ(kept->bullets.size(), 1u);
    EXPECT_EQ(kept->bullets.front(), keptChild.lock());
}

// Each case is a one-member object passed straight to setJson: taken is its return value, error
// the exact text on standard error, and check a predicate on the resulting builder.
TEST_F(BuilderTest, KeyTableWithTheReaderRules) {
    using Check = std::function<bool(const GenericEntityBuilder&)>;
    struct Case {
        std::string json;  // one member
        bool taken;
        std::string error; // the line on standard error
        Check check;
    };
    // fresh holds the defaults; unchanged compares against it, using same for the fields that hold
    // NaN, which == would never match.
    const GenericEntityBuilder fresh;
    auto hp = [](std::int32_t v) -> Check { return [v](const auto& b) { return b.maxHp == v; }; };
    auto mask = [](std::uint32_t v) -> Check { return [v](const auto& b) { return b.collision == v; }; };
    auto unchanged = [&fresh](const GenericEntityBuilder& b) {
        return b.maxHp == fresh.maxHp && b.collision == fresh.collision && b.color == fresh.color &&
               b.scale == fresh.scale && same(b.position, fresh.position) && b.velocity == fresh.velocity &&
               b.length == fresh.length && b.offset == fresh.offset && b.interval == fresh.interval &&
               same(b.rotation, fresh.rotation) && b.sprite == fresh.sprite && b.interpolation == nullptr &&
               b.circles.empty() && std::isnan(b.invulnTime);
    };
    const std::string masks = R"("none", "player", "enemyGeneric", "playerShot", "enemyShot")";
    const std::string curves = R"("linear", "quadratic", "cubic", "quartic", "quintic", "boss1")";
    // The hp cases truncate toward zero and wrap to 32 bits: 2.7 gives 2, -1.5 gives -1, and
    // 4294967297 and 9223372036854775809 both give 1, while 1e10, NaN and minus infinity give the
    // smallest int32. Strings and booleans are refused. mask and type take a name from one shared
    // list or an integer wrapped to 32 bits, but refuse a float or a value above the int64 range.
    // A refused value returns false, logs one line and changes nothing. Intervals must be 0 or
    // more, yet NaN and infinity pass. Unknown keys are logged and refused.
    const Case cases[] = {
        {R"({"hp": 3})", true, "", hp(3)},
        {R"({"max_hp": 2.7})", true, "", hp(2)},
        {R"({"hp": -1.5})", true, "", hp(-1)},
        {R"({"hp": 1e10})", true, "", hp(std::numeric_limits<std::int32_t>::min())},
        {R"({"hp": "NaN"})", true, "", hp(std::numeric_limits<std::int32_t>::min())},
        {R"({"hp": "-Infinite"})", true, "", hp(std::numeric_limits<std::int32_t>::min())},
        {R"({"hp": 4294967297})", true, "", hp(1)},
        {R"({"hp": 9223372036854775809})", true, "", hp(1)},
        {R"({"hp": "3"})", false, "hp property only accepts numeric values\n", unchanged},
        {R"({"max_hp": true})", false, "max_hp property only accepts numeric values\n", unchanged},
        {R"({"mask": "playerShot"})", true, "", mask(0xFFFFFFFE)},
        {R"({"type": "player"})", true, "", mask(1)},
        {R"({"mask": "enemyShot"})", true, "", mask(1)},
        {R"({"mask": "enemyGeneric"})", true, "", mask(2)},
        {R"({"mask": -2})", true, "", mask(0xFFFFFFFE)},
        {R"({"mask": 4294967298})", true, "", mask(2)},
        {R"({"mask": 2.0})", false, "mask property only accepts int/string values\n", unchanged},
        {R"({"type": 18446744073709551615})", false, "type property only accepts int/string values\n", unchanged},
        {R"({"mask": "PlayerShot"})", false, "'PlayerShot' is not a valid mask value. Valid values are: " + masks + "\n",
         unchanged},
        {R"({"type": "players"})", false, "'players' is not a valid type value. Valid values are: " + masks + "\n",
         unchanged},
        {R"({"color": [0.5, 1, 0, 1]})", true, "", [](const auto& b) { return b.color == vec4{0.5f, 1, 0, 1}; }},
        {R"({"color": [1, 2, 3]})", false, "color property expected 4-size array but got 3-size array\n", unchanged},
        {R"({"color": "red"})", false, "color property only accepts array values\n", unchanged},
        {R"({"color": [1, "x", 2, 3]})", false, "color property must consist entirely out of numbers\n", unchanged},
        {R"({"color": [1, 9223372036854775808, 0, 0]})", false,
         "color property must consist entirely out of numbers\n", unchanged},
        {R"({"itime": 0.5})", true, "", [](const auto& b) { return b.invulnTime == 0.5; }},
        {R"({"invuln_time": 2})", true, "", [](const auto& b) { return b.invulnTime == 2; }},
        {R"({"invulnerability_time": 9223372036854775808})", true, "",
         [](const auto& b) { return b.invulnTime == 9223372036854775808.0; }},
        {R"({"scale": [2, 3]})", true, "", [](const auto& b) { return b.scale == vec2{2, 3}; }},
        {R"({"position": [1, 2, 3]})", false, "position property expected 2-size array but got 3-size array\n",
         unchanged},
        {R"({"position": [1e300, -7]})", true, "", [](const auto& b) { return b.position == vec2{inff, -7}; }},
        {R"({"velocity": ["NaN", 1]})", true, "", [](const auto& b) { return same(b.velocity, vec2{nanf, 1}); }},
        {R"({"velocity": ["nan", 1]})", false, "velocity property must consist entirely out of numbers\n",
         unchanged},
        {R"({"length": 5})", true, "", [](const auto& b) { return b.length == 5; }},
        // Every number is a time, the special words among them.
        {R"({"length": "Infinite"})", true, "", [](const auto& b) { return b.length == inf; }},
        {R"({"length": "NaN"})", true, "", [](const auto& b) { return std::isnan(b.length); }},
        {R"({"length": "-Infinite"})", true, "", [](const auto& b) { return b.length == -inf; }},
        {R"({"offset": "NaN"})", true, "", [](const auto& b) { return std::isnan(b.offset); }},
        {R"({"offset": "Infinite"})", true, "", [](const auto& b) { return b.offset == inf; }},
        {R"({"offset": "-Infinite"})", true, "", [](const auto& b) { return b.offset == -inf; }},
        {R"({"offset": -1})", true, "", [](const auto& b) { return b.offset == -1; }},
        {R"({"interval": 0.25})", true, "", [](const auto& b) { return b.interval == 0.25; }},
        {R"({"interval": 0})", true, "", [](const auto& b) { return b.interval == 0; }},
        {R"({"interval": -0.5})", false, "interval property only accepts numbers of 0 or more\n", unchanged},
        {R"({"interval": -1e-300})", false, "interval property only accepts numbers of 0 or more\n", unchanged},
        {R"({"interval": "-Infinite"})", false, "interval property only accepts numbers of 0 or more\n", unchanged},
        {R"({"interval": "Infinite"})", true, "", [](const auto& b) { return b.interval == inf; }},
        {R"({"interval": "NaN"})", true, "", [](const auto& b) { return std::isnan(b.interval); }},
        {R"({"interval": "1"})", false, "interval property only accepts numeric values\n", unchanged},
        {R"({"rotation": 0})", true, "", [](const auto& b) { return b.rotation == 0; }},
        {R"({"rotation": "NaN"})", true, "", [](const auto& b) { return std::isnan(b.rotation); }},
        {R"({"rotation": -1e300})", true, "", [](const auto& b) { return b.rotation == -inff; }},
        // Rounding to single precision: below the midpoint between the largest
        // float and 2^128 gives the largest float, the midpoint itself infinity.
        {R"({"rotation": 3.4028235e38})", true, "", [](const auto& b) { return b.rotation == maxf; }},
        {R"({"rotation": -3.4028235677973362e38})", true, "", [](const auto& b) { return b.rotation == -maxf; }},
        {R"({"rotation": 3.4028235677973366e38})", true, "", [](const auto& b) { return b.rotation == inff; }},
        {R"({"scale": [3.4028235e38, 1]})", true, "", [](const auto& b) { return b.scale == vec2{maxf, 1}; }},
        {R"({"scale": [1, -3.4028235677973366e38]})", true, "", [](const auto& b) { return b.scale == vec2{1, -inff}; }},
        {R"({"circle": {"radius": 3.40282350e38}})", true, "",
         [](const auto& b) { return b.circles.size() == 1 && b.circles[0].radius == maxf; }},
        {R"({"rotation": "0"})", false, "rotation property only accepts numeric values\n", unchanged},
        {R"({"sprite": "bullet"})", true, "",
         [](const auto& b) { return b.sprite.name == "bullet" && b.sprite.width == 8; }},
        {R"({"sprite": "NaN"})", false, "sprite property only accepts string values\n", unchanged},
        {R"({"sprite": 3})", false, "sprite property only accepts string values\n", unchanged},
        {R"({"sprite": "bullet "})", false, "Could not find sprite bullet \n", unchanged},
        {R"({"interpolation": "cubic"})", true, "", [](const auto& b) { return b.interpolation == interp_cubic; }},
        {R"({"interpolation": "boss1"})", true, "", [](const auto& b) { return b.interpolation == interp_boss1; }},
        {R"({"interpolation": "Cubic"})", false,
         "unknown interpolation property 'Cubic', only accepts " + curves + "\n", unchanged},
        {R"({"interpolation": 5})", false, "interpolation property only accepts strings\n", unchanged},
        {R"({"circle": {"radius": 4, "center": [1, 2], "mask": "player"}})", true, "",
         [](const auto& b) {
             // All three circle keys apply, and mask "player" reads as 1, the same value type
             // "player" gives.
             return b.circles.size() == 1 && b.circles[0].radius == 4 && b.circles[0].center == vec2{1, 2} &&
                    b.circles[0].mask == 1;
         }},
        {R"({"circle": {"offset": [3, 4], "size": 2}})", true, "ignoring unknown circle property: size\n",
         [](const auto& b) {
             // offset sets the center; the unknown size key is only logged, so the circle is still
             // taken with radius 0.
             return b.circles.size() == 1 && b.circles[0].center == vec2{3, 4} && b.circles[0].radius == 0;
         }},
        {R"({"circle": {"mask": 2.0, "radius": "x"}})", true,
         "mask property only accepts int/string values\nradius property only accepts numeric values\n",
         [](const auto& b) { return b.circles.size() == 1 && b.circles[0].mask == 0 && b.circles[0].radius == 0; }},
        {R"({"circle": 5})", false, "circle property only accepts object values\n", unchanged},
        {R"({"circles": [5, {"radius": 4}]})", true, "circle property only accepts object values\n",
         [](const auto& b) {
             // The non-object entry is logged and skipped, leaving one circle with its center and
             // mask at zero.
             return b.circles.size() == 1 && b.circles[0].radius == 4 && b.circles[0].center == vec2{0, 0} &&
                    b.circles[0].mask == 0;
         }},
        {R"({"circles": null})", true, "", unchanged},
        {R"({"circles": 3})", false, "circles property only accepts arrays of objects or null\n", unchanged},
        {R"({"colour": [1, 1, 1, 1]})", false, "Ignoring unknown entity builder property: colour\n", unchanged},
        {R"({"HP": 3})", false, "Ignoring unknown entity builder property: HP\n", unchanged},
    };
    for (const auto& c : cases) {
        // Parsed with the same options as builderOf, so the special float words reach setJson as
        // numbers.
        platform::Json member = platform::parseJson(c.json, {.specialFloats = true});
        ASSERT_EQ(member.size(), 1u) << c.json;
        // A new builder for each case keeps one case's value out of the next check.
        GenericEntityBuilder builder;
        ::testing::internal::CaptureStderr();
        // Only the captured text around this single call is compared, so a clean accept must print
        // nothing.
        bool taken = builder.setJson(member.begin().key(), member.begin().value());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error) << c.json;
        EXPECT_EQ(taken, c.taken) << c.json;
        EXPECT_TRUE(c.check(builder)) << c.json;
    }
}

// Each refused value is dropped whole: hp "x", interval -1 and a two-element color leave the 4,
// 0.5 and black color from the JSON.
TEST_F(BuilderTest, RefusedValueKeepsThePreviousOne) {
    auto builder = builderOf(R"({"hp": 4, "interval": 0.5, "color": [0, 0, 0, 1]})");
    ::testing::internal::CaptureStderr();
    builder->setJson("hp", "x");
    builder->setJson("interval", -1);
    builder->setJson("color", platform::Json::array({1, 2}));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(builder->maxHp, 4);
    EXPECT_EQ(builder->interval, 0.5);
    EXPECT_EQ(builder->color, (vec4{0, 0, 0, 1}));
}

TEST_F(BuilderTest, CirclesReplaceTheListAndANinthIsRefused) {
    auto builder = builderOf(R"({"circle": {"radius": 1}})");
    // An empty circles array clears the circle read earlier instead of appending to it.
    builder->setJson("circles", platform::Json::array());
    EXPECT_TRUE(builder->circles.empty());

    platform::Json nine = platform::Json::array();
    for (int i = 0; i < 9; ++i)
        nine.push_back({{"radius", i + 1}});
    ::testing::internal::CaptureStderr();
    // The nine-element array is still taken (true), but its ninth circle is refused with a
    // warning; the following single circle is refused outright, giving the second identical line.
    EXPECT_TRUE(builder->setJson("circles", nine));
    EXPECT_FALSE(builder->setJson("circle", {{"radius", 10}}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "circle property refused: an entity holds at most 8 circles\n"
              "circle property refused: an entity holds at most 8 circles\n");
    ASSERT_EQ(builder->circles.size(), 8u);
    // Radius i + 1 makes the eighth kept circle radius 8, which shows that the first eight stay in
    // their order.
    EXPECT_EQ(builder->circles.back().radius, 8);

    // The eight reach the entity.
    auto entity = builder->build();
    // The eighth circle reaches the built entity's collision component at index 7.
    const auto& circles = recordOf(*entity).read<CollisionComponent>().circles;
    EXPECT_EQ(circles[7].radius, 8);
}

TEST_F(BuilderTest, FilesMustHoldOneJsonObject) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // Only text that starts with one JSON object is accepted: empty text, arrays, bare numbers or
    // strings, truncated text and invalid UTF-8 all throw, while text after the first object is
    // ignored.
    const Case cases[] = {
        {"", false},
        {"[1, 2]", false},
        {"7", false},
        {"\"NaN\"", false},
        {"{", false},
        {"{\"hp\": 2} and text after", true},
        {"{\"sprite\": \"\xc3\xa9\"}", true},
        {"{\"hp\": 2}\n\xff", false}, // not UTF-8
    };
    for (const auto& c : cases) {
        // The same scratch path is rewritten for each case.
        std::string path = writeScratchFile("builder_file.json", c.text);
        ::testing::internal::CaptureStderr();
        if (c.accepted) {
            EXPECT_NO_THROW(GenericEntityBuilder::fromFile(path)) << c.text;
        } else {
            EXPECT_THROW(GenericEntityBuilder::fromFile(path), platform::Exception) << c.text;
        }
        ::testing::internal::GetCapturedStderr();
    }
    const std::string list = writeScratchFile("builder_file.json", "[]");
    // The message starts with the path, so the failing file can be found from the error alone.
    EXPECT_EQ(vexa::test::raisedMessage([&] { GenericEntityBuilder::fromFile(list); }),
              list + ": entity builder file must be a json object");
    // A path that does not exist throws as well.
    EXPECT_THROW(GenericEntityBuilder::fromFile(writeScratchFile("builder_file.json", "") + ".absent"),
                 platform::Exception);
    // A directory opens as a file but cannot be read.
    EXPECT_THROW(GenericEntityBuilder::fromFile(SORLITH_BINARY_DIR), platform::Exception);
    // With two objects in a row, only the first is read, giving hp 2.
    EXPECT_EQ(GenericEntityBuilder::fromFile(writeScratchFile("builder_file.json", "{\"hp\": 2} {\"hp\": 3}"))->maxHp,
              2);
}

TEST_F(BuilderTest, BuildPutsADeadEntityWithTheBuildersValues) {
    auto builder = builderOf(R"({"sprite": "ufo", "position": [10, 20], "velocity": [100, 0], "length": 2,
        "offset": 0.5, "hp": 3, "itime": 0.25, "type": "enemyGeneric", "rotation": 0, "scale": [2, 2],
        "circles": [{"radius": 5, "mask": "player", "center": [1, 0]}]})");
    // build() puts the entity dead; it is only alive during its life from offset 0.5 to offset
    // plus length, 2.5.
    auto entity = builder->build();
    WorldEntity& record = recordOf(*entity);
    EXPECT_TRUE(record.entity.dead());
    EXPECT_EQ(record.read<PositionComponent>().position, (vec2{10, 20}));
    auto display = record.read<ComplexDisplayComponent>();
    EXPECT_EQ(display.sprite.name, "ufo");
    EXPECT_EQ(display.scale, (vec2{2, 2}));
    EXPECT_EQ(display.rotation, 0);
    auto health = record.get<HealthComponent>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->hp, 3);
    EXPECT_EQ(health->maxHp, 3);
    EXPECT_EQ(health->invulnerabilityTime, 0.25);
    auto collision = record.read<CollisionComponent>();
    EXPECT_EQ(collision.type, 2u);
    EXPECT_EQ(collision.circles[0].radius, 5);
    EXPECT_EQ(collision.circles[0].mask, 1u);

    // Life from 0.5 to 2.5, along a straight path.
    world.update(1.5);
    WorldEntity& alive = recordOf(*entity);
    EXPECT_FALSE(alive.entity.dead());
    EXPECT_EQ(alive.read<PositionComponent>().position, (vec2{110, 20}));
    // 1.5 + 1.1 = 2.6 passes the end of life at 2.5.
    world.update(1.1);
    EXPECT_TRUE(recordOf(*entity).entity.dead());
}

// Without hp, the entity still gets a health component, with maxHp 1, hp 0 and invulnerability
// 0.1; a negative hp leaves it with no health component at all.
TEST_F(BuilderTest, DefaultsGiveDefaultHealthAndNoneBelowZero) {
    auto plain = builderOf(R"({"position": [0, 0], "length": 1})")->build();
    auto health = recordOf(*plain).get<HealthComponent>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->maxHp, 1);
    EXPECT_EQ(health->hp, 0);
    EXPECT_EQ(health->invulnerabilityTime, 0.1);
    auto without = builderOf(R"({"position": [0, 0], "length": 1, "hp": -1})")->build();
    EXPECT_EQ(recordOf(*without).get<HealthComponent>(), nullptr);
}

TEST_F(BuilderTest, StoreFreezesTheBlueprintAndSpawnsAnewEachFiring) {
    auto builder = builderOf(R"({"position": [1, 2], "length": 3, "hp": 2})");
    // store() takes the builder's values as they are now, so the later position and hp changes
    // never reach the spawns.
    auto spawn = builder->store();
    builder->setJson("position", platform::Json::array({50, 60}));
    builder->setJson("hp", 9);
    auto event = std::make_shared<Section::Event>(0, spawn, false);

    // Two calls put two separate entities, both from the frozen values.
    event->call(*event);
    event->call(*event);
    ASSERT_EQ(world.entities.size(), 2u);
    for (const auto& record : world.entities) {
        EXPECT_EQ(record.read<PositionComponent>().position, (vec2{1, 2}));
        EXPECT_EQ(record.read<HealthComponent>().hp, 2);
    }
}

TEST_F(BuilderTest, DeathFinishesTheEventAndEndsTheLifeEarly) {
    auto builder = builderOf(R"({"position": [0, 0], "length": 10, "hp": 2})");
    // A life of 10 seconds, which the kill below cuts short.
    auto event = std::make_shared<Section::Event>(0, builder->store(), false);
    event->call(*event);
    world.update(1);
    auto& record = world.entities.back();
    ASSERT_FALSE(record.entity.dead());
    EXPECT_FALSE(event->finished);

    // Damage 2 against hp 2 leaves no hit points.
    record.force<HealthComponent>().gotHit(record, 2, true);
    // The death and the finished flag are checked only after the next update has run.
    world.update(0.5);
    EXPECT_TRUE(world.entities.back().entity.dead());
    EXPECT_TRUE(event->finished);
    // The life record ended at the kill, so nothing runs after the next step.
    world.update(0.1);
    // Equal start and end indices one step later show that the life record ended at the kill.
    EXPECT_EQ(world.eventStartIndex(), world.eventEndIndex());
}

// With interval 0.5 and offset 0, the first shot comes 0.5 after the parent's spawn and the next
// ones every 0.5. With 60 updates a second, each time is exact to within one frame, hence the 1/60
// tolerance.
TEST_F(BuilderTest, ChildShotsFireAtTheirIntervalAimedAtThePlayer) {
    putPlayer({0, 16});
    auto child = builderOf(R"({"velocity": [50, 0], "interval": 0.5, "length": 5, "offset": 0})");
    auto event = spawnFiring(R"({"position": [100, 0], "length": 10})", child);

    std::vector<double> shots;
    // Each shot adds one world entity, so a growing count marks the update in which it fired.
    std::size_t seen = world.entities.size();
    for (int frame = 0; frame < 120; ++frame) {
        world.update(1.0 / 60);
        if (world.entities.size() > seen) {
            shots.push_back(world.now());
            seen = world.entities.size();
        }
    }
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NEAR(shots[0], 0.5, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(shots[1] - shots[0], 0.5, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(shots[2] - shots[1], 0.5, 1.0 / 60 + 1e-9);

    // The shot starts under its parent and flies straight at the player, at
    // (0, 16) from (100, 16): to the left.
    auto display = world.entities.back().read<ComplexDisplayComponent>();
    EXPECT_NEAR(std::abs(display.rotation), 3.14159265f, 1e-5);
    // After firing, the child builder holds the spot it fired from, (100, 16), while its velocity
    // and offset keep the JSON values.
    EXPECT_EQ(child->position, (vec2{100, 16}));
    EXPECT_EQ(child->velocity, (vec2{50, 0}));
    EXPECT_EQ(child->offset, 0);
}

// A child with its rotation set is not aimed: it flies along its own velocity (0, -30) even though
// the player is far below.
TEST_F(BuilderTest, ChildWithARotationKeepsItsVelocity) {
    putPlayer({0, 300});
    auto child = builderOf(R"({"velocity": [0, -30], "rotation": 0, "interval": 0.5, "length": 5})");
    auto event = spawnFiring(R"({"position": [100, 0], "length": 10})", child);
    // The steps end at 0.1, 0.55 and 1.55; the shot fired at 0.5 moves from 0.55, hence now() -
    // 0.55 below.
    world.update(0.1);
    world.update(0.45);
    world.update(1);
    std::vector<vec2> positions;
    for (const auto& record : world.entities)
        positions.push_back(record.read<PositionComponent>().position);
    // player, parent, first shot: fired at 0.5 from (100, 16), up at 30 units a second.
    ASSERT_GE(positions.size(), 3u);
    EXPECT_NEAR(positions[2].x, 100, 1e-4);
    EXPECT_NEAR(positions[2].y, 16 - 30 * (world.now() - 0.55), 1.0);
}

TEST_F(BuilderTest, AimWithoutAPlayerIsStraightLeft) {
    // Entity 12345 is never put into the world, so aiming finds no player; the shot must still
    // leave to the left at the parent's height.
    controls.player = Entity(12345);
    auto child = builderOf(R"({"velocity": [50, 0], "interval": 0.5, "length": 5})");
    auto event = spawnFiring(R"({"position": [100, 0], "length": 10})", child);
    world.update(0.6);
    world.update(0.4);
    // Only the parent and one shot, since no player entity was put.
    ASSERT_EQ(world.entities.size(), 2u);
    vec2 position = world.entities.back().read<PositionComponent>().position;
    EXPECT_LT(position.x, 100);
    EXPECT_NEAR(position.y, 16, 1e-3);
}

TEST_F(BuilderTest, ChildWhoseFirstShotPrecedesItsParentsLifeNeverFires) {
    auto child = builderOf(R"({"velocity": [50, 0], "interval": 0.5, "length": 5})");
    // The parent lives from 2 to 12, and 300 frames of 1/60 reach 5 s, yet the only entity is
    // still the parent.
    auto event = spawnFiring(R"({"position": [100, 0], "length": 10, "offset": 2})", child);
    for (int frame = 0; frame < 300; ++frame)
        world.update(1.0 / 60);
    EXPECT_EQ(world.entities.size(), 1u);
}

// The result of playAfter: whether the parent lives and how many of its shots do.
struct Played {
    bool parentAlive;
    std::size_t shotsAlive;
};

// What is alive after the given world steps (negative ones run backwards)
// of a parent of `parentJson` spawned at 0 that fires `childJson`.
Played playAfter(const std::string& parentJson, const std::string& childJson, const std::vector<double>& steps) {
    // Resetting inside makes each call independent, so a table can play several scenarios in one
    // test.
    resetGame({image("bullet", 8, 8), image("ufo", 32, 16)});
    auto child = builderOf(childJson);
    auto parent = builderOf(parentJson);
    parent->bullets.push_back(child);
    auto event = std::make_shared<Section::Event>(0, parent->store(), false);
    event->call(*event);
    for (double dt : steps) {
        // A negative step is played as a positive update at speed -1, so steps {0.51, -0.02} end
        // at 0.49.
        world.speed = dt < 0 ? -1 : 1;
        world.update(std::abs(dt));
    }
    // Entity 0 is the parent, since the world was just reset and no player was put; every later
    // entity is a shot.
    Played played{!world.entities[0].entity.dead(), 0};
    for (std::size_t i = 1; i < world.entities.size(); ++i)
        played.shotsAlive += world.entities[i].entity.dead() ? 0 : 1;
    return played;
}

// Shots alive after the steps, of a parent living 10 s at (100, 0).
std::size_t shotsAliveAfter(const std::string& childJson, const std::vector<double>& steps) {
    return playAfter(R"({"position": [100, 0], "length": 10})", childJson, steps).shotsAlive;
}

TEST_F(BuilderTest, RewindRightAfterAShotFiresItOnceWhenReplayed) {
    // The shot of 0.5 fires in the update that reaches 0.51, its life record
    // planned. Stepping back before 0.5 at once must not leave that record
    // and its next trigger beside the fresh trigger: the replay fires as a
    // straight run through the same clocks.
    const std::string child = R"({"velocity": [50, 0], "interval": 0.5, "length": 5})";
    // The clock runs 0.49, 1.0, 1.5, 2.0.
    const std::size_t straight = shotsAliveAfter(child, {0.49, 0.51, 0.5, 0.5});
    EXPECT_EQ(straight, 2u);
    // Up to 0.51, back to 0.49, then on through the same 1.0, 1.5 and 2.0 as the straight run.
    EXPECT_EQ(shotsAliveAfter(child, {0.51, -0.02, 0.51, 0.5, 0.5}), straight);
}

TEST_F(BuilderTest, IntervalZeroFiresOncePerForwardUpdate) {
    struct Case {
        const char* name;
        std::string child;
        std::vector<double> steps;
        std::size_t shots;
    };
    const std::vector<Case> cases = {
        // First shot due at 0.25: the updates reaching 0.3, 0.4 and 0.5 fire;
        // a shot comes alive in the update after it fired.
        {"interval 0", R"({"offset": 0.25, "length": 5})", {0.1, 0.1, 0.1, 0.1, 0.1}, 2},
        {"interval below the clock's resolution", R"({"offset": 0.25, "length": 5, "interval": 1e-300})",
         {0.1, 0.1, 0.1, 0.1, 0.1}, 2},
        // A backward step that ends exactly on the time of the first trigger,
        // which fired in the update that reached it: the frame at 1.5 is done
        // again, its shot planned as a straight run has it. Taking the shot's
        // birth back is no death: the chain goes on, firing at 1.5 and 1.6.
        {"back onto the trigger", R"({"offset": 1.5, "length": 5})", {0.5, 0.5, 0.5, 0.5, -0.5}, 0},
        {"back onto the trigger, then on", R"({"offset": 1.5, "length": 5})",
         {0.5, 0.5, 0.5, 0.5, -0.5, 0.1, 0.1}, 2},
        {"straight to the same clock", R"({"offset": 1.5, "length": 5})", {0.5, 0.5, 0.5, 0.1, 0.1}, 2},
    };
    // All cases share one assertion, so the trace labels each failure with its case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shotsAliveAfter(c.child, c.steps), c.shots);
    }
}

TEST_F(BuilderTest, RewindPastAShotIsNoDeath) {
    auto child = builderOf(R"({"velocity": [50, 0], "interval": 0.5, "length": 5})");
    auto event = spawnFiring(R"({"position": [100, 0], "length": 10})", child);
    world.update(0.25);
    world.update(0.5);
    // The clock stands at 0.25, 0.75 and 1.25 after these steps.
    world.update(0.5); // 1.25 s: shots fired at 0.75 and 1.25
    ASSERT_EQ(world.entities.size(), 3u);
    // Speed -1 makes the next update run the clock backwards by its step.
    world.speed = -1;
    world.update(0.75); // 0.5, before the first shot
    // Rewinding past both shots must not be taken for the end of the parent's event.
    EXPECT_FALSE(event->finished);
}

TEST_F(BuilderTest, ChainRewoundPastAShotFiresAsAStraightRunDoes) {
    // Back to 0.5 from 1.25, then on to 2.5: the frames that fired at 0.75
    // and 1.25 are replaced by the ones at 0.5 and 2.5.
    const std::string child = R"({"velocity": [50, 0], "interval": 0.5, "length": 5})";
    // Clocks 0.25, 0.5 and 2.5.
    const std::size_t straight = shotsAliveAfter(child, {0.25, 0.25, 2});
    EXPECT_EQ(straight, 1u); // fired at 0.5, alive from 2.5; the one fired at 2.5 not yet
    // Clocks 0.25, 0.75, 1.25, back to 0.5, then 2.5, the same end as the straight run.
    EXPECT_EQ(shotsAliveAfter(child, {0.25, 0.5, 0.5, -0.75, 2}), straight);
}

TEST_F(BuilderTest, EndlessAndUnsetTimesPlayForwardsAndBackwards) {
    struct Case {
        const char* name;
        std::string parent, child;
        std::vector<double> steps;
        Played played;
    };
    const std::string parent = R"({"position": [100, 0], "length": 10})";
    const std::string child = R"({"velocity": [50, 0], "interval": 0.5, "length": 5})";
    const std::string endless = R"({"position": [100, 0], "length": "Infinite"})";
    // Clocks 0.6, 1.2 and 1001.2.
    const std::vector<double> there = {0.6, 0.6, 1000};
    // Far ahead, back into the middle, back to before the first shot, and on.
    const std::vector<double> thereAndBack = {0.6, 0.6, 1000, -500, 0.3, -501, 2, 3000};
    // Clocks 1, 2, back to 0.5, then 2.5 and 3.5.
    const std::vector<double> shortly = {1, 1, -1.5, 2, 1};
    const Case cases[] = {
        {"endless life", endless, R"({"interval": "Infinite"})", thereAndBack, {true, 0}},
        {"life that never starts", R"({"length": 1, "offset": "Infinite"})", child, {0.5}, {false, 0}},
        {"life that never starts, there and back", R"({"length": 1, "offset": "Infinite"})", child, thereAndBack,
         {false, 0}},
        // Lives whose start or end is no time at all are never running.
        {"life since ever", R"({"length": 1, "offset": "-Infinite"})", child, thereAndBack, {false, 0}},
        {"endless life since ever", R"({"length": "Infinite", "offset": "-Infinite"})", child, thereAndBack,
         {false, 0}},
        {"life of NaN", R"({"length": "NaN"})", child, thereAndBack, {false, 0}},
        {"life from NaN", R"({"length": 1, "offset": "NaN"})", child, thereAndBack, {false, 0}},
        {"life of minus infinity", R"({"length": "-Infinite"})", child, thereAndBack, {false, 0}},
        // Shots planned at +infinity or NaN never come.
        {"infinite interval", parent, R"({"interval": "Infinite", "length": 5})", shortly, {true, 0}},
        {"NaN interval", parent, R"({"interval": "NaN", "length": 5})", shortly, {true, 0}},
        {"infinite shot offset", parent, R"({"offset": "Infinite", "interval": 0.5, "length": 5})", shortly,
         {true, 0}},
        {"NaN shot offset", parent, R"({"offset": "NaN", "interval": 0.5, "length": 5})", shortly, {true, 0}},
        // Shots fired at 0.6 and 1.2 live on; the one fired at the end of the
        // long step starts its life in the next update.
        {"endless shots", endless, R"({"interval": 0.5, "length": "Infinite"})", there, {true, 2}},
        // Back before the first shot takes it back, which is no death: the
        // chain goes on as a straight run through 0.5, 2.5 and 3002.5 has it,
        // with the shots fired at 0.5 and 2.5 alive.
        {"endless shots, there and back", endless, R"({"interval": 0.5, "length": "Infinite"})", thereAndBack,
         {true, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replays from a reset, so no state passes between cases.
        Played played = playAfter(c.parent, c.child, c.steps);
        EXPECT_EQ(played.parentAlive, c.played.parentAlive);
        EXPECT_EQ(played.shotsAlive, c.played.shotsAlive);
    }
}

} // namespace
} // namespace game
