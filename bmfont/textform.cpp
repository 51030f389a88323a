/*
 * Reads the line-based descriptor into a Font. readTextForm refuses blank data, then forEachLine
 * cuts the text at each line break and hands each line to one LineReader. LineReader splits off
 * the tag, calls getArguments for the trimmed (key, value) pairs, and converts each value, raising
 * on any key it does not know. Records are appended to the caller's Font in line order, and the
 * common line must come before page lines because it sizes the page list.
 */
#include "bmfont/textform.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/numberconversion.h"
#include "platform/utf8.h"

namespace bmfont {

namespace {

using platform::toInteger;

// These six ASCII bytes alone separate a tag from its pairs and one pair from the next; trimming
// also drops Unicode white space.
bool isAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The length of the line break at `offset`, 0 when none starts there.
std::size_t lineBreakAt(std::string_view text, std::size_t offset) {
    // Besides the ASCII breaks, the UTF-8 forms of U+0085, U+2028 and U+2029 end a line. "\r\n" is
    // one break of two bytes, so no empty line appears between its two bytes.
    switch (text[offset]) {
    case '\n':
    case '\v':
    case '\f':
        return 1;
    case '\r':
        return offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
    case '\xC2':
        // substr clamps at the end, so a lead byte cut short by the end of the data is not a
        // break.
        return text.substr(offset, 2) == "\xC2\x85" ? 2 : 0;
    case '\xE2': {
        auto sequence = text.substr(offset, 3);
        return sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9" ? 3 : 0;
    }
    default:
        return 0;
    }
}

// True when the text holds nothing but blanks and line breaks (or nothing).
bool isBlank(std::string_view text) {
    // Any byte other than a blank or a full break, including a lone 0xC2 or 0xE2, makes the text
    // non-blank.
    for (std::size_t offset = 0; offset < text.size();) {
        if (text[offset] == ' ' || text[offset] == '\t') {
            ++offset;
            continue;
        }
        auto breakLength = lineBreakAt(text, offset);
        if (breakLength == 0)
            return false;
        offset += breakLength;
    }
    return true;
}

template <class LineAction>
void forEachLine(std::string_view text, LineAction&& action) {
    std::size_t lineStart = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto breakLength = lineBreakAt(text, offset);
        // Each break emits the text since the previous break, so "a\n\nb" yields "a", "", "b", and
        // the empty line reaches the action too.
        if (breakLength == 0) {
            ++offset;
            continue;
        }
        action(text.substr(lineStart, offset - lineStart));
        offset += breakLength;
        lineStart = offset;
    }
    // A last line without a break is still emitted, but a break at the very end adds no empty
    // line: "a\nb\n" yields only "a" and "b".
    if (lineStart < text.size())
        action(text.substr(lineStart));
}

// The full 32-bit range is parsed and only the low eight bits are kept, so "300" (0x12C) gives 44
// (0x2C) instead of an error.
std::uint8_t lowByte(const std::string& value) { return static_cast<std::uint8_t>(toInteger<std::uint32_t>(value)); }

void setFlag(std::uint8_t& bitField, std::uint8_t bit, const std::string& value) {
    // Only the exact text "1" sets the bit. Any other text, "0" included, leaves the bit as it
    // was, so no key ever clears one.
    if (value == "1")
        bitField |= bit;
}

// A comma-separated list of numbers 0 to 255, blanks allowed around them.
template <std::size_t Size>
void readByteList(const std::string& key, const std::string& value, std::uint8_t (&out)[Size]) {
    // Numbers collect here and reach `out` only once all Size of them are read, so a refused list
    // leaves `out` unchanged.
    std::array<std::uint8_t, Size> numbers{};
    std::size_t count = 0;
    std::string_view rest(value);
    for (;;) {
        auto comma = rest.find(',');
        auto item = rest.substr(0, comma);
        auto first = item.find_first_not_of(" \t");
        auto last = item.find_last_not_of(" \t");
        item = first == std::string_view::npos ? std::string_view() : item.substr(first, last - first + 1);
        auto number = toInteger<std::uint8_t>(item);
        // The count is tested after the conversion, so a surplus item is parsed first: with Size
        // 2, "1,2,3" fails on its third item. Too few items fail below.
        if (count == Size)
            platform::raise<InvalidFormatException>("Expected " + std::to_string(Size) + " numbers in " + key +
                                                    ": " + value);
        numbers[count++] = number;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (count != Size)
        platform::raise<InvalidFormatException>("Expected " + std::to_string(Size) + " numbers in " + key + ": " +
                                                value);
    std::copy(numbers.begin(), numbers.end(), out);
}

// A key and value as a bracketed list of two quoted strings, for the report of
// an unknown glyph key.
std::string quotedPair(const std::string& key, const std::string& value) {
    auto quote = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
            }
        }
        out += '"';
        return out;
    };
    std::string pair = "[";
    pair += quote(key);
    pair += ", ";
    pair += quote(value);
    pair += ']';
    return pair;
}

