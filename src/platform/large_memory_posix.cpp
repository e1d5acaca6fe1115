// Large blocks on Linux: mapped on their own at a 2 MiB boundary, with
// transparent huge pages asked for (a hint: where the kernel has none to
// give, or is set never to use them, the block has ordinary pages).
#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace pelvaro {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this, a block takes so few pages that mapping it on its own costs
// more than it saves.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

std::size_t MappedSize(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeFrom) return ::operator new(bytes);
    if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    const std::size_t size = MappedSize(bytes);
    // One huge page more than needed, so that the block can begin on a
    // boundary; the slack on either side goes back at once.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t block = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (block > start) ::munmap(mapped, block - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > block + size) ::munmap(reinterpret_cast<void*>(block + size), end - (block + size));
    ::madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(block);
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kLargeFrom) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, MappedSize(bytes));
}

}  // namespace pelvaro
