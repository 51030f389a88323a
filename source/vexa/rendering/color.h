/*
 * Holds an opaque colour as three bytes, with conversions to floats just below 1, to packed 24-bit
 * integers in either byte order, from HSL and to an SDL_Color. The named colours are declared
 * inside the struct, where Color is still an incomplete type, and defined after it as inline
 * constexpr objects, so every translation unit shares one of each and can use them in constant
 * expressions. The channel fields are public; the accessors only wrap them.
 */
#pragma once

#include "platform/linalg.h"

#include <SDL2/SDL_pixels.h>

#include <cstdint>

namespace vexa::rendering {

// Red, green and blue as bytes; no alpha.
struct Color {
    // Zero by default, so a default Color equals Black.
    std::uint8_t _r = 0, _g = 0, _b = 0;

    constexpr Color() = default;
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) : _r(r), _g(g), _b(b) {}

    // References, for changing a channel in place.
    std::uint8_t& R() { return _r; }
    std::uint8_t& G() { return _g; }
    std::uint8_t& B() { return _b; }
    // By value and constexpr, for constant colours such as the named ones.
    constexpr std::uint8_t R() const { return _r; }
    constexpr std::uint8_t G() const { return _g; }
    constexpr std::uint8_t B() const { return _b; }

    // The byte times the float nearest to 0.0039215684, one bit below the
    // float nearest to 1/255, so 255 gives 0.99999994 and not 1.
    static constexpr float byteScale = 0.0039215684f;
    // 128 gives 0.50196075 and 0 gives 0; no byte reaches 1.0.
    constexpr float fR() const { return float(_r) * byteScale; }
    constexpr float fG() const { return float(_g) * byteScale; }
    constexpr float fB() const { return float(_b) * byteScale; }
    // In red, green, blue order.
    constexpr platform::vec3 f() const { return {fR(), fG(), fB()}; }

