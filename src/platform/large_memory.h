// Memory for the few large arrays of a run (the records of a data set). On
// Linux a block of several MiB is mapped on its own and the kernel asked to
// back it with 2 MiB pages, so that filling a million records costs a few
// dozen page faults instead of thousands; elsewhere, and for small blocks,
// it is the ordinary heap. The contents are what the container makes of
// them: the allocation itself promises nothing about them.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace pelvaro {

// Throws std::bad_alloc when there is no such memory.
void* AllocateLarge(std::size_t bytes);
// bytes as given to AllocateLarge.
void FreeLarge(void* block, std::size_t bytes) noexcept;

template <class T>
struct TLargeAllocator {
    using value_type = T;

    TLargeAllocator() = default;
    template <class U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept { FreeLarge(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const TLargeAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pelvaro
