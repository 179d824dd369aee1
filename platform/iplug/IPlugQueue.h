#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace iplug {

// A fixed-size queue between one writing and one reading thread, without
// locks or allocation, so either side may be the audio thread. A push onto a
// full queue is dropped.
template <typename T, size_t Capacity> class IPlugQueue
{
public:
    bool Push(const T& item)
    {
        const size_t write = writeIndex.load(std::memory_order_relaxed);
        const size_t next = (write + 1) % kSlots;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[write] = item;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(T& item)
    {
        const size_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return false;
        item = slots[read];
        readIndex.store((read + 1) % kSlots, std::memory_order_release);
        return true;
    }

private:
    static constexpr size_t kSlots = Capacity + 1;
    std::array<T, kSlots> slots{};
    std::atomic<size_t> writeIndex{0};
    std::atomic<size_t> readIndex{0};
};

} // namespace iplug
