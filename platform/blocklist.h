/*
 * Elements live in heap arrays of BlockSize slots, and the vector holds only the owning pointers
 * to them. When that vector grows it moves the pointers, not the arrays. Index i is found as block
 * i / BlockSize, slot i % BlockSize. The iterators carry the list pointer and an index and read
 * through operator[].
 */
#pragma once

// A list that only grows, stored in fixed-size blocks so that an element
// never moves: a reference to one stays valid while the list grows, which
// lets code that holds a record create further records.

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace platform {

// T must be default-constructible and move-assignable. A new block default-constructs all
// BlockSize elements at once, and push_back assigns into a slot.
template <class T, std::size_t BlockSize = 64>
class BlockList {
    // With a power of two, index / BlockSize and index % BlockSize are a shift and a mask.
    static_assert((BlockSize & (BlockSize - 1)) == 0, "block size must be a power of two");

public:
    template <class List, class Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(List* list, std::size_t index) : _list(list), _index(index) {}

        reference operator*() const { return (*_list)[_index]; }
        pointer operator->() const { return &(*_list)[_index]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++_index;
            return before;
        }
        // Only the indices are compared. An iterator equals end() once its index reaches the size
        // that end() was taken at.
        bool operator==(const Iterator& other) const { return _index == other._index; }
        std::size_t index() const { return _index; }

    private:
        List* _list = nullptr;
        std::size_t _index = 0;
    };

    using iterator = Iterator<BlockList, T>;
    using const_iterator = Iterator<const BlockList, const T>;

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    // There is no bounds check. With BlockSize 64, index 130 is block 2, slot 2.
    T& operator[](std::size_t index) { return (*_blocks[index / BlockSize])[index % BlockSize]; }
    const T& operator[](std::size_t index) const { return (*_blocks[index / BlockSize])[index % BlockSize]; }
    T& back() { return (*this)[_size - 1]; }
    const T& back() const { return (*this)[_size - 1]; }

    // Appends a copy of `value`; no element already held moves.
    T& push_back(T value) {
        // The blocks are full when the size equals their capacity: at 0 on the first push, then at
        // 64, 128 and so on.
        if (_size == _blocks.size() * BlockSize)
            _blocks.push_back(std::make_unique<std::array<T, BlockSize>>());
        T& slot = (*_blocks[_size / BlockSize])[_size % BlockSize];
        slot = std::move(value);
        ++_size;
        return slot;
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, _size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _size}; }

private:
    // Each block is its own allocation, so its address does not change when this vector
    // reallocates.
    std::vector<std::unique_ptr<std::array<T, BlockSize>>> _blocks;
    std::size_t _size = 0;
};

} // namespace platform
