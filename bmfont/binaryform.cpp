/*
 * Parses the binary descriptor byte by byte into a Font: readBinaryForm feeds each byte to a
 * BlockReader, and its _currentBlock says whether the byte belongs to the 4-byte file header, a
 * 5-byte block header or a block body. Bytes gather in _buffer until a fixed-size group is
 * complete. The read* helpers then decode that group with little-endian reads at fixed offsets,
 * and the buffer is cleared. Blocks chosen by the skip flags are passed over by counting down
 * their body length. A pages block needs the page list already sized by an earlier common block;
 * otherwise its first name raises.
 */
#include "bmfont/binaryform.h"

#include <string>
#include <vector>

#include "platform/littleendian.h"

namespace bmfont {

namespace {

using platform::littleEndianAt;

// The two states that are not block bodies; their values lie outside the block types 1 to 5, so
// all of them share the one _currentBlock byte.
constexpr std::uint8_t fileHeaderState = 0;
constexpr std::uint8_t blockHeaderState = 255;

constexpr std::size_t fileHeaderSize = 4;
constexpr std::size_t blockHeaderSize = 5;
// Only the fixed fields of the info block; the zero-terminated font name that follows is read byte
// by byte.
constexpr std::size_t infoFixedSize = 14;
constexpr std::size_t commonSize = 15;
// A char record is a 4-byte id, seven 2-byte fields and two single bytes: 4 + 14 + 2 = 20,
// matching the offsets readChar uses.
constexpr std::size_t charSize = 20;
constexpr std::size_t kerningSize = 10;

enum BlockType : std::uint8_t { infoBlock = 1, commonBlock = 2, pagesBlock = 3, charsBlock = 4, kerningsBlock = 5 };

Font::Info readInfo(const std::uint8_t* body) {
    Font::Info info;
    info.fontSize = littleEndianAt<std::int16_t>(body);
    info.bitField = body[2];
    info.charSet = body[3];
    info.stretchH = littleEndianAt<std::uint16_t>(body + 4);
    info.aa = body[6];
    for (int i = 0; i < 4; ++i)
        info.padding[i] = body[7 + i];
    info.spacing[0] = body[11];
    info.spacing[1] = body[12];
    info.outline = body[13];
    return info;
}

Font::Common readCommon(const std::uint8_t* body) {
    return {
        .lineHeight = littleEndianAt<std::uint16_t>(body),
        .base = littleEndianAt<std::uint16_t>(body + 2),
        .scaleW = littleEndianAt<std::uint16_t>(body + 4),
        .scaleH = littleEndianAt<std::uint16_t>(body + 6),
        .pages = littleEndianAt<std::uint16_t>(body + 8),
        .bitField = body[10],
        .alphaChnl = body[11],
        .redChnl = body[12],
        .greenChnl = body[13],
        .blueChnl = body[14],
    };
}

Font::Char readChar(const std::uint8_t* record) {
    return {
        .id = littleEndianAt<std::uint32_t>(record),
        .x = littleEndianAt<std::uint16_t>(record + 4),
        .y = littleEndianAt<std::uint16_t>(record + 6),
        .width = littleEndianAt<std::uint16_t>(record + 8),
        .height = littleEndianAt<std::uint16_t>(record + 10),
        .xoffset = littleEndianAt<std::int16_t>(record + 12),
        .yoffset = littleEndianAt<std::int16_t>(record + 14),
        .xadvance = littleEndianAt<std::int16_t>(record + 16),
        .page = record[18],
        .chnl = record[19],
    };
}

Font::Kerning readKerning(const std::uint8_t* record) {
    return {
        .first = littleEndianAt<std::uint32_t>(record),
        .second = littleEndianAt<std::uint32_t>(record + 4),
        .amount = littleEndianAt<std::int16_t>(record + 8),
    };
}

// The block reader, fed one byte at a time. `buffer` collects the bytes of the
// current header, fixed field group or page name.
class BlockReader {
public:
    BlockReader(ParseFlags flags, Font& font) : _flags(flags), _font(font) {}

