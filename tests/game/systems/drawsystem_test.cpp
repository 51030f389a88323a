/*
 * Checks DrawSystem against a GL context. A recording sprite batch notes every terminal sprite
 * call while still writing its quads, and the fixture swaps in a sprite table of the game's names
 * at fixed sizes, so each position can be worked out by hand. A frame draws the three backdrop
 * layers tile by tile (far, middle, near), then the live entities in table order with their
 * displays and health bars, and finally the rewind meter. Tests find calls by index from the layer
 * tile counts, so changing a layer's tile count moves every index after it.
 */
#include "game/systems/drawsystem.h"

#include "game/components.h"
#include "game/systems/controls.h"
#include "resources.h"
#include "support/glcontext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using game::ComplexDisplayComponent;
using game::DisplayComponent;
using game::HealthComponent;
using game::PositionComponent;
using game::R;
using platform::vec2;
using platform::vec4;
using vexa::rendering::DrawOrigin;
using vexa::rendering::SpriteBatch;
using Image = crunch::Crunch::Image;

namespace {

// What reached the batch's two terminal sprite forms, which every other form
// goes through; the quads are still written.
class RecordingBatch : public SpriteBatch {
public:
    // One recorded draw. The simple form records zero rotation and a top-left origin.
    struct Call {
        std::string sprite;
        vec2 position;
        vec2 scale;
        float rotation = 0;
        DrawOrigin origin = DrawOrigin::topLeft;
        vec4 color;
    };

    using SpriteBatch::drawSprite;
    void drawSprite(const Image& sprite, vec2 position, vec2 scale, const vec4& color) override {
        calls.push_back({sprite.name, position, scale, 0, DrawOrigin::topLeft, color});
        // Forwarding keeps the quads flowing into the buffers, which the upload test counts.
        SpriteBatch::drawSprite(sprite, position, scale, color);
    }
    void drawSprite(const Image& sprite, vec2 position, vec2 scale, float rotation, DrawOrigin origin,
                    vec2 originOffset, const vec4& color) override {
        // The origin offset is passed on but not recorded.
        calls.push_back({sprite.name, position, scale, rotation, origin, color});
        SpriteBatch::drawSprite(sprite, position, scale, rotation, origin, originOffset, color);
    }

    // Cleared at the start of each frame().
    std::vector<Call> calls;
};

// Far is 11 × 9, middle 46 × 28 and near 62 × 32 tiles a frame.
constexpr std::size_t farTiles = 99, middleTiles = 1288, nearTiles = 1984;
// All 3371 backdrop calls come before any entity draw.
constexpr std::size_t backdropTiles = farTiles + middleTiles + nearTiles;

// Only the name and size are set; no page placement, which the recorded positions do not depend
// on.
Image image(const std::string& name, std::uint16_t width, std::uint16_t height) {
    Image result;
    result.name = name;
    result.width = width;
    result.height = height;
    return result;
}

// A fresh world and a sprite table of the game's names (far tiles 64 × 64,
// everything else 16 × 16) on one 256 × 256 page.
class DrawSystemTest : public vexa::test::GLTest {
protected:
    // Without a context SetUp returns before swapping anything, and TearDown checks the same
    // condition so it restores only what was swapped.
    void SetUp() override {
        vexa::test::GLTest::SetUp();
        if (!hasContext())
            return;
        game::world = game::World();
        savedSprites = R.sprites;
        // The real pages move out here and come back in TearDown.
        savedPages.swap(R.spritesheet.textures);
        for (const auto& field : game::spriteNames.sorted()) {
            // Layer 4 tiles are the far layer, hence 64 × 64.
            const bool far = field.name.starts_with("city_layer4");
            R.sprites.*field.field = image(std::string(field.name), far ? 64 : 16, far ? 64 : 16);
        }
        // One blank 256 × 256 page, so the batch has a texture to draw from.
        R.spritesheet.textures.emplace_back().create(256, 256, {});
        target = std::make_unique<vexa::test::OffscreenTarget>(32, 32);
        auto batch = std::make_unique<RecordingBatch>();
        // The raw pointer is taken before ownership moves to drawSystem, and it stays valid as
        // long as drawSystem holds the batch.
        recording = batch.get();
        drawSystem.spriteBatch = std::move(batch);
    }

    void TearDown() override {
        if (!hasContext())
            return;
        R.sprites = savedSprites;
        R.spritesheet.textures.swap(savedPages);
        game::world = game::World();
    }

