#include "vexa/rendering/gifcodes.h"

#include <array>
#include <cstddef>

namespace vexa::rendering {

namespace {

constexpr int tableSize = 1 << 12;

// The decoder's bit reader, byte for byte: it refills its buffer when a code
// would reach the last bit, not only past it; it keeps the last two bytes of
// a block in front of the next; and when the blocks end (a block of no bytes,
// or the file ending) it reads one last code from the two bytes kept and
// whatever the buffer held after them.
class CodeReader {
public:
    enum class Result {
        Code,
        // No more codes.
        End,
        // A code some of whose bits the file does not hold.
        Unknown,
    };

    explicit CodeReader(SDL_RWops* source) : _source(source) {}

    Result read(int codeSize, int& code) {
        if (_currentBit + codeSize >= _lastBit) {
            if (_done)
                return Result::End;
            refill();
        }
        code = 0;
        bool known = true;
        for (int bit = 0; bit < codeSize; ++bit) {
            const std::size_t at = std::size_t(_currentBit + bit) / 8;
            if (at >= _buffer.size() || !_known[at]) {
                known = false;
                continue;
            }
            code |= ((_buffer[at] >> ((_currentBit + bit) % 8)) & 1) << bit;
        }
        _currentBit += codeSize;
        return known ? Result::Code : Result::Unknown;
    }

    // Whether the blocks have ended: the code just read was the last.
    bool done() const { return _done; }

private:
    void refill() {
        for (int i = 0; i < 2; ++i) {
            const int from = _lastByte - 2 + i;
            _known[std::size_t(i)] = from >= 0 && _known[std::size_t(from)];
            if (_known[std::size_t(i)])
                _buffer[std::size_t(i)] = _buffer[std::size_t(from)];
        }
        std::uint8_t count = 0;
        if (SDL_RWread(_source, &count, 1, 1) == 1 && count > 0) {
            // A block cut short by the end of the file leaves what it holds in
            // the buffer, and counts as none.
            const std::size_t got = SDL_RWread(_source, &_buffer[2], 1, count);
            for (std::size_t i = 0; i < got; ++i)
                _known[2 + i] = true;
            if (got < count)
                count = 0;
        }
        _done = count == 0;
        _lastByte = 2 + count;
        _currentBit = _currentBit - _lastBit + 16;
        _lastBit = (2 + count) * 8;
    }

    SDL_RWops* _source;
    std::array<std::uint8_t, 280> _buffer{};
    // Bytes of the buffer that hold bytes of the file; the others hold what
    // the decoder's memory held before.
    std::array<bool, 280> _known{};
    int _currentBit = 0;
    int _lastBit = 0;
    // Unknown at the start: the bytes kept of no block are never read.
    int _lastByte = -1;
    bool _done = false;
};

// The decoder's code table, as far as the chains through it go: each entry
// points to the code before it.
class CodeTable {
public:
    explicit CodeTable(int codeSize) : _clear(1 << codeSize), _minimumSize(codeSize + 1) { reset(); }

    void reset() {
        _previous.fill(0);
        _loops = false;
        _codeSize = _minimumSize;
        _limit = 2 * _clear;
        _next = _clear + 2;
    }

    int clear() const { return _clear; }
    int end() const { return _clear + 1; }
    int codeSize() const { return _codeSize; }
    int next() const { return _next; }

    enum class Walk { Ends, Stops, Loops };

    // Follows `code`'s chain as the decoder does, counting the entries it
    // pushes in `pushed`: to a code below the clear code (Ends), to an entry
    // that points to itself, where the decoder stops with an error (Stops),
    // or round a loop or out of the table (Loops).
    Walk walk(int code, std::uint64_t& pushed) const {
        for (int steps = 0; code >= _clear; ++steps) {
            if (code >= tableSize || steps > tableSize)
                return Walk::Loops;
            ++pushed;
            if (_previous[std::size_t(code)] == code)
                return Walk::Stops;
            code = _previous[std::size_t(code)];
        }
        ++pushed;
        return Walk::Ends;
    }

    // Adds the entry after `previous`, as the decoder does after each code
    // while the table has room.
    void add(int previous) {
        if (_next >= tableSize)
            return;
        // The new entry closes a loop when the chain from `previous` comes
        // back to it. One that points to itself only stops the decoder.
        for (int code = previous, steps = 0; code >= _clear && !(code == _next && steps == 0); ++steps) {
            if (code >= tableSize || code == _next || steps > tableSize) {
                _loops = true;
                break;
            }
            const int before = _previous[std::size_t(code)];
            if (before == code)
                break;
            code = before;
        }
        _previous[std::size_t(_next)] = previous;
        ++_next;
        if (_next >= _limit && _limit < tableSize) {
            _limit *= 2;
            ++_codeSize;
        }
    }

    // Whether some chain of the table loops.
    bool loops() const { return _loops; }

private:
    std::array<int, tableSize> _previous{};
    int _clear;
    int _minimumSize;
    int _codeSize = 0;
    int _limit = 0;
    int _next = 0;
    bool _loops = false;
};

} // namespace

bool gifCodesLoop(SDL_RWops* source, int codeSize, std::uint64_t pixels) {
    CodeReader reader(source);
    CodeTable table(codeSize);
    // What a code read means for the check: the end of the data, or a code
    // that cannot be followed. The last code, read once the blocks have
    // ended, can be any: it is safe unless the table loops already.
    enum class Next { Code, Safe, Refused };
    int code = 0;
    auto next = [&] {
        switch (reader.read(table.codeSize(), code)) {
        case CodeReader::Result::Code:
            return Next::Code;
        case CodeReader::Result::End:
            return Next::Safe;
        case CodeReader::Result::Unknown:
            return reader.done() && !table.loops() ? Next::Safe : Next::Refused;
        }
        return Next::Refused;
    };
    // The first code, past any clear codes, is the first pixel.
    Next read;
    do
        read = next();
    while (read == Next::Code && code == table.clear());
    if (read != Next::Code)
        return read == Next::Refused;
    int previous = code;
    std::uint64_t decoded = 1;
    // The decoder reads a code only for a pixel still to come.
    while (decoded < pixels) {
        if ((read = next()) != Next::Code)
            return read == Next::Refused;
        if (code == table.clear()) {
            table.reset();
            // The code after a clear code is a pixel, whatever it is.
            if ((read = next()) != Next::Code)
                return read == Next::Refused;
            previous = code;
            ++decoded;
            continue;
        }
        if (code == table.end())
            return false;
        const int incoming = code;
        // A code not in the table yet stands for the previous code's string
        // and its first pixel.
        if (code >= table.next()) {
            ++decoded;
            code = previous;
        }
        switch (table.walk(code, decoded)) {
        case CodeTable::Walk::Ends:
            break;
        case CodeTable::Walk::Stops:
            return false;
        case CodeTable::Walk::Loops:
            return true;
        }
        table.add(previous);
        previous = incoming;
    }
    return false;
}

} // namespace vexa::rendering
