#include "vexa/rendering/xcflayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

namespace vexa::rendering {

namespace {

// The file read as the library reads it: a number cut short by the end of
// the file keeps the bytes there are, and is 0 in the rest.
class XcfFile {
public:
    explicit XcfFile(SDL_RWops* source)
        : _source(source), _size(std::uint64_t(std::max<Sint64>(SDL_RWsize(source), 0))) {
        std::array<std::uint8_t, 14> signature{};
        SDL_RWseek(source, 0, RW_SEEK_SET);
        SDL_RWread(source, signature.data(), 1, signature.size());
        // "gimp xcf v" and three digits; any other signature is version 0.
        const bool numbered = signature[9] == 'v' && std::isdigit(signature[10]) && std::isdigit(signature[11]) &&
                              std::isdigit(signature[12]);
        _version = numbered ? (signature[10] - '0') * 100 + (signature[11] - '0') * 10 + (signature[12] - '0') : 0;
    }

    std::uint64_t size() const { return _size; }
    int version() const { return _version; }
    // Offsets within the file take 64 bits from version 11 on.
    int offsetBytes() const { return _version >= 11 ? 8 : 4; }

    std::uint64_t number(std::uint64_t at, int bytes) const {
        std::array<std::uint8_t, 8> read{};
        if (at < _size && SDL_RWseek(_source, Sint64(at), RW_SEEK_SET) == Sint64(at))
            SDL_RWread(_source, read.data(), 1, std::size_t(bytes));
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | read[std::size_t(i)];
        return value;
    }
    std::uint64_t word(std::uint64_t at) const { return number(at, 4); }
    std::uint64_t offset(std::uint64_t at) const { return number(at, offsetBytes()); }

    // What is left of the file from `at` on.
    std::uint64_t left(std::uint64_t at) const { return at < _size ? _size - at : 0; }

private:
    SDL_RWops* _source;
    std::uint64_t _size;
    int _version = 0;
};

constexpr const char* pastTheEnd = "holds an XCF offset, colour map or name that reaches past the end of the file";
constexpr const char* freedTwice =
    "holds an XCF colour map of no colours after another, on which the image library frees memory twice";
constexpr const char* unset =
    "holds an XCF layer or channel without a property that the image library reads, which it would take from memory "
    "it never set";

// The properties that the reader reads of a layer or a channel, those that
// it takes from memory it never set when they are missing.
struct Given {
    bool visible = false;
    bool shown = false; // visible, and not 0
    bool offsets = false;
    bool opacity = false;
    bool colour = false;
    bool colourMap = false;
};

// The reader seeks to every offset it reads and makes room for what it
// reads there; with every offset within the file, and every colour map and
// long name fitting in what is left of it, no seek fails and nothing it makes
// room for is larger than the file.
class XcfWalk {
public:
    explicit XcfWalk(SDL_RWops* source) : _file(source) {}

    const char* fault() const {
        // Sides and the image type, then the precision from version 4 on.
        std::uint64_t at = 14 + 12 + (_file.version() >= 4 ? 4 : 0);
        std::vector<std::uint64_t> layers, channels;
        Given image;
        if (const char* found = properties(at, image))
            return found;
        if (!offsets(at, layers) || !offsets(at, channels))
            return pastTheEnd;
        for (std::uint64_t layer : layers) {
            // Sides and type, then as a channel; its mask the library does not read.
            Given given;
            if (const char* found = drawable(layer + 12, given))
                return found;
            if (!given.visible || !given.offsets)
                return unset;
        }
        for (std::uint64_t channel : channels) {
            Given given;
            if (const char* found = drawable(channel + 8, given))
                return found;
            if (!given.visible || (given.shown && (!given.opacity || !given.colour)))
                return unset;
        }
        return nullptr;
    }

private:
    // A list of offsets up to the first 0, `at` left past it; false where
    // one lies past the end of the file.
    bool offsets(std::uint64_t& at, std::vector<std::uint64_t>& found) const {
        const std::uint64_t step = std::uint64_t(_file.offsetBytes());
        for (std::uint64_t offset; (offset = _file.offset(at)) != 0; at += step) {
            if (offset >= _file.size())
                return false;
            found.push_back(offset);
        }
        at += step;
        return true;
    }

    // A name, properties and a hierarchy, from `at`. A place that several
    // point to is walked each time, as the library reads it each time.
    const char* drawable(std::uint64_t at, Given& given) const {
        // The library reads a name no longer than the rest of the file, and
        // leaves a longer one where it is; but a length from 2^31 on it
        // takes for a small one, and makes room for all of it.
        const std::uint64_t length = _file.word(at);
        at += 4;
        if (length <= _file.left(at))
            at += length;
        else if (length >= std::uint64_t(1) << 31)
            return pastTheEnd;
        if (const char* found = properties(at, given))
            return found;
        // 0 is an offset too: the library reads a hierarchy there.
        const std::uint64_t hierarchy = _file.offset(at);
        if (hierarchy >= _file.size())
            return pastTheEnd;
        // Sides and bytes a pixel, then the levels; the library reads only
        // the first one's tiles.
        std::uint64_t entry = hierarchy + 12;
        std::vector<std::uint64_t> levels, tiles;
        if (!offsets(entry, levels))
            return pastTheEnd;
        entry = levels.empty() ? 0 : levels.front() + 8;
        return levels.empty() || offsets(entry, tiles) ? nullptr : pastTheEnd;
    }

    // Properties up to the end, `at` left past it. A colour map holds 3
    // bytes a colour after its count; offsets, opacity and visibility hold
    // their values whatever their length says; a colour and the compression
    // up to 24 bytes of it, which must hold the 3 bytes of a colour or the
    // compression's byte; the rest (the end too) their length.
    const char* properties(std::uint64_t& at, Given& given) const {
        for (;;) {
            const std::uint64_t id = _file.word(at), length = _file.word(at + 4);
            at += 8;
            switch (id) {
            case 1: {
                const std::uint64_t colours = _file.word(at);
                at += 4;
                if (3 * colours > _file.left(at))
                    return pastTheEnd;
                // The image's second map replaces its first, and one of no
                // colours frees it.
                if (colours == 0 && given.colourMap)
                    return freedTwice;
                given.colourMap = true;
                at += 3 * colours;
                break;
            }
            case 15:
                given.offsets = true;
                at += 8;
                break;
            case 6:
                given.opacity = true;
                at += 4;
                break;
            case 8:
                given.visible = true;
                given.shown = _file.word(at) != 0;
                at += 4;
                break;
            case 16:
            case 17:
                if (length < (id == 16 ? 3 : 1))
                    return unset;
                given.colour = given.colour || id == 16;
                at += std::min<std::uint64_t>(length, 24);
                break;
            default:
                at += length;
            }
            if (id == 0)
                return nullptr;
        }
    }

    XcfFile _file;
};

} // namespace

const char* xcfFault(SDL_RWops* source) { return XcfWalk(source).fault(); }

} // namespace vexa::rendering