    // One whole frame; returns what was drawn.
    const std::vector<RecordingBatch::Call>& frame() {
        recording->calls.clear();
        drawSystem.draw(*target, controls);
        return recording->calls;
    }

    std::vector<RecordingBatch::Call> entityCalls() {
        const auto& calls = frame();
        // Drops the backdrop calls at the front and the meter at the end, leaving only entity
        // draws.
        return {calls.begin() + std::ptrdiff_t(backdropTiles), calls.end() - 1};
    }

    void runClockTo(double time) {
        // The speed sign lets a negative time be reached by running back from 0 by its magnitude.
        game::world.speed = time < 0 ? -1 : 1;
        game::world.update(std::abs(time));
        ASSERT_EQ(game::world.now(), time);
    }

    game::Sprites savedSprites;
    std::vector<vexa::rendering::Texture> savedPages;
    std::unique_ptr<vexa::test::OffscreenTarget> target;
    // The draw reads the rewind meter from this instance.
    game::Controls controls;
    game::DrawSystem drawSystem;
    RecordingBatch* recording = nullptr;
};

void expectAt(const RecordingBatch::Call& call, const std::string& sprite, vec2 position) {
    EXPECT_EQ(call.sprite, sprite);
    EXPECT_EQ(call.position.x, position.x) << sprite;
    EXPECT_EQ(call.position.y, position.y) << sprite;
}

void expectScale(const RecordingBatch::Call& call, vec2 scale) {
    EXPECT_EQ(call.scale.x, scale.x) << call.sprite;
    EXPECT_EQ(call.scale.y, scale.y) << call.sprite;
}

TEST_F(DrawSystemTest, AtTimeZeroFarTilesLieOnTheirGridAndTheNearMapEndsAtTheFieldsBottom) {
    const auto& calls = frame();
    ASSERT_EQ(calls.size(), backdropTiles + 1);
    // Far layer: 11 × 9 tiles from loop coordinates (-2, -2), the 2 × 2 map repeated.
    const char* farMap[2][2] = {{"city_layer4_0", "city_layer4_1"}, {"city_layer4_2", "city_layer4_3"}};
    for (int y = -2; y <= 6; ++y)
        for (int x = -2; x <= 8; ++x) {
            // The row is y + 2 and the column is x + 2, 11 to a row; (0, 0) falls at index 24.
            const auto& call = calls[std::size_t((y + 2) * 11 + (x + 2))];
            expectAt(call, farMap[(y + 2) % 2][(x + 2) % 2], vec2{64.0f * float(x), 64.0f * float(y)});
            expectScale(call, {1, 1});
            EXPECT_EQ(call.color.w, 1.0f);
        }
    // Near layer: 62 tiles a row from x = -18, rows from y = -6; the map's
    // row 0 (0, 1, 2, 3, fourteen 0) starts at (0, 208), its last row ends at 304.
    const std::size_t nearStart = farTiles + middleTiles;
    // Eighteen columns of 16 lie left of x = 0 (−18 × 16 = −288).
    const std::size_t row0 = nearStart + 18;
    const char* row0Names[] = {"city_layer1_0", "city_layer1_1", "city_layer1_2", "city_layer1_3", "city_layer1_0"};
    for (std::size_t i = 0; i < 5; ++i)
        expectAt(calls[row0 + i], row0Names[i], vec2{16.0f * float(i), 208});
    // Row 5, column 3: (3 × 16, 208 + 5 × 16) = (48, 288).
    expectAt(calls[nearStart + 5 * 62 + 18 + 3], "city_layer1_9", vec2{48, 288});
    // Middle layer: map row 3 is the band just above y = 304.
    expectAt(calls[farTiles + 3 * 46 + 10], "city_layer2_6", vec2{0, 288});
}

TEST_F(DrawSystemTest, BackdropShiftsWithTheWorldClockReducedModuloEachMap) {
    struct Case {
        double time;
        vec2 far, middle, near;
    };
    // The first tile of each layer stands at loop coordinates (-width, -height).
    const Case cases[] = {
        {0, {-128, -128}, {-160, 304 - 64}, {-288, 304 - 96}},
        {10, {-128 - 40, -128 - 2}, {-160 - 120, 304 - 64}, {-288 - 32, 304 - 96}},
        // Rewound before 0: the shifts turn positive (+320 reduced modulo 288).
        {-10, {-128 + 40, -128 + 2}, {-160 + 120, 304 - 64}, {-288 + 32, 304 - 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        game::world = game::World();
        runClockTo(c.time);
        const auto& calls = frame();
        expectAt(calls[0], "city_layer4_0", c.far);
        expectAt(calls[farTiles], "city_layer2_2", c.middle);
        expectAt(calls[farTiles + middleTiles], "city_layer1_0", c.near);
    }
}

TEST_F(DrawSystemTest, FarLayerShiftIsTheClockTimesItsSpeedInDoublePrecision) {
    // The far tile at loop coordinates (0, 0): its position is the shift
    // itself, unblurred by a tile offset. At 0.3 s the float 0.2 would put
    // it at y -0.0600000024.
    const std::size_t origin = 2 * 11 + 2;
    const double times[] = {0.3, 1.7, -0.9};
    for (double time : times) {
        SCOPED_TRACE(time);
        game::world = game::World();
        runClockTo(time);
        // The shift is computed in double and converted to float only at the end.
        expectAt(frame()[origin], "city_layer4_0", vec2{float(-time * 4), float(-time * 0.2)});
    }
}

TEST_F(DrawSystemTest, BackdropScrollsRightWhileRewinding) {
    runClockTo(10);
    const float before = frame()[0].position.x;
    game::world.speed = -2;
    // At speed −2, half a real second moves the clock back by 1, so the far layer moves 4 to the
    // right.
    game::world.update(0.5);
    EXPECT_EQ(frame()[0].position.x, before + 4.0f);
}

TEST_F(DrawSystemTest, EntitiesDrawTheirSpritesAndBarsInTableOrder) {
    const Image ship = image("ship", 10, 20);
    const Image orb = image("orb", 8, 6);
    const vec2 at{100, 50};
    auto health = [](int maxHp, int hp) {
        HealthComponent h;
        h.maxHp = maxHp;
        h.hp = hp;
        return h;
    };
    ComplexDisplayComponent turned;
    turned.sprite = orb;
    turned.rotation = 0.5f;
    turned.origin = int(DrawOrigin::bottomRight);

    struct Case {
        const char* name;
        std::function<void()> put;
        std::vector<RecordingBatch::Call> expected;
    };
    const vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, opaque{1, 1, 1, 1};
    const Case cases[] = {
        {"dead with sprite and bars draws nothing",
         [&] { game::world.putEntity(PositionComponent{at}, DisplayComponent{ship}, health(3, 3), true); },
         {}},
        {"one hit point gets no bar",
         [&] { game::world.putEntity(PositionComponent{at}, DisplayComponent{ship}, health(1, 1)); },
         {{"ship", at, {1, 1}, 0, DrawOrigin::topLeft, opaque}}},
        {"half health: red bar, green over its left half, below 0.75 of the sprite",
         [&] { game::world.putEntity(PositionComponent{at}, DisplayComponent{ship}, health(2, 1)); },
         {{"ship", at, {1, 1}, 0, DrawOrigin::topLeft, opaque},
          {"white", {92, 65}, {16, 2}, 0, DrawOrigin::topLeft, red},
          {"white", {92, 65}, {8, 2}, 0, DrawOrigin::topLeft, green}}},
        {"bars alone at a height of 16",
         [&] { game::world.putEntity(PositionComponent{at}, health(4, 0)); },
         {{"white", {92, 62}, {16, 2}, 0, DrawOrigin::topLeft, red},
          {"white", {92, 62}, {0, 2}, 0, DrawOrigin::topLeft, green}}},
        {"health above the maximum overdraws the red bar",
         [&] { game::world.putEntity(PositionComponent{at}, health(2, 3)); },
         {{"white", {92, 62}, {16, 2}, 0, DrawOrigin::topLeft, red},
          {"white", {92, 62}, {24, 2}, 0, DrawOrigin::topLeft, green}}},
        {"both displays: the complex one on top, its height places the bar",
         [&] { game::world.putEntity(PositionComponent{at}, DisplayComponent{ship}, turned, health(2, 2)); },
         {{"ship", at, {1, 1}, 0, DrawOrigin::topLeft, opaque},
          {"orb", at, {1, 1}, 0.5f, DrawOrigin::bottomRight, opaque},
          {"white", {92, 54.5f}, {16, 2}, 0, DrawOrigin::topLeft, red},
          {"white", {92, 54.5f}, {16, 2}, 0, DrawOrigin::topLeft, green}}},
        {"a display component equal to the default draws nothing",
         [&] { game::world.putEntity(PositionComponent{at}, DisplayComponent{}, ComplexDisplayComponent{}); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::world = game::World();
        c.put();
        const auto calls = entityCalls();
        ASSERT_EQ(calls.size(), c.expected.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            expectAt(calls[i], c.expected[i].sprite, c.expected[i].position);
            expectScale(calls[i], c.expected[i].scale);
            EXPECT_EQ(calls[i].rotation, c.expected[i].rotation);
            EXPECT_EQ(calls[i].origin, c.expected[i].origin);
            // Only the red and green channels are compared, which is enough to tell the two bars
            // apart.
            EXPECT_EQ(calls[i].color.x, c.expected[i].color.x);
            EXPECT_EQ(calls[i].color.y, c.expected[i].color.y);
        }
    }
}

TEST_F(DrawSystemTest, LaterEntitiesCoverEarlierOnes) {
    game::world.putEntity(PositionComponent{{1, 1}}, DisplayComponent{image("first", 4, 4)}, HealthComponent{2, 2});
    game::world.putEntity(PositionComponent{{2, 2}}, DisplayComponent{image("second", 4, 4)});
    const auto calls = entityCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].sprite, "first");
    EXPECT_EQ(calls[1].sprite, "white");
    EXPECT_EQ(calls[2].sprite, "white");
    // Each entity's bars follow its own sprite, so a later sprite covers an earlier entity's bars.
    EXPECT_EQ(calls[3].sprite, "second");
}

TEST_F(DrawSystemTest, RewindMeterIsDrawnLastWithItsShareOfOneHundredUnits) {
    struct Case {
        double left;
        float width;
    };
    for (const Case& c : {Case{8, 100}, Case{2, 25}, Case{0, 0}}) {
        controls.warpSecondsLeft = c.left;
        const auto& calls = frame();
        ASSERT_EQ(calls.size(), backdropTiles + 1);
        expectAt(calls.back(), "white4x", {0, 0});
        // The width is 100 × left / 8: 8 gives 100, 2 gives 25, 0 gives 0.
        expectScale(calls.back(), {c.width, 2});
    }
}

TEST_F(DrawSystemTest, FrameLeavesTheBatchEndedWithEveryQuadUploaded) {
    game::world.putEntity(PositionComponent{{5, 5}}, DisplayComponent{image("ship", 4, 4)}, HealthComponent{2, 1});
    frame();
    EXPECT_FALSE(recording->running);
    // Six indices per quad: 3371 backdrop quads, three for the entity (sprite and two bars) and
    // one for the meter.
    EXPECT_EQ(recording->index, (backdropTiles + 3 + 1) * 6);
    ASSERT_TRUE(recording->renderable.has_value());
    // The renderable's count matching the index means every written quad was uploaded.
    EXPECT_EQ(recording->renderable->count, recording->index);
}

// Across frames in which entities die, come back and are made, the sprites
// come in the order of a walk over the whole table that skips the dead.
TEST_F(DrawSystemTest, LiveEntitiesDrawInTableOrderAcrossDeathsAndRevivals) {
    // A fixed seed makes each round's changes the same on every run.
    std::mt19937 random(7);
    auto put = [&] {
        const auto n = game::world.entities.size();
        game::world.putEntity(random() % 2 == 0, PositionComponent{{float(n), 1}},
                              DisplayComponent{image(std::string("e").append(std::to_string(n)), 4, 4)});
    };
    for (int i = 0; i < 200; ++i)
        put();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (int change = 0; change < 15; ++change) {
            auto& e = game::world.entities[random() % game::world.entities.size()].entity;
            // One change in four adds an entity; the others mark a random record dead or alive.
            random() % 4 == 0 ? put() : void(e.dead(random() % 2 == 0));
        }
        std::vector<std::string> expected;
        // The expected order is a walk over the whole table that skips the dead.
        for (const auto& record : game::world.entities)
            if (!record.entity.dead())
                expected.push_back(record.read<DisplayComponent>().sprite.name);
        std::vector<std::string> drawn;
        for (const auto& call : entityCalls())
            drawn.push_back(call.sprite);
        ASSERT_EQ(drawn, expected);
    }
}

} // namespace