    void feed(std::uint8_t byte) {
        // Bytes of a skipped block body are dropped here, before they reach the buffer.
        if (_skipRemaining > 0) {
            --_skipRemaining;
            return;
        }
        // Every other byte is buffered first, so each size test below counts the byte just fed.
        _buffer.push_back(byte);
        switch (_currentBlock) {
        case fileHeaderState:
            if (_buffer.size() == fileHeaderSize)
                enterBlockHeader();
            break;
        case blockHeaderState:
            if (_buffer.size() == blockHeaderSize)
                beginBlock();
            break;
        case infoBlock:
            readInfoByte(byte);
            break;
        case commonBlock:
            if (_buffer.size() == commonSize) {
                _font.common = readCommon(_buffer.data());
                // With skipPages the list is not sized, and the pages block is skipped too, so no
                // name needs a slot.
                if (!(_flags & skipPages))
                    _font.pages.resize(_font.common.pages);
                enterBlockHeader();
            }
            break;
        case pagesBlock:
            readPageNameByte(byte);
            break;
        case charsBlock:
            if (_buffer.size() == charSize) {
                _font.chars.push_back(readChar(_buffer.data()));
                _buffer.clear();
            }
            // Example: with no chars read before, a length of 40 ends the block when the second
            // record is pushed.
            if (blockEnded())
                enterBlockHeader();
            break;
        case kerningsBlock:
            if (_buffer.size() == kerningSize) {
                _font.kernings.push_back(readKerning(_buffer.data()));
                _buffer.clear();
            }
            if (blockEnded())
                enterBlockHeader();
            break;
        default:
            // An unknown type from a block header raises on the first byte after that header,
            // since beginBlock only changes the state.
            platform::raise<InvalidFormatException>("Unknown block: " + std::to_string(_currentBlock));
        }
    }

private:
    void enterBlockHeader() {
        _buffer.clear();
        _currentBlock = blockHeaderState;
    }

    void beginBlock() {
        // The header's first byte becomes the state, and bytes 1 to 4 give the body length.
        _currentBlock = _buffer[0];
        _blockLength = littleEndianAt<std::uint32_t>(_buffer.data() + 1);
        _buffer.clear();
        // A skipped block returns straight to header state while feed counts its body down. A list
        // block already at its end, such as a chars block of length 0 when no chars were read,
        // also returns to header state, or the next header's bytes would be read as its body.
        if (skipped(_currentBlock)) {
            _skipRemaining = _blockLength;
            _currentBlock = blockHeaderState;
        } else if ((_currentBlock == pagesBlock || _currentBlock == charsBlock || _currentBlock == kerningsBlock) &&
                   blockEnded()) {
            _currentBlock = blockHeaderState;
        }
    }

    bool skipped(std::uint8_t block) const {
        // The chars block has no skip flag, so it is always read.
        return (block == infoBlock && (_flags & skipInfo)) || (block == commonBlock && (_flags & skipCommon)) ||
               (block == pagesBlock && (_flags & skipPages)) || (block == kerningsBlock && (_flags & skipKerning));
    }

    // The end tests count over every block of the kind read so far.
    bool blockEnded() const {
        switch (_currentBlock) {
        case pagesBlock:
            return _pageTotal == _blockLength;
        case charsBlock:
            return _font.chars.size() == _blockLength / charSize;
        case kerningsBlock:
            return _font.kernings.size() == _blockLength / kerningSize;
        default:
            return false;
        }
    }

    // The info block ends at the first zero byte after its 14 fixed bytes, not by its stated
    // length.
    void readInfoByte(std::uint8_t byte) {
        if (!_parseFontName) {
            if (_buffer.size() == infoFixedSize) {
                // readInfo builds a whole new Info, so the name already held is moved out and back
                // in around the assignment instead of being lost.
                auto name = std::move(_font.info.fontName);
                _font.info = readInfo(_buffer.data());
                _font.info.fontName = std::move(name);
                _parseFontName = true;
            }
        } else if (byte != 0) {
            _font.info.fontName.push_back(static_cast<char>(byte));
        } else {
            _parseFontName = false;
            enterBlockHeader();
        }
    }

    void readPageNameByte(std::uint8_t byte) {
        // Raises once more name bytes have been counted than the block length gives.
        if (_pageTotal > _blockLength)
            platform::raise("Parse error. Please report!");
        if (byte == 0) {
            if (_curPage >= _font.pages.size())
                platform::raise<InvalidFormatException>("Page " + std::to_string(_curPage) +
                                                        " is beyond the font's page count " +
                                                        std::to_string(_font.pages.size()));
            // The buffer ends with the zero byte just fed, which is dropped from the name but
            // counted in _pageTotal; names "a.png" and "b.png" take 6 bytes each, so a length of
            // 12 ends after the second.
            _font.pages[_curPage].assign(_buffer.begin(), _buffer.end() - 1);
            ++_curPage;
            _pageTotal += _buffer.size();
            _buffer.clear();
        }
        if (blockEnded())
            enterBlockHeader();
    }

    ParseFlags _flags;
    Font& _font;
    std::uint8_t _currentBlock = fileHeaderState;
    std::vector<std::uint8_t> _buffer;
    // Body length from the last block header, against which the end tests compare running totals.
    std::uint32_t _blockLength = 0;
    std::uint32_t _skipRemaining = 0;
    bool _parseFontName = false;
    // Index of the page slot the next name fills.
    std::size_t _curPage = 0;
    std::uint64_t _pageTotal = 0;
};

} // namespace

void readBinaryForm(std::span<const std::uint8_t> data, ParseFlags flags, Font& font) {
    BlockReader reader(flags, font);
    for (auto byte : data)
        reader.feed(byte);
}

} // namespace bmfont