class LineReader {
public:
    LineReader(std::size_t dataSize, ParseFlags flags, Font& font) : _dataSize(dataSize), _flags(flags), _font(font) {}

    void read(std::string_view line) {
        // npos is the largest size_t, so min picks whichever blank comes first. It gives npos when
        // there is neither, and the whole line becomes the tag.
        auto tagEnd = std::min(line.find(' '), line.find('\t'));
        auto tag = line.substr(0, tagEnd);
        auto rest = tagEnd == std::string_view::npos ? std::string_view() : line.substr(tagEnd);
        // A line that starts with a blank, like an empty line, gets an empty tag and is refused
        // below.
        while (!rest.empty() && isAsciiWhiteSpace(rest.front()))
            rest.remove_prefix(1);

        if (tag == "info") {
            if (!(_flags & skipInfo))
                readInfo(getArguments(rest));
        } else if (tag == "common") {
            if (!(_flags & skipCommon))
                readCommon(getArguments(rest));
        } else if (tag == "page") {
            if (!(_flags & skipPages))
                readPage(getArguments(rest));
        } else if (tag == "chars") {
            // Glyphs are read under every flag, so their count line is always handled.
            reserve(_font.chars, getArguments(rest));
        } else if (tag == "char") {
            readChar(getArguments(rest));
        } else if (tag == "kernings") {
            if (!(_flags & skipKerning))
                reserve(_font.kernings, getArguments(rest));
        } else if (tag == "kerning") {
            if (!(_flags & skipKerning))
                readKerning(getArguments(rest));
        } else {
            platform::raise<InvalidFormatException>("Font is in an invalid format");
        }
    }

private:
    // The count only reserves room. A file cannot hold more records than it
    // has lines, so a count beyond that is not taken at its word.
    template <class Record>
    void reserve(std::vector<Record>& records, const Arguments& arguments) {
        if (arguments.size() != 1)
            platform::raise<InvalidFormatException>("Font is in an invalid format");
        // A count of zero or below reserves nothing. With 1000 bytes of data, "count=100000"
        // reserves min(100000, 1000 / 5) = 200 slots.
        auto count = toInteger<std::int32_t>(arguments.front().second);
        constexpr std::size_t shortestLine = 5; // "char" and its line break
        if (count > 0)
            records.reserve(std::min(static_cast<std::size_t>(count), _dataSize / shortestLine));
    }

    void readInfo(const Arguments& arguments) {
        auto& info = _font.info;
        for (const auto& [key, value] : arguments) {
            // A repeated key keeps its last value. charset is accepted but never stored, so
            // info.charSet keeps its default.
            if (key == "face")
                info.fontName = value;
            else if (key == "size")
                info.fontSize = toInteger<std::int16_t>(value);
            else if (key == "bold")
                setFlag(info.bitField, 0x10, value);
            else if (key == "italic")
                setFlag(info.bitField, 0x20, value);
            else if (key == "unicode")
                setFlag(info.bitField, 0x40, value);
            else if (key == "smooth")
                setFlag(info.bitField, 0x80, value);
            else if (key == "charset")
                continue;
            else if (key == "stretchH")
                info.stretchH = toInteger<std::uint16_t>(value);
            else if (key == "aa")
                info.aa = lowByte(value);
            else if (key == "padding")
                readByteList(key, value, info.padding);
            else if (key == "spacing")
                readByteList(key, value, info.spacing);
            else if (key == "outline")
                info.outline = lowByte(value);
            else
                // "Unkown" is the reader's fixed text, which callers match: not to be corrected.
                platform::raise<InvalidFormatException>("Unkown info argument: " + key);
        }
    }

