#pragma once

// A small bitmap font for the font and text tests, written by the test in
// either descriptor form beside page pictures in which every glyph's window
// is filled with a colour of its own, the rest transparent.

#include "bmfont/font.h"
#include "tools/bmfont/fontwriter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace vexa::test {

enum class DescriptorForm { Binary, Text };

inline const char* formName(DescriptorForm form) { return form == DescriptorForm::Binary ? "binary" : "text"; }

using GlyphColour = std::array<std::uint8_t, 4>;

// Opaque and distinct for every glyph of the fixture; grey for any other id.
inline GlyphColour glyphColour(std::uint32_t id) {
    switch (id) {
    case 'A': return {255, 0, 0, 255};
    case 'V': return {0, 255, 0, 255};
    case 'j': return {0, 0, 255, 255};
    case 0xE9: return {255, 255, 0, 255};
    case 0xFFFD: return {255, 0, 255, 255};
    default: return {128, 128, 128, 255};
    }
}

// Pages of 16 × 8 pixels, line height 8. Glyphs (window in the page; offset;
// advance):
//   'A'     page 0 (0, 0, 3, 5)   offset (1, 2)   advance 5
//   'V'     page 0 (4, 0, 4, 4)   offset (0, 3)   advance 6
//   U+FFFD  page 0 (9, 0, 2, 2)   offset (0, 0)   advance 3
//   U+00E9  page 0 (12, 0, 3, 6)  offset (0, 1)   advance 4
//   'j'     page 1 (2, 0, 2, 7)   offset (-1, 2)  advance 2  (reaches below the line)
// Kerning: (A, V) −1, (V, A) −2, and (Z, V) −3 although 'Z' has no glyph.
inline bmfont::Font fixtureFont() {
    bmfont::Font font;
    font.info.fontSize = 8;
    font.info.fontName = "Fixture";
    font.common.lineHeight = 8;
    font.common.base = 6;
    font.common.scaleW = 16;
    font.common.scaleH = 8;
    font.common.pages = 2;
    font.pages = {"page0.png", "page1.png"};
    auto glyph = [](std::uint32_t id, std::uint16_t x, std::uint16_t width, std::uint16_t height,
                    std::int16_t xoffset, std::int16_t yoffset, std::int16_t xadvance, std::uint8_t page) {
        bmfont::Font::Char c;
        c.id = id, c.x = x, c.y = 0, c.width = width, c.height = height;
        c.xoffset = xoffset, c.yoffset = yoffset, c.xadvance = xadvance, c.page = page;
        c.chnl = 15;
        return c;
    };
    font.chars = {glyph('A', 0, 3, 5, 1, 2, 5, 0), glyph('V', 4, 4, 4, 0, 3, 6, 0), glyph(0xFFFD, 9, 2, 2, 0, 0, 3, 0),
                  glyph(0xE9, 12, 3, 6, 0, 1, 4, 0), glyph('j', 2, 2, 7, -1, 2, 2, 1)};
    font.kernings = {{'A', 'V', -1}, {'V', 'A', -2}, {'Z', 'V', -3}};
    return font;
}

// The fixture without pages, for what needs no context.
inline bmfont::Font pagelessFixtureFont() {
    bmfont::Font font = fixtureFont();
    font.common.pages = 0;
    font.pages.clear();
    return font;
}

// Writes one page picture of `font`: its glyphs' windows in their colours.
inline void writePage(const bmfont::Font& font, std::uint8_t page, const std::filesystem::path& file) {
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, font.common.scaleW, font.common.scaleH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    auto* pixels = static_cast<std::uint8_t*>(picture->pixels);
    std::memset(pixels, 0, size_t(picture->pitch) * size_t(picture->h));
    for (const auto& glyph : font.chars) {
        if (glyph.page != page)
            continue;
        GlyphColour colour = glyphColour(glyph.id);
        for (int y = glyph.y; y < glyph.y + glyph.height; ++y)
            for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
                std::memcpy(pixels + y * picture->pitch + x * 4, colour.data(), 4);
    }
    EXPECT_EQ(IMG_SavePNG(picture, file.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(picture);
}

// A fresh folder under the test temporary directory, named for the running
// test too, so that tests run in parallel processes keep apart.
inline std::filesystem::path freshFolder(const std::string& name) {
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = running ? std::string(running->test_suite_name()) + "." + running->name() : "";
    std::replace(test.begin(), test.end(), '/', '_');
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "vexa_font" / test / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes `font` into `folder` as "font.fnt" in `form`, and its page pictures
// beside it unless `withPictures` is false; returns the descriptor's path.
inline std::string writeFont(const std::filesystem::path& folder, const bmfont::Font& font, DescriptorForm form,
                             bool withPictures = true) {
    std::filesystem::path descriptor = folder / "font.fnt";
    std::ofstream out(descriptor, std::ios::binary);
    if (form == DescriptorForm::Binary) {
        auto bytes = fontwriter::writeBinary(font);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    } else {
        out << fontwriter::writeText(font);
    }
    if (withPictures)
        for (size_t page = 0; page < font.pages.size(); ++page)
            writePage(font, std::uint8_t(page), folder / font.pages[page]);
    return descriptor.string();
}

} // namespace vexa::test
