/*
 * Checks Color's two views of its bytes. The float accessors multiply each byte by byteScale. The
 * byte accessors hand back writable references. The named colours round-trip through packed RGB
 * and BGR integers, and fromHSL maps hues, wrapped angles and the grey extremes onto named
 * colours.
 */
#include "vexa/rendering/color.h"

#include <gtest/gtest.h>

using vexa::rendering::Color;

TEST(Color, FloatAccessorsUseTheConstantJustBelowOneOver255) {
    // Exactly three bytes, so a Color holds no alpha and no padding.
    static_assert(sizeof(Color) == 3);
    Color c(255, 128, 0);
    // 255 × byteScale rounds to 0.99999994, one float step below 1, which the EXPECT_LT below
    // pins.
    EXPECT_EQ(c.fR(), 0.99999994f);
    EXPECT_EQ(c.fG(), 0.50196075f);
    EXPECT_EQ(c.fB(), 0.0f);
    EXPECT_LT(c.fR(), 1.0f);
    EXPECT_EQ(Color::byteScale, 0.0039215684f);
}

TEST(Color, ByteAccessorsAreWritableAndNamedColoursHoldTheirValues) {
    Color c = Color::Black;
    c.R() = 1;
    c.G() = 2;
    c.B() = 3;
    EXPECT_EQ(c, Color(1, 2, 3));
    struct Case {
        Color named;
        int rgb;
    };
    const Case cases[] = {
        {Color::White, 0xFFFFFF}, {Color::Black, 0x000000},        {Color::Red, 0xFF0000},
        {Color::Lime, 0x00FF00},  {Color::Blue, 0x0000FF},         {Color::RebeccaPurple, 0x663399},
        {Color::Green, 0x008000}, {Color::BlueViolet, 0x8A2BE2},   {Color::YellowGreen, 0x9ACD32},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.named.RGB(), k.rgb);
        EXPECT_EQ(Color::fromRGB(k.rgb), k.named);
        // BGR packs the bytes in the other order, so unpacking it with fromBGR must give back the
        // same colour.
        EXPECT_EQ(Color::fromBGR(k.named.BGR()), k.named);
    }
}

TEST(Color, FromHslCoversThePrimaryHues) {
    struct Case {
        double hue, saturation, lightness;
        Color expected;
    };
    // Hues of 360 and −120 must wrap round to 0 and 240; with saturation 0 the lightness alone
    // picks white or black.
    const Case cases[] = {
        {0, 1, 0.5, Color::Red},   {120, 1, 0.5, Color::Lime}, {240, 1, 0.5, Color::Blue},
        {360, 1, 0.5, Color::Red}, {-120, 1, 0.5, Color::Blue}, {0, 0, 1, Color::White},
        {0, 0, 0, Color::Black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color::fromHSL(c.hue, c.saturation, c.lightness), c.expected) << c.hue;
}
