#pragma once

#include "vexa/rendering/texture.h"

#include "crunch/crunch.h"
#include "platform/failure.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::rendering {

// One named field of a lookup record: the sprite's name and where its image goes.
template <class Lookup>
struct SpriteField {
    std::string_view name;
    crunch::Crunch::Image Lookup::*field;
};

// A fixed list of sprite names with the fields they fill, kept in ascending
// byte order. Made at compile time: a name listed twice does not build.
template <class Lookup, std::size_t K>
class SpriteNames {
public:
    consteval SpriteNames(std::array<SpriteField<Lookup>, K> fields) : _sorted(fields) {
        std::sort(_sorted.begin(), _sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (std::size_t i = 1; i < K; ++i)
            if (!(_sorted[i - 1].name < _sorted[i].name))
                throw "sprite names must be distinct"; // stops the build
    }

    constexpr const std::array<SpriteField<Lookup>, K>& sorted() const { return _sorted; }
    static constexpr std::size_t size() { return K; }

private:
    std::array<SpriteField<Lookup>, K> _sorted;
};

// An atlas and one texture per page, loaded from "<page name>.png" beside it.
class Spritesheet {
public:
    // Reads the atlas file and loads its pages from the file's directory. A
    // failure past reading the file comes with the file's path before its
    // message.
    void load(const std::string& path);
    // Decodes the atlas (the compact form only) and loads each page picture
    // from `cwd` joined with the page name and ".png", nearest filtering,
    // clamped to the edge. Needs the calling thread's current context. A page
    // with an image that lies outside its picture is refused, naming both.
    void load(std::span<const std::uint8_t> data, const std::string& cwd);

    // The named images of page `texture` in one pass over the page: the names
    // in byte order must appear in that order among the page's images (others
    // may stand anywhere); raises "Not all images loaded! Got " i " out of " K.
    template <class Lookup, std::size_t K>
    Lookup buildLookup(const SpriteNames<Lookup, K>& names, int texture) const;

    std::vector<Texture> textures;
    crunch::Crunch sprites;

private:
    const crunch::Crunch::Texture& page(int texture) const;
};

template <class Lookup, std::size_t K>
Lookup Spritesheet::buildLookup(const SpriteNames<Lookup, K>& names, int texture) const {
    const std::vector<crunch::Crunch::Image>& images = page(texture).images;
    const auto& sorted = names.sorted();
    Lookup lookup{};
    std::size_t i = 0;
    for (std::size_t j = 0; i < K && j < images.size(); ++j)
        if (images[j].name == sorted[i].name)
            lookup.*(sorted[i].field) = images[j], ++i;
    if (i != K)
        platform::raise("Not all images loaded! Got " + std::to_string(i) + " out of " + std::to_string(K));
    return lookup;
}

} // namespace vexa::rendering
