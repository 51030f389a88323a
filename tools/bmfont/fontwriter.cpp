/*
 * Serialises a bmfont::Font in two forms, binary and text, writing the same sections in the same
 * order: info, common, pages, chars and kernings. writeBinary frames each section with a Block
 * whose destructor fills in its length, so each scope must close before the next opens. writeText
 * builds one line per section, page, glyph and kerning from key=value pieces made by the helpers.
 */
#include "tools/bmfont/fontwriter.h"

#include "platform/failure.h"
#include "platform/littleendian.h"

namespace fontwriter {

namespace {

using platform::appendLittleEndian;

// Names end with a 0 byte, so a 0 inside one would cut it short when read back; such names raise
// instead.
void appendTerminated(std::vector<std::uint8_t>& out, const std::string& name) {
    if (name.find('\0') != std::string::npos)
        platform::raise("A name of the binary font form cannot hold a 0 byte");
    platform::appendBytes(out, name);
    out.push_back(0);
}

// Writes a block header with room for the size, and fills the size in once the
// body is written.
class Block {
public:
    // Writes the type byte and a 4-byte placeholder. It keeps the placeholder's offset rather than
    // a pointer, because later appends may reallocate the vector.
    Block(std::vector<std::uint8_t>& out, std::uint8_t type) : _out(out) {
        out.push_back(type);
        _sizeAt = out.size();
        appendLittleEndian<std::uint32_t>(out, 0);
    }
    // The size counts only the bytes after the size field, low byte first. A block whose body
    // appends 10 bytes records 10.
    ~Block() {
        auto size = static_cast<std::uint32_t>(_out.size() - _sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            _out[_sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    // Not copyable, so no two objects patch the same placeholder.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

private:
    std::vector<std::uint8_t>& _out;
    std::size_t _sizeAt;
};

// Wraps text in double quotes and puts a backslash before each quote or backslash inside it.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

template <class Number>
std::string pair(const char* key, Number value) {
    std::string out = " ";
    out += key;
    out += '=';
    // A byte-sized field promotes to int here, so std::to_string prints its number rather than a
    // character.
    out += std::to_string(value);
    return out;
}

// Writes 1 when any bit of the mask is set in bitField, else 0.
std::string flag(const char* key, std::uint8_t bitField, std::uint8_t bit) {
    return pair(key, (bitField & bit) ? 1 : 0);
}

template <std::size_t Size>
std::string list(const char* key, const std::uint8_t (&numbers)[Size]) {
    std::string out = " ";
    out += key;
    out += '=';
    for (std::size_t i = 0; i < Size; ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(numbers[i]);
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> writeBinary(const bmfont::Font& font) {
    // The binary header: the bytes 'B', 'M', 'F' and format version 3.
    std::vector<std::uint8_t> out{'B', 'M', 'F', 3};
    {
        // Block type 1; the closing brace of this scope runs ~Block, which fills in the block's
        // size.
        Block block(out, 1);
        const auto& info = font.info;
        appendLittleEndian(out, info.fontSize);
        out.push_back(info.bitField);
        out.push_back(info.charSet);
        appendLittleEndian(out, info.stretchH);
        out.push_back(info.aa);
        out.insert(out.end(), std::begin(info.padding), std::end(info.padding));
        out.insert(out.end(), std::begin(info.spacing), std::end(info.spacing));
        out.push_back(info.outline);
        appendTerminated(out, info.fontName);
    }
    {
        Block block(out, 2);
        const auto& common = font.common;
        // appendLittleEndian writes each value at the width of its own type.
        for (auto value : {common.lineHeight, common.base, common.scaleW, common.scaleH, common.pages})
            appendLittleEndian(out, value);
        for (auto value : {common.bitField, common.alphaChnl, common.redChnl, common.greenChnl, common.blueChnl})
            out.push_back(value);
    }
    {
        Block block(out, 3);
        // Page names, each 0-terminated, back to back in one block.
        for (const auto& page : font.pages)
            appendTerminated(out, page);
    }
    {
        Block block(out, 4);
        for (const auto& glyph : font.chars) {
            appendLittleEndian(out, glyph.id);
            for (auto value : {glyph.x, glyph.y, glyph.width, glyph.height})
                appendLittleEndian(out, value);
            for (auto value : {glyph.xoffset, glyph.yoffset, glyph.xadvance})
                appendLittleEndian(out, value);
            out.push_back(glyph.page);
            out.push_back(glyph.chnl);
        }
    }
    {
        Block block(out, 5);
        for (const auto& kerning : font.kernings) {
            appendLittleEndian(out, kerning.first);
            appendLittleEndian(out, kerning.second);
            appendLittleEndian(out, kerning.amount);
        }
    }
    return out;
}

std::string writeText(const bmfont::Font& font) {
    const auto& info = font.info;
    std::string out = "info face=" + quoted(info.fontName);
    out += pair("size", info.fontSize);
    // These flags read the same bitField byte that writeBinary stores whole, one mask per key.
    out += flag("bold", info.bitField, 0x10);
    out += flag("italic", info.bitField, 0x20);
    out += " charset=\"\"";
    out += flag("unicode", info.bitField, 0x40);
    out += pair("stretchH", info.stretchH);
    out += flag("smooth", info.bitField, 0x80);
    out += pair("aa", info.aa);
    out += list("padding", info.padding);
    out += list("spacing", info.spacing);
    out += pair("outline", info.outline);
    out += '\n';

    const auto& common = font.common;
    out += "common";
    out += pair("lineHeight", common.lineHeight);
    out += pair("base", common.base);
    out += pair("scaleW", common.scaleW);
    out += pair("scaleH", common.scaleH);
    out += pair("pages", common.pages);
    out += flag("packed", common.bitField, 0x01);
    out += pair("alphaChnl", common.alphaChnl);
    out += pair("redChnl", common.redChnl);
    out += pair("greenChnl", common.greenChnl);
    out += pair("blueChnl", common.blueChnl);
    out += '\n';

    // Page ids are positions in font.pages, starting at 0.
    for (std::size_t id = 0; id < font.pages.size(); ++id)
        out += "page" + pair("id", id) + " file=" + quoted(font.pages[id]) + '\n';

    out += "chars" + pair("count", font.chars.size()) + '\n';
    for (const auto& glyph : font.chars) {
        out += "char";
        out += pair("id", glyph.id);
        out += pair("x", glyph.x);
        out += pair("y", glyph.y);
        out += pair("width", glyph.width);
        out += pair("height", glyph.height);
        out += pair("xoffset", glyph.xoffset);
        out += pair("yoffset", glyph.yoffset);
        out += pair("xadvance", glyph.xadvance);
        out += pair("page", glyph.page);
        out += pair("chnl", glyph.chnl);
        out += '\n';
    }

    out += "kernings" + pair("count", font.kernings.size()) + '\n';
    for (const auto& kerning : font.kernings) {
        out += "kerning";
        out += pair("first", kerning.first);
        out += pair("second", kerning.second);
        out += pair("amount", kerning.amount);
        out += '\n';
    }
    return out;
}

} // namespace fontwriter