    void readCommon(const Arguments& arguments) {
        auto& common = _font.common;
        for (const auto& [key, value] : arguments) {
            if (key == "lineHeight")
                common.lineHeight = toInteger<std::uint16_t>(value);
            else if (key == "base")
                common.base = toInteger<std::uint16_t>(value);
            else if (key == "scaleW")
                common.scaleW = toInteger<std::uint16_t>(value);
            else if (key == "scaleH")
                common.scaleH = toInteger<std::uint16_t>(value);
            else if (key == "pages") {
                // The page count also sizes the list of page names. Growing keeps the names
                // already read, shrinking drops the ones beyond the new count.
                common.pages = toInteger<std::uint16_t>(value);
                _font.pages.resize(common.pages);
            } else if (key == "packed")
                setFlag(common.bitField, 0x01, value);
            else if (key == "alphaChnl") // "Chnl" and the other keys are spelt as the format writes them
                common.alphaChnl = lowByte(value);
            else if (key == "redChnl")
                common.redChnl = lowByte(value);
            else if (key == "greenChnl")
                common.greenChnl = lowByte(value);
            else if (key == "blueChnl")
                common.blueChnl = lowByte(value);
            else
                // "Unkown" is the reader's fixed text, which callers match: not to be corrected.
                platform::raise<InvalidFormatException>("Unkown common argument: " + key);
        }
    }

    void readPage(const Arguments& arguments) {
        std::size_t page = 0;
        for (const auto& [key, value] : arguments) {
            if (key == "id") {
                // The id applies to later file keys of the same line, so a file key that comes
                // before any id fills page 0.
                page = toInteger<std::uint16_t>(value);
            } else if (key == "file") {
                // Slots come only from the common line's pages key, so a page line read before
                // that line, or under skipCommon, raises here.
                if (page >= _font.pages.size())
                    platform::raise<InvalidFormatException>("Page " + std::to_string(page) +
                                                            " is beyond the font's page count " +
                                                            std::to_string(_font.pages.size()));
                _font.pages[page] = value;
            } else {
                // "Unkown" is the reader's fixed text, which callers match: not to be corrected.
                platform::raise<InvalidFormatException>("Unkown page argument: " + key);
            }
        }
    }

    void readChar(const Arguments& arguments) {
        // Keys left out keep the defaults: id 0xFFFF, chnl 1, everything else 0.
        Font::Char glyph;
        for (const auto& [key, value] : arguments) {
            if (key == "id")
                glyph.id = toInteger<std::uint32_t>(value);
            else if (key == "x")
                glyph.x = toInteger<std::uint16_t>(value);
            else if (key == "y")
                glyph.y = toInteger<std::uint16_t>(value);
            else if (key == "width")
                glyph.width = toInteger<std::uint16_t>(value);
            else if (key == "height")
                glyph.height = toInteger<std::uint16_t>(value);
            else if (key == "xoffset")
                glyph.xoffset = toInteger<std::int16_t>(value);
            else if (key == "yoffset")
                glyph.yoffset = toInteger<std::int16_t>(value);
            else if (key == "xadvance")
                glyph.xadvance = toInteger<std::int16_t>(value);
            else if (key == "page")
                glyph.page = lowByte(value);
            else if (key == "chnl") // the format's own spelling
                glyph.chnl = lowByte(value);
            else
                // "Unkown" is the reader's fixed text, which callers match: not to be corrected.
                platform::raise<InvalidFormatException>("Unkown char argument: " + quotedPair(key, value));
        }
        _font.chars.push_back(glyph);
    }

