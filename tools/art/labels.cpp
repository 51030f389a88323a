// The toast banners (shown at half size, so drawn at twice the detail) and the
// game-over screen.

#include <cstdint>
#include <string_view>

#include "tools/art/palette.h"
#include "tools/art/pixelfont.h"
#include "tools/art/sprites.h"

namespace art {
namespace {

using namespace palette;

// The banner size; a toast is shown at half size.
constexpr int labelWidth = 192;
constexpr int labelHeight = 48;

// Words in block letters with a dark rim, centred on the canvas at row `y`.
void drawWords(Canvas& canvas, int y, std::string_view words, int scale, Rgba colour, Rgba shade) {
    // The letters go on their own transparent canvas, so the outline rings only the letters and
    // not the banner behind them.
    Canvas letters(canvas.width(), canvas.height());
    // Integer centring: text 120 pixels wide on a 192-pixel canvas starts at x = 36.
    drawText(letters, (canvas.width() - textWidth(words, scale)) / 2, y, words, scale, colour, shade);
    letters.outline(ink);
    // The second pass treats the first pass's ink as solid, so the rim becomes two pixels wide.
    letters.outline(ink);
    canvas.blend(letters, 0, 0);
}

void hazardStripes(Canvas& label, int y, int height) {
    for (int row = y; row < y + height; ++row)
        for (int x = 0; x < label.width(); ++x)
            label.set(x, row, ((x + row) / 6) % 2 == 0 ? yellow : ink);
}

Canvas banner(std::string_view words, Rgba colour, Rgba shade, bool stripes) {
    Canvas label(labelWidth, labelHeight);
    // A translucent panel (alpha 200) covers rows 6 to 41.
    label.fillRect(0, 6, labelWidth, labelHeight - 12, Rgba{18, 14, 30, 200});
    if (stripes) {
        // The stripes fill rows 0 to 4 and 43 to 47, outside the panel.
        hazardStripes(label, 0, 5);
        hazardStripes(label, labelHeight - 5, 5);
    } else {
        // Solid bands on rows 4-5 and 42-43 border the panel.
        label.fillRect(0, 4, labelWidth, 2, colour);
        label.fillRect(0, labelHeight - 6, labelWidth, 2, colour);
    }
    drawWords(label, 10, words, 4, colour, shade);
    return label;
}

// A linear congruential generator modulo 2^32. next drops the low 8 bits, which repeat over short
// periods, and returns a 24-bit value.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // The result lies in [0, limit), and limit must be positive.
    int below(int limit) { return static_cast<int>(next() % static_cast<std::uint32_t>(limit)); }
};

Rgba mix(Rgba a, Rgba b, float t) {
    auto channel = [&](std::uint8_t x, std::uint8_t y) {
        // Adding 0.5 before truncation rounds to nearest. Halfway between 16 and 120 gives 68.5,
        // which truncates to 68. The alpha is always 255.
        return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t + 0.5f);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

} // namespace

std::vector<Sprite> labelSprites() {
    return {
        {"boss_label", banner("BOSS", pink, red, true)},
        {"warning_label", banner("WARNING", yellow, orange, true)},
        {"stage_label", banner("STAGE 1", cyan, cyanDark, false)},
        {"clear_label", banner("CLEAR", green, greenDark, false)},
    };
}

Canvas gameOverScreen() {
    constexpr int width = 400;
    constexpr int height = 304;
    Canvas screen(width, height);
    const Rgba top = opaque(16, 10, 28);
    const Rgba horizon = opaque(120, 34, 56);
    for (int y = 0; y < height; ++y)
        screen.fillRect(0, y, width, 1, mix(top, horizon, static_cast<float>(y) / static_cast<float>(height - 1)));
    // A fixed seed makes the screen identical on every run. Every later below call draws from the
    // same sequence, so adding or reordering a call changes all that follows.
    Random random{0x50f17a};
    for (int i = 0; i < 90; ++i)
        screen.set(random.below(width), random.below(160), mix(top, white, 0.3f + 0.1f * static_cast<float>(random.below(5))));
    // A burning skyline along the bottom.
    for (int x = 0; x < width;) {
        // Blocks are 14 to 39 pixels wide with tops on rows 190 to 259. The last block may run
        // past the right side, where fillRect clips it.
        const int blockWidth = 14 + random.below(26);
        const int blockTop = 190 + random.below(70);
        screen.fillRect(x, blockTop, blockWidth, height - blockTop, ink);
        // Window rows fall every 10 pixels and stop 8 pixels above the bottom. Columns fall every
        // 6 pixels and keep clear of the block's right side.
        for (int wy = blockTop + 6; wy < height - 8; wy += 10)
            for (int wx = x + 3; wx + 3 < x + blockWidth - 2; wx += 6)
                if (random.below(4) == 0)
                    screen.fillRect(wx, wy, 3, 4, random.below(3) == 0 ? yellow : orange);
        x += blockWidth + random.below(3);
    }
    for (int i = 0; i < 14; ++i) {
        const float x = static_cast<float>(random.below(width));
        const float size = 6.0f + static_cast<float>(random.below(10));
        // Each flame is drawn largest first (red, then orange, then yellow), so the smaller,
        // brighter ellipses sit on top at the bottom edge.
        screen.fillEllipse(x, 300.0f, size, size * 2.2f, red);
        screen.fillEllipse(x, 302.0f, size * 0.6f, size * 1.4f, orange);
        screen.fillEllipse(x, 304.0f, size * 0.3f, size * 0.8f, yellow);
    }
    drawWords(screen, 96, "GAME OVER", 6, white, pink);
    return screen;
}

} // namespace art
