// A first-in, first-out queue of linear element indices in host memory, growing by doubling.
#pragma once

#include <cstdint>

// Fields are public: the owner reads `length` for its loop test, and tests look at the
// block layout after growth.
class PixelQueue {
public:
    PixelQueue();
    ~PixelQueue();
    PixelQueue(const PixelQueue&) = delete;
    PixelQueue& operator=(const PixelQueue&) = delete;

    // Inline: the reconstruction pushes and pops in its innermost loop. The capacity is
    // always a power of two, so the modulo of the slot number is a mask.
    void push(int32_t index) {
        if (length == capacity) grow();
        items[(head + length) & (capacity - 1)] = index;
        ++length;
    }
    // Only while length > 0.
    int32_t pop() {
        --length;
        const int32_t index = items[head];
        head = (head + 1) & (capacity - 1);
        return index;
    }

    int32_t* items;    // circular block of `capacity` slots
    int32_t length;    // indices now queued
    int32_t capacity;  // 16 * 2^k
    int32_t head;      // slot of the oldest index

private:
    void grow();
};