    // Packed as 0xRRGGBB and as 0xBBGGRR.
    static constexpr Color fromRGB(int rgb) {
        // Bits above the low 24 fall away in the byte casts: fromRGB(0x6495ED) gives 100, 149,
        // 237.
        return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)};
    }
    static constexpr Color fromBGR(int bgr) {
        // The same number read the other way round: fromBGR(0x6495ED) gives 237, 149, 100.
        return {std::uint8_t(bgr), std::uint8_t(bgr >> 8), std::uint8_t(bgr >> 16)};
    }
    // The bytes are promoted to int before shifting, so the result is always 0 to 0xFFFFFF; Tomato
    // gives 0xFF6347.
    constexpr int RGB() const { return (_r << 16) | (_g << 8) | _b; }
    // Orange gives 0x00A5FF here and 0xFFA500 from `RGB`.
    constexpr int BGR() const { return (_b << 16) | (_g << 8) | _r; }

    // Hue in degrees (any value, taken modulo 360), saturation and lightness from 0 to 1.
    static Color fromHSL(double hue, double saturation, double lightness);

    // Alpha is always 255, fully opaque.
    SDL_Color sdlColor() const { return SDL_Color{_r, _g, _b, 255}; }

    // All three channels must match.
    friend constexpr bool operator==(const Color&, const Color&) = default;

    // Declared const here and defined below, once the type is complete.
    static const Color AliceBlue;
    static const Color AntiqueWhite;
    static const Color Aqua;
    static const Color Aquamarine;
    static const Color Azure;
    static const Color Beige;
    static const Color Bisque;
    static const Color Black;
    static const Color BlanchedAlmond;
    static const Color Blue;
    static const Color BlueViolet;
    static const Color Brown;
    static const Color BurlyWood;
    static const Color CadetBlue;
    static const Color Chartreuse;
    static const Color Chocolate;
    static const Color Coral;
    static const Color CornflowerBlue;
    static const Color Cornsilk;
    static const Color Crimson;
    static const Color Cyan;
    static const Color DarkBlue;
    static const Color DarkCyan;
    static const Color DarkGoldenRod;
    static const Color DarkGray;
    static const Color DarkGreen;
    static const Color DarkKhaki;
    static const Color DarkMagenta;
    static const Color DarkOliveGreen;
    static const Color DarkOrange;
    static const Color DarkOrchid;
    static const Color DarkRed;
    static const Color DarkSalmon;
    static const Color DarkSeaGreen;
    static const Color DarkSlateBlue;
    static const Color DarkSlateGray;
    static const Color DarkTurquoise;
    static const Color DarkViolet;
    static const Color DeepPink;
    static const Color DeepSkyBlue;
    static const Color DimGray;
    static const Color DodgerBlue;
    static const Color FireBrick;
    static const Color FloralWhite;
    static const Color ForestGreen;
    static const Color Fuchsia;
    static const Color Gainsboro;
    static const Color GhostWhite;
    static const Color Gold;
    static const Color GoldenRod;
    static const Color Gray;
    static const Color Green;
    static const Color GreenYellow;
    static const Color HoneyDew;
    static const Color HotPink;
    static const Color IndianRed;
    static const Color Indigo;
    static const Color Ivory;
    static const Color Khaki;
    static const Color Lavender;
    static const Color LavenderBlush;
    static const Color LawnGreen;
    static const Color LemonChiffon;
    static const Color LightBlue;
    static const Color LightCoral;
    static const Color LightCyan;
    static const Color LightGoldenRodYellow;
    static const Color LightGray;
    static const Color LightGreen;
    static const Color LightPink;
    static const Color LightSalmon;
    static const Color LightSeaGreen;
    static const Color LightSkyBlue;
    static const Color LightSlateGray;
    static const Color LightSteelBlue;
    static const Color LightYellow;
    static const Color Lime;
    static const Color LimeGreen;
    static const Color Linen;
    static const Color Magenta;
    static const Color Maroon;
    static const Color MediumAquaMarine;
    static const Color MediumBlue;
    static const Color MediumOrchid;
    static const Color MediumPurple;
    static const Color MediumSeaGreen;
    static const Color MediumSlateBlue;
    static const Color MediumSpringGreen;
    static const Color MediumTurquoise;
    static const Color MediumVioletRed;
    static const Color MidnightBlue;
    static const Color MintCream;
    static const Color MistyRose;
    static const Color Moccasin;
    static const Color NavajoWhite;
    static const Color Navy;
    static const Color OldLace;
    static const Color Olive;
    static const Color OliveDrab;
    static const Color Orange;
    static const Color OrangeRed;
    static const Color Orchid;
    static const Color PaleGoldenRod;
    static const Color PaleGreen;
    static const Color PaleTurquoise;
    static const Color PaleVioletRed;
    static const Color PapayaWhip;
    static const Color PeachPuff;
    static const Color Peru;
    static const Color Pink;
    static const Color Plum;
    static const Color PowderBlue;
    static const Color Purple;
    static const Color RebeccaPurple;
    static const Color Red;
    static const Color RosyBrown;
    static const Color RoyalBlue;
    static const Color SaddleBrown;
    static const Color Salmon;
    static const Color SandyBrown;
    static const Color SeaGreen;
    static const Color SeaShell;
    static const Color Sienna;
    static const Color Silver;
    static const Color SkyBlue;
    static const Color SlateBlue;
    static const Color SlateGray;
    static const Color Snow;
    static const Color SpringGreen;
    static const Color SteelBlue;
    static const Color Tan;
    static const Color Teal;
    static const Color Thistle;
    static const Color Tomato;
    static const Color Turquoise;
    static const Color Violet;
    static const Color Wheat;
    static const Color White;
    static const Color WhiteSmoke;
    static const Color Yellow;
    static const Color YellowGreen;
};