    void readKerning(const Arguments& arguments) {
        Font::Kerning pair;
        for (const auto& [key, value] : arguments) {
            if (key == "first")
                pair.first = toInteger<std::uint32_t>(value);
            else if (key == "second")
                pair.second = toInteger<std::uint32_t>(value);
            else if (key == "amount")
                pair.amount = toInteger<std::int16_t>(value);
            else
                // "Unkown" is the reader's fixed text, which callers match: not to be corrected.
                platform::raise<InvalidFormatException>("Unkown kerning argument: " + key);
        }
        _font.kernings.push_back(pair);
    }

    std::size_t _dataSize;
    ParseFlags _flags;
    Font& _font;
};

} // namespace

void readTextForm(std::span<const std::uint8_t> data, ParseFlags flags, Font& font) {
    // The bytes are viewed, not copied: each line and tag is a view into the caller's data until
    // getArguments copies keys and values.
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // A font without a single record would load and then draw nothing.
    if (isBlank(text))
        platform::raise<InvalidFormatException>("Font is in an invalid format");
    LineReader reader(data.size(), flags, font);
    forEachLine(text, [&](std::string_view line) { reader.read(line); });
}

Arguments getArguments(std::string_view line) {
    Arguments pairs;
    std::string key;
    std::string value;
    // inKey gathers the key up to '=', then the value is gathered; inQuotes and escape only take
    // effect inside the value.
    bool inKey = true;
    bool inQuotes = false;
    bool escape = false;
    // The length of the key's front that is known to be white space through
    // and through (it ends on an ASCII byte, so on a code point's end): each
    // test then looks only at what was added since, which keeps a long run of
    // blanks before a key linear.
    std::size_t blankKeyFront = 0;
    auto keyIsBlank = [&] {
        if (!platform::trimUnicodeWhiteSpace(std::string_view(key).substr(blankKeyFront)).empty())
            return false;
        blankKeyFront = key.size();
        return true;
    };
    // In place: only the white space at the ends is looked at.
    auto trim = [](std::string& text) {
        // kept is a view into text, so its distance from the start is the length of the blanks in
        // front. Resizing first cuts the tail while that offset still holds, then erasing removes
        // the front: " ab " gives front 1, size 2, then " ab", then "ab".
        std::string_view kept = platform::trimUnicodeWhiteSpace(text);
        auto front = std::size_t(kept.data() - text.data());
        text.resize(front + kept.size());
        text.erase(0, front);
    };
    auto push = [&] {
        trim(key);
        trim(value);
        // Moved-from strings are cleared so the next pair starts empty, and the count of the key's
        // blank front starts again.
        pairs.emplace_back(std::move(key), std::move(value));
        key.clear();
        value.clear();
        blankKeyFront = 0;
    };

    for (char c : line) {
        // Inside a key, a blank ends a key that has content and gives it an empty value: "a b=1"
        // yields (a, "") then (b, 1). Blanks before any key text are kept and trimmed away at
        // push.
        if (inKey) {
            if (c == '=')
                inKey = false;
            else if (isAsciiWhiteSpace(c) && !keyIsBlank())
                push();
            else
                key += c;
        } else if (inQuotes) {
            // A backslash takes the next byte as it is, so \" puts a quote into the value. A
            // closing quote only leaves quote mode, so a"b c"d gives "ab cd".
            if (escape) {
                value += c;
                escape = false;
            } else if (c == '"') {
                inQuotes = false;
            } else if (c == '\\') {
                escape = true;
            } else {
                value += c;
            }
        } else if (isAsciiWhiteSpace(c)) {
            // An unquoted blank ends the pair once the key is non-empty. push trims again, so
            // blanks at the ends of a quoted value are dropped too.
            trim(key);
            blankKeyFront = 0; // the key is now empty or about to be pushed
            trim(value);
            if (!key.empty()) {
                push();
                inKey = true;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else {
            value += c;
        }
    }
    // The last pair is pushed only if its key is not blank, so trailing blanks add no empty pair,
    // and an empty line gives no pairs.
    if (!keyIsBlank())
        push();
    return pairs;
}

} // namespace bmfont