// Each definition gives red, green and blue in constructor order, in alphabetical order of the
// names.
inline constexpr Color Color::AliceBlue{240, 248, 255};
inline constexpr Color Color::AntiqueWhite{250, 235, 215};
// The same value as Cyan, so the two compare equal.
inline constexpr Color Color::Aqua{0, 255, 255};
inline constexpr Color Color::Aquamarine{127, 255, 212};
inline constexpr Color Color::Azure{240, 255, 255};
inline constexpr Color Color::Beige{245, 245, 220};
inline constexpr Color Color::Bisque{255, 228, 196};
// Equal to a default-constructed Color.
inline constexpr Color Color::Black{0, 0, 0};
inline constexpr Color Color::BlanchedAlmond{255, 235, 205};
// fromHSL(240, 1, 0.5) gives exactly this: sector 4, x 0, chroma 1.
inline constexpr Color Color::Blue{0, 0, 255};
inline constexpr Color Color::BlueViolet{138, 43, 226};
inline constexpr Color Color::Brown{165, 42, 42};
inline constexpr Color Color::BurlyWood{222, 184, 135};
inline constexpr Color Color::CadetBlue{95, 158, 160};
inline constexpr Color Color::Chartreuse{127, 255, 0};
inline constexpr Color Color::Chocolate{210, 105, 30};
inline constexpr Color Color::Coral{255, 127, 80};
inline constexpr Color Color::CornflowerBlue{100, 149, 237};
inline constexpr Color Color::Cornsilk{255, 248, 220};
inline constexpr Color Color::Crimson{220, 20, 60};
// Equal to Aqua.
inline constexpr Color Color::Cyan{0, 255, 255};
inline constexpr Color Color::DarkBlue{0, 0, 139};
inline constexpr Color Color::DarkCyan{0, 139, 139};
inline constexpr Color Color::DarkGoldenRod{184, 134, 11};
// Channels 169, lighter than Gray at 128 despite the name.
inline constexpr Color Color::DarkGray{169, 169, 169};
inline constexpr Color Color::DarkGreen{0, 100, 0};
inline constexpr Color Color::DarkKhaki{189, 183, 107};
inline constexpr Color Color::DarkMagenta{139, 0, 139};
inline constexpr Color Color::DarkOliveGreen{85, 107, 47};
inline constexpr Color Color::DarkOrange{255, 140, 0};
inline constexpr Color Color::DarkOrchid{153, 50, 204};
inline constexpr Color Color::DarkRed{139, 0, 0};
inline constexpr Color Color::DarkSalmon{233, 150, 122};
inline constexpr Color Color::DarkSeaGreen{143, 188, 143};
inline constexpr Color Color::DarkSlateBlue{72, 61, 139};
inline constexpr Color Color::DarkSlateGray{47, 79, 79};
inline constexpr Color Color::DarkTurquoise{0, 206, 209};
inline constexpr Color Color::DarkViolet{148, 0, 211};
inline constexpr Color Color::DeepPink{255, 20, 147};
inline constexpr Color Color::DeepSkyBlue{0, 191, 255};
// 105, darker than both Gray and DarkGray.
inline constexpr Color Color::DimGray{105, 105, 105};
inline constexpr Color Color::DodgerBlue{30, 144, 255};
inline constexpr Color Color::FireBrick{178, 34, 34};
inline constexpr Color Color::FloralWhite{255, 250, 240};
inline constexpr Color Color::ForestGreen{34, 139, 34};
// The same value as Magenta.
inline constexpr Color Color::Fuchsia{255, 0, 255};
inline constexpr Color Color::Gainsboro{220, 220, 220};
inline constexpr Color Color::GhostWhite{248, 248, 255};
inline constexpr Color Color::Gold{255, 215, 0};
inline constexpr Color Color::GoldenRod{218, 165, 32};
// fromHSL(any hue, 0, 0.5) gives this: chroma 0, m 0.5, and 127.5 rounds to 128. Each channel's fR
// is 0.50196075.
inline constexpr Color Color::Gray{128, 128, 128};
// Half intensity; Lime is the full-intensity green. fromHSL(120, 1, 0.25) gives this: chroma 0.5,
// and 127.5 rounds to 128.
inline constexpr Color Color::Green{0, 128, 0};
inline constexpr Color Color::GreenYellow{173, 255, 47};
inline constexpr Color Color::HoneyDew{240, 255, 240};
inline constexpr Color Color::HotPink{255, 105, 180};
inline constexpr Color Color::IndianRed{205, 92, 92};
inline constexpr Color Color::Indigo{75, 0, 130};
inline constexpr Color Color::Ivory{255, 255, 240};
inline constexpr Color Color::Khaki{240, 230, 140};
inline constexpr Color Color::Lavender{230, 230, 250};
inline constexpr Color Color::LavenderBlush{255, 240, 245};
inline constexpr Color Color::LawnGreen{124, 252, 0};
inline constexpr Color Color::LemonChiffon{255, 250, 205};
inline constexpr Color Color::LightBlue{173, 216, 230};
inline constexpr Color Color::LightCoral{240, 128, 128};
inline constexpr Color Color::LightCyan{224, 255, 255};
inline constexpr Color Color::LightGoldenRodYellow{250, 250, 210};
// 211, lighter than DarkGray's 169.
inline constexpr Color Color::LightGray{211, 211, 211};
inline constexpr Color Color::LightGreen{144, 238, 144};
inline constexpr Color Color::LightPink{255, 182, 193};
inline constexpr Color Color::LightSalmon{255, 160, 122};
inline constexpr Color Color::LightSeaGreen{32, 178, 170};
inline constexpr Color Color::LightSkyBlue{135, 206, 250};
inline constexpr Color Color::LightSlateGray{119, 136, 153};
inline constexpr Color Color::LightSteelBlue{176, 196, 222};
inline constexpr Color Color::LightYellow{255, 255, 224};
// fromHSL(120, 1, 0.5) gives exactly this: sector 2, chroma 1, x 0.
inline constexpr Color Color::Lime{0, 255, 0};
inline constexpr Color Color::LimeGreen{50, 205, 50};
inline constexpr Color Color::Linen{250, 240, 230};
// Equal to Fuchsia.
inline constexpr Color Color::Magenta{255, 0, 255};
inline constexpr Color Color::Maroon{128, 0, 0};
inline constexpr Color Color::MediumAquaMarine{102, 205, 170};
inline constexpr Color Color::MediumBlue{0, 0, 205};
inline constexpr Color Color::MediumOrchid{186, 85, 211};
inline constexpr Color Color::MediumPurple{147, 112, 219};
inline constexpr Color Color::MediumSeaGreen{60, 179, 113};
inline constexpr Color Color::MediumSlateBlue{123, 104, 238};
inline constexpr Color Color::MediumSpringGreen{0, 250, 154};
inline constexpr Color Color::MediumTurquoise{72, 209, 204};
inline constexpr Color Color::MediumVioletRed{199, 21, 133};
inline constexpr Color Color::MidnightBlue{25, 25, 112};
inline constexpr Color Color::MintCream{245, 255, 250};
inline constexpr Color Color::MistyRose{255, 228, 225};
inline constexpr Color Color::Moccasin{255, 228, 181};
inline constexpr Color Color::NavajoWhite{255, 222, 173};
inline constexpr Color Color::Navy{0, 0, 128};
inline constexpr Color Color::OldLace{253, 245, 230};
inline constexpr Color Color::Olive{128, 128, 0};
inline constexpr Color Color::OliveDrab{107, 142, 35};
inline constexpr Color Color::Orange{255, 165, 0};
inline constexpr Color Color::OrangeRed{255, 69, 0};
inline constexpr Color Color::Orchid{218, 112, 214};
inline constexpr Color Color::PaleGoldenRod{238, 232, 170};
inline constexpr Color Color::PaleGreen{152, 251, 152};
inline constexpr Color Color::PaleTurquoise{175, 238, 238};
inline constexpr Color Color::PaleVioletRed{219, 112, 147};
inline constexpr Color Color::PapayaWhip{255, 239, 213};
inline constexpr Color Color::PeachPuff{255, 218, 185};
inline constexpr Color Color::Peru{205, 133, 63};
inline constexpr Color Color::Pink{255, 192, 203};
inline constexpr Color Color::Plum{221, 160, 221};
inline constexpr Color Color::PowderBlue{176, 224, 230};
inline constexpr Color Color::Purple{128, 0, 128};
inline constexpr Color Color::RebeccaPurple{102, 51, 153};
// fromHSL(0, 1, 0.5) gives exactly this: sector 0, chroma 1, x 0, m 0.
inline constexpr Color Color::Red{255, 0, 0};
inline constexpr Color Color::RosyBrown{188, 143, 143};
inline constexpr Color Color::RoyalBlue{65, 105, 225};
inline constexpr Color Color::SaddleBrown{139, 69, 19};
inline constexpr Color Color::Salmon{250, 128, 114};
inline constexpr Color Color::SandyBrown{244, 164, 96};
inline constexpr Color Color::SeaGreen{46, 139, 87};
inline constexpr Color Color::SeaShell{255, 245, 238};
inline constexpr Color Color::Sienna{160, 82, 45};
// 192, between Gray and LightGray.
inline constexpr Color Color::Silver{192, 192, 192};
inline constexpr Color Color::SkyBlue{135, 206, 235};
inline constexpr Color Color::SlateBlue{106, 90, 205};
inline constexpr Color Color::SlateGray{112, 128, 144};
inline constexpr Color Color::Snow{255, 250, 250};
inline constexpr Color Color::SpringGreen{0, 255, 127};
inline constexpr Color Color::SteelBlue{70, 130, 180};
inline constexpr Color Color::Tan{210, 180, 140};
inline constexpr Color Color::Teal{0, 128, 128};
inline constexpr Color Color::Thistle{216, 191, 216};
inline constexpr Color Color::Tomato{255, 99, 71};
inline constexpr Color Color::Turquoise{64, 224, 208};
inline constexpr Color Color::Violet{238, 130, 238};
inline constexpr Color Color::Wheat{245, 222, 179};
// fR, fG and fB each give 0.99999994.
inline constexpr Color Color::White{255, 255, 255};
inline constexpr Color Color::WhiteSmoke{245, 245, 245};
// fromHSL(60, 1, 0.5) gives exactly this: sector 1, x 1, chroma 1.
inline constexpr Color Color::Yellow{255, 255, 0};
inline constexpr Color Color::YellowGreen{154, 205, 50};

} // namespace vexa::rendering
